#pragma once
// The computer information report without a system behind it: the facts it shows come in a plain
// struct (ReadComputerFacts fills it from this machine; tests fill it by hand), and the report's
// lines follow from them alone.
#include <QString>
#include <QStringList>
#include <optional>

// Each fact is missing (std::nullopt) when the system does not tell it; its line then reads
// "(Unknown)".
struct ComputerFacts {
    std::optional<int> colorDepth;        // bits per pixel of the screen
    std::optional<int> memoryLoadPercent; // physical memory in use
    std::optional<qint64> memoryTotalKiB; // physical memory, in units of 1024 bytes
    std::optional<int> screenHeight, screenWidth;
    std::optional<bool> capsLock, fontSmoothing, numLock;
    std::optional<QString> systemFolder; // the system's shared libraries
    std::optional<QString> systemRoot;   // the operating system's own folder
    std::optional<QString> timeZone;
    std::optional<QString> tempFolder;
    std::optional<QString> owner, company;
    std::optional<bool> amd3DNow, modelSpecificRegisters, mmx;
    std::optional<QString> processorName;
    std::optional<QString> allUsersAppData, cookies, favorites, fonts, programFiles, programs, startMenu, startUp,
        cache;
    QStringList fontFamilies; // installed screen fonts, in the system's order; a
                              // family of several foundries may come once each,
                              // as "Nimbus Sans [urw]"
    QStringList printers;     // installed printers, in the system's order
};

// What a missing fact reads as.
inline constexpr const char* UnknownValue = "(Unknown)";

// The separator line between the report's groups (29 underscores).
inline constexpr const char* ReportSeparator = "_____________________________";

// What separates the folders of a line that names several ("Fonts").
inline constexpr const char* FolderSeparator = "; ";

// The font families once each, in their first order, without the foundry Qt adds to a family
// that several foundries make ("Nimbus Sans [urw]" and "Nimbus Sans [UKWN]" are "Nimbus Sans").
QStringList DistinctFontFamilies(const QStringList& families);

// The report, line by line: labels joined directly to their values, "True"/"False" for flags,
// the memory total in thousands of KiB with "." and " MB", the font families
// (DistinctFontFamilies) and printers one a line under their headings, and the vendor's web
// address last.
QStringList ComputerReportLines(const ComputerFacts& facts, const QString& vendorAddress);

// The file a report is saved to for a name chosen in the save dialog: the name itself when it
// ends in ".txt" (that letter case), else the name with ".txt" appended.
QString ReportFileName(const QString& chosen);
