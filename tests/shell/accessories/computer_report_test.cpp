// The computer information report against made-up facts, and its window's refresh and save.
#include "common/atomic_file.h"
#include "common/errors.h"
#include "shell/ui/accessories/comp_inf.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const char* const vendor = "https://vendor.example";

// The numbers and texts all differ from one another, so a value printed under the wrong label
// shows up in the comparison.
ComputerFacts everyFact()
{
    ComputerFacts f;
    f.colorDepth = 24;
    f.memoryLoadPercent = 37;
    // Divided by 1000, not 1024, for the report: 524288 reads "524.288 MB".
    f.memoryTotalKiB = 524288;
    f.screenHeight = 1024;
    f.screenWidth = 1280;
    f.capsLock = true;
    f.fontSmoothing = true;
    f.numLock = false;
    // In the report systemFolder appears as "WinSystem Path", systemRoot as "WinPath" and
    // modelSpecificRegisters as "K86 Registers".
    f.systemFolder = "/usr/lib/x86_64-linux-gnu";
    f.systemRoot = "/usr";
    f.timeZone = "Central European Standard Time";
    f.tempFolder = "/tmp";
    f.owner = "Ann Example";
    f.company = "Example Ltd";
    f.amd3DNow = false;
    f.modelSpecificRegisters = true;
    f.mmx = true;
    f.processorName = "Example CPU @ 3.00GHz";
    f.allUsersAppData = "/usr/local/share";
    f.cookies = "/home/ann/.local/share/halvorn3d/WebBrowser";
    f.favorites = "/home/ann/Favorites";
    f.fonts = "/usr/share/fonts";
    f.programFiles = "/usr/bin";
    f.programs = "/home/ann/.local/share/applications";
    f.startMenu = "/home/ann/.config/menus";
    f.startUp = "/home/ann/.config/autostart";
    f.cache = "/home/ann/.local/share/halvorn3d/WebBrowser/Cache";
    f.fontFamilies = { "DejaVu Sans", "Liberation Sans" };
    f.printers = { "Office", "PDF" };
    return f;
}

const QString separator = QStringLiteral("_____________________________");

} // namespace

TEST(ComputerReport, EveryLineAndLabelInOrder)
{
    // Compared letter for letter: "Registered Owner:" has no blank before its colon, and the two
    // list headings end in a blank.
    const QStringList expected {
        "Color Depth : 24",
        "Memory Loaded : 37 %",
        "Memory Phys.Total : 524.288 MB",
        "Screen Height : 1024",
        "Screen Width : 1280",
        separator,
        "CapsLock : True",
        "Font Smoothing : True",
        "NumLock : False",
        separator,
        "WinSystem Path : /usr/lib/x86_64-linux-gnu",
        "WinPath : /usr",
        "Time Zone : Central European Standard Time",
        "Temp Path : /tmp",
        "",
        "Registered Owner: Ann Example",
        "Registered Company : Example Ltd",
        "",
        "AMD3DNow : False",
        "K86 Registers : True",
        "MMX : True",
        "CPU Name : Example CPU @ 3.00GHz",
        separator,
        "All Users Application Data : /usr/local/share",
        "Cookies : /home/ann/.local/share/halvorn3d/WebBrowser",
        "Favorites : /home/ann/Favorites",
        "Fonts : /usr/share/fonts",
        "Program Files : /usr/bin",
        "Programs : /home/ann/.local/share/applications",
        "StartMenu : /home/ann/.config/menus",
        "StartUp : /home/ann/.config/autostart",
        "Cache : /home/ann/.local/share/halvorn3d/WebBrowser/Cache",
        separator,
        "All Fonts: ",
        " - DejaVu Sans",
        " - Liberation Sans",
        separator,
        "Printers: ",
        " - Office",
        " - PDF",
        separator,
        vendor,
    };
    // The memory total is written with "." whatever the user's locale.
    for (const char* locale : TestLocales) {
        NumericLocale numbers(locale);
        EXPECT_EQ(ComputerReportLines(everyFact(), vendor), expected) << locale;
    }
}

TEST(ComputerReport, MissingFactsReadUnknownAndEmptyListsKeepTheirHeadings)
{
    const QStringList lines = ComputerReportLines(ComputerFacts {}, vendor);
    // The full report's 42 lines less two fonts and two printers, since a missing fact keeps its
    // line. A different count stops the test here, as the index 33 below depends on it.
    ASSERT_EQ(lines.size(), 38);
    // A yes-or-no fact that is missing reads "(Unknown)" too, not "False", so missing and false
    // stay apart.
    const QStringList unknownLines {
        "Color Depth : (Unknown)", "Memory Loaded : (Unknown)",      "Memory Phys.Total : (Unknown)",
        "CapsLock : (Unknown)",    "Registered Company : (Unknown)", "MMX : (Unknown)",
        "CPU Name : (Unknown)",    "Favorites : (Unknown)",          "Cache : (Unknown)",
    };
    for (const QString& line : unknownLines)
        EXPECT_TRUE(lines.contains(line)) << line.toStdString();
    // No fonts, no printers: each heading is followed directly by a separator.
    EXPECT_EQ(lines.mid(33), (QStringList { "All Fonts: ", separator, "Printers: ", separator, vendor }));

    // The memory total as a float of its thousands, in its shortest form.
    ComputerFacts memory;
    // 16318080 / 1000 gives 16318.08 without a trailing zero, 1000 gives a bare "1", and 1 gives
    // "0.001" rather than an exponent.
    for (const auto& [kib, text] : { std::pair { 16318080, "16318.08" }, { 1000, "1" }, { 1, "0.001" } }) {
        memory.memoryTotalKiB = kib;
        // The other facts are unknown but still take their lines, so the memory total stays at
        // index 2.
        EXPECT_EQ(ComputerReportLines(memory, vendor)[2], QStringLiteral("Memory Phys.Total : %1 MB").arg(text));
    }
}

