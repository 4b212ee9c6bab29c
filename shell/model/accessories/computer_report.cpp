#include "shell/model/accessories/computer_report.h"

#include "common/conversions.h"

#include <QSet>

namespace {

QString text(const std::optional<QString>& value)
{
    return value ? *value : QLatin1String(UnknownValue);
}

QString number(const std::optional<int>& value)
{
    return value ? QString::number(*value) : QLatin1String(UnknownValue);
}

QString flag(const std::optional<bool>& value)
{
    if (!value)
        return QLatin1String(UnknownValue);
    return *value ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

QStringList DistinctFontFamilies(const QStringList& families)
{
    QStringList distinct;
    QSet<QString> seen;
    for (const QString& family : families) {
        QString name = family;
        // Qt names the foundry last, in brackets after a space.
        const qsizetype open = name.lastIndexOf(QLatin1String(" ["));
        if (open > 0 && name.endsWith(u']'))
            name.truncate(open);
        if (!seen.contains(name)) {
            seen.insert(name);
            distinct << name;
        }
    }
    return distinct;
}

QStringList ComputerReportLines(const ComputerFacts& facts, const QString& vendorAddress)
{
    const QString separator = QLatin1String(ReportSeparator);
    QStringList lines;
    lines << QStringLiteral("Color Depth : ") + number(facts.colorDepth);
    lines << QStringLiteral("Memory Loaded : ")
                 + (facts.memoryLoadPercent ? QString::number(*facts.memoryLoadPercent) + QStringLiteral(" %")
                                            : QLatin1String(UnknownValue));
    // A missing total has no unit: "(Unknown) MB" would claim a number was there.
    lines << QStringLiteral("Memory Phys.Total : ")
                 + (facts.memoryTotalKiB ? FloatToStr(double(*facts.memoryTotalKiB) / 1000.0) + QStringLiteral(" MB")
                                         : QLatin1String(UnknownValue));
    lines << QStringLiteral("Screen Height : ") + number(facts.screenHeight);
    lines << QStringLiteral("Screen Width : ") + number(facts.screenWidth);
    lines << separator;
    lines << QStringLiteral("CapsLock : ") + flag(facts.capsLock);
    lines << QStringLiteral("Font Smoothing : ") + flag(facts.fontSmoothing);
    lines << QStringLiteral("NumLock : ") + flag(facts.numLock);
    lines << separator;
    lines << QStringLiteral("WinSystem Path : ") + text(facts.systemFolder);
    lines << QStringLiteral("WinPath : ") + text(facts.systemRoot);
    lines << QStringLiteral("Time Zone : ") + text(facts.timeZone);
    lines << QStringLiteral("Temp Path : ") + text(facts.tempFolder);
    lines << QString();
    lines << QStringLiteral("Registered Owner: ") + text(facts.owner);
    lines << QStringLiteral("Registered Company : ") + text(facts.company);
    lines << QString();
    lines << QStringLiteral("AMD3DNow : ") + flag(facts.amd3DNow);
    lines << QStringLiteral("K86 Registers : ") + flag(facts.modelSpecificRegisters);
    lines << QStringLiteral("MMX : ") + flag(facts.mmx);
    lines << QStringLiteral("CPU Name : ") + text(facts.processorName);
    lines << separator;
    lines << QStringLiteral("All Users Application Data : ") + text(facts.allUsersAppData);
    lines << QStringLiteral("Cookies : ") + text(facts.cookies);
    lines << QStringLiteral("Favorites : ") + text(facts.favorites);
    lines << QStringLiteral("Fonts : ") + text(facts.fonts);
    lines << QStringLiteral("Program Files : ") + text(facts.programFiles);
    lines << QStringLiteral("Programs : ") + text(facts.programs);
    lines << QStringLiteral("StartMenu : ") + text(facts.startMenu);
    lines << QStringLiteral("StartUp : ") + text(facts.startUp);
    lines << QStringLiteral("Cache : ") + text(facts.cache);
    lines << separator;
    lines << QStringLiteral("All Fonts: ");
    for (const QString& family : DistinctFontFamilies(facts.fontFamilies))
        lines << QStringLiteral(" - ") + family;
    lines << separator;
    lines << QStringLiteral("Printers: ");
    for (const QString& printer : facts.printers)
        lines << QStringLiteral(" - ") + printer;
    lines << separator;
    lines << vendorAddress;
    return lines;
}

QString ReportFileName(const QString& chosen)
{
    return chosen.endsWith(QLatin1String(".txt"), Qt::CaseSensitive) ? chosen : chosen + QLatin1String(".txt");
}