TEST(ComputerReport, FontsAreListedOncePerFamilyWithoutTheirFoundries)
{
    const struct {
        QStringList families;
        // Expected both from DistinctFontFamilies and in the report. "Mono [a] [b]" loses only "
        // [b]"; "[Odd]" has no blank before its bracket, so it stays whole and its second entry is
        // dropped as a repeat.
        QStringList lines;
    } cases[] = {
        // Qt's list for a family that two foundries make, beside one from a single foundry.
        { { "DejaVu Sans", "Nimbus Sans [urw]", "Nimbus Sans [UKWN]", "Nimbus Sans", "Z003" },
          { "DejaVu Sans", "Nimbus Sans", "Z003" } },
        // Only a last bracket after a space is a foundry; the first spelling's order stays.
        { { "Font [Beta] Sans", "[Odd]", "Mono [a] [b]", "[Odd]" }, { "Font [Beta] Sans", "[Odd]", "Mono [a]" } },
        { {}, {} },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DistinctFontFamilies(c.families), c.lines) << c.families.join(u'|').toStdString();
        ComputerFacts facts;
        // The raw list goes in, so the report has to remove the foundries and repeats itself.
        facts.fontFamilies = c.families;
        const QStringList lines = ComputerReportLines(facts, vendor);
        const qsizetype first = lines.indexOf("All Fonts: ") + 1;
        QStringList listed;
        // A separator follows the list even when it is empty, so the loop ends; mid(3) cuts the "
        // - " before each name.
        for (qsizetype i = first; lines[i] != separator; ++i)
            listed << lines[i].mid(3);
        EXPECT_EQ(listed, c.lines);
    }
}

TEST(ComputerReport, SavedNameGetsTxtUnlessItEndsInIt)
{
    EXPECT_EQ(ReportFileName("/tmp/report"), "/tmp/report.txt");
    EXPECT_EQ(ReportFileName("/tmp/report.txt"), "/tmp/report.txt");
    // Letter case counts: ".TXT" is not ".txt", so the ending is added after it.
    EXPECT_EQ(ReportFileName("/tmp/report.TXT"), "/tmp/report.TXT.txt");
    EXPECT_EQ(ReportFileName("/tmp/report.text"), "/tmp/report.text.txt");
}

TEST(ComputerInfoWindow, RefreshBuildsOneFreshReportAndSaveWritesIt)
{
    int reads = 0;
    TFormCI form(
        [&] {
            ++reads;
            ComputerFacts facts = everyFact();
            // Makes each reading recognisable: the first click gives 31 %, the second 32 %.
            facts.memoryLoadPercent = 30 + reads;
            return facts;
        },
        vendor);
    EXPECT_EQ(form.windowTitle(), "Halvorn3D: Computer Info");
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(form.size(), QSize(608, 478));
    EXPECT_EQ(form.RxSpeedButton1->Caption(), "Refresh");
    EXPECT_EQ(form.RxSpeedButton2->Caption(), "Save as...");
    EXPECT_EQ(form.RxSpeedButton3->Caption(), "Close");

    form.RxSpeedButton1Click();
    form.RxSpeedButton1Click();
    // One reading per click; building the window reads nothing.
    EXPECT_EQ(reads, 2);
    // Equal to a single report with 32 %, so the second refresh replaced the first report and did
    // not append to it.
    EXPECT_EQ(form.ReportLines(), ComputerReportLines(
                                      [] {
                                          auto f = everyFact();
                                          f.memoryLoadPercent = 32;
                                          return f;
                                      }(),
                                      vendor));

    QTemporaryDir dir;
    QString chosen;
    // Takes the place of asking the user for a name. It holds chosen by reference, so later
    // assignments steer the next save, and an empty name means cancelled.
    form.ChooseSaveFile = [&] { return chosen; };
    chosen = dir.filePath("report");
    // The older file lies under the name with the ending, although chosen has none: the save must
    // add ".txt" and replace the whole content.
    WriteTextLines(dir.filePath("report.txt"), { "an older report" });
    form.RxSpeedButton2Click();
    EXPECT_EQ(ReadTextLines(dir.filePath("report.txt")), form.ReportLines());
    // The raw bytes show that the lines end in CR LF.
    EXPECT_TRUE(bytesOf(dir.filePath("report.txt")).startsWith("Color Depth : 24\r\nMemory Loaded : 32 %\r\n"));

    // Cancelled: nothing written. Unwritable: the error names the file, and no file is made.
    chosen.clear();
    form.RxSpeedButton2Click();
    chosen = dir.filePath("missing/report");
    EXPECT_THROW(form.RxSpeedButton2Click(), FileCreateError);
    // Covers both clicks above: neither the cancelled save nor the failed one left a new file
    // beside "report.txt".
    EXPECT_EQ(treeOf(dir.path()), QStringList { "report.txt" });
}
