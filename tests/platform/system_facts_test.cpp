// The computer facts from /proc text, and whether the web engine's sandbox can run.
#include "platform/browser_sandbox.h"
#include "platform/system_facts.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fontconfig/fontconfig.h>

using namespace platform;

TEST(SystemFacts, MemoryFromMeminfo)
{
    const struct {
        const char* text;
        std::optional<qint64> total;
        std::optional<int> load;
    } cases[] = {
        { "MemTotal:       16318080 kB\nMemFree:         1000000 kB\nMemAvailable:   12238560 kB\nBuffers: 1 kB\n",
          16318080, 25 },
        // An old kernel without MemAvailable: free, buffers and cache are available.
        { "MemTotal: 1000 kB\nMemFree: 100 kB\nBuffers: 50 kB\nCached: 150 kB\n", 1000, 70 },
        { "MemTotal: 1000 kB\n", 1000, std::nullopt },
        { "MemFree: 100 kB\nMemAvailable: 100 kB\n", std::nullopt, std::nullopt },
        // Nonsense is no number: more available than there is, units that are no kB, no digits.
        { "MemTotal: 1000 kB\nMemAvailable: 2000 kB\n", 1000, std::nullopt },
        { "MemTotal: 1000 MB\nMemAvailable: 10 kB\n", std::nullopt, std::nullopt },
        { "MemTotal: lots\n", std::nullopt, std::nullopt },
        { "", std::nullopt, std::nullopt },
    };
    for (const auto& c : cases) {
        const MemoryStatus status = parseMemInfo(c.text);
        EXPECT_EQ(status.totalKiB, c.total) << c.text;
        EXPECT_EQ(status.loadPercent, c.load) << c.text;
    }
}

TEST(SystemFacts, ProcessorFromTheFirstEntryOfCpuinfo)
{
    const char* twoProcessors = "processor\t: 0\nvendor_id\t: AuthenticAMD\nmodel name\t: AMD Athlon(tm)   XP 2000+\n"
                                "flags\t\t: fpu vme msr mmx 3dnowext 3dnow\n\n"
                                "processor\t: 1\nmodel name\t: Other\nflags\t\t: fpu\n";
    ProcessorFacts facts = parseCpuInfo(twoProcessors);
    EXPECT_EQ(facts.name, QString("AMD Athlon(tm) XP 2000+"));
    EXPECT_EQ(facts.amd3DNow, true);
    EXPECT_EQ(facts.modelSpecificRegisters, true);
    EXPECT_EQ(facts.mmx, true);

    // "3dnowext" and "3dnowprefetch" are not "3dnow"; "mmxext" is not "mmx".
    facts = parseCpuInfo("model name : Some CPU\nflags : fpu 3dnowprefetch 3dnowext mmxext msr\n");
    EXPECT_EQ(facts.amd3DNow, false);
    EXPECT_EQ(facts.mmx, false);
    EXPECT_EQ(facts.modelSpecificRegisters, true);

    // A processor that lists no flags (another family) leaves them unknown, not false.
    facts = parseCpuInfo("processor : 0\nBogoMIPS : 50.00\nFeatures : fp asimd\n");
    EXPECT_FALSE(facts.name);
    EXPECT_FALSE(facts.mmx);
    EXPECT_FALSE(facts.amd3DNow);
}

TEST(SystemFacts, ThisMachineTellsItsFolders)
{
    // Whatever the machine: the folders named exist, and the libraries lie under the root.
    const std::optional<QString> libraries = systemLibraryFolder();
    const std::optional<QString> root = systemRootFolder();
    ASSERT_TRUE(libraries);
    ASSERT_TRUE(root);
    EXPECT_TRUE(QFileInfo(*libraries).isDir()) << libraries->toStdString();
    EXPECT_TRUE(libraries->startsWith(*root == "/" ? "/" : *root + "/")) << libraries->toStdString();
    EXPECT_TRUE(readMemoryStatus().totalKiB.value_or(0) > 0);
}

TEST(SystemFacts, TheFontFoldersHoldTheInstalledFontsNotTheConfiguration)
{
    // Every font fontconfig lists lies in one of the folders named, and no folder is a
    // configuration folder or one under another (each is named once, at its top).
    const QStringList folders = systemFontFolders();
    ASSERT_FALSE(folders.isEmpty());
    for (const QString& folder : folders) {
        EXPECT_FALSE(QDir(folder).isEmpty()) << folder.toStdString();
        EXPECT_TRUE(QDir(folder).entryList({ "*.conf" }, QDir::Files).isEmpty()) << folder.toStdString();
        for (const QString& other : folders)
            EXPECT_TRUE(other == folder || !folder.startsWith(other + '/')) << folder.toStdString();
    }
    ASSERT_TRUE(FcInit());
    FcPattern* all = FcPatternCreate();
    FcObjectSet* file = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, all, file);
    ASSERT_TRUE(fonts);
    EXPECT_GT(fonts->nfont, 0);
    for (int i = 0; i < fonts->nfont; ++i) {
        FcChar8* path = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &path) != FcResultMatch)
            continue;
        const QString font = QString::fromUtf8(reinterpret_cast<const char*>(path));
        EXPECT_TRUE(
            std::any_of(folders.begin(), folders.end(), [&](const QString& f) { return font.startsWith(f + '/'); }))
            << font.toStdString() << " is in none of " << folders.join(", ").toStdString();
    }
    FcFontSetDestroy(fonts);
    FcObjectSetDestroy(file);
    FcPatternDestroy(all);
}

TEST(BrowserSandbox, RootAndMissingUserNamespacesStopTheEngineUnlessTheEnvironmentSwitchedItOff)
{
    const struct {
        SandboxFacts facts;
        const char* problemStart; // null: the engine may start
    } cases[] = {
        { { false, true, false }, nullptr },
        { { true, true, false }, "The web browser does not run as root" },
        { { false, false, false },
          "The web browser cannot start: its pages run in a sandbox, which needs user namespaces" },
        { { true, true, true }, nullptr },
        { { false, false, true }, nullptr },
    };
    for (const auto& c : cases) {
        const std::optional<QString> problem = browserSandboxProblem(c.facts);
        if (!c.problemStart) {
            EXPECT_FALSE(problem) << problem->toStdString();
        } else {
            EXPECT_TRUE(problem && problem->startsWith(c.problemStart)) << (problem ? problem->toStdString() : "none");
        }
    }

    const auto disabledBy = [](std::initializer_list<std::pair<const char*, const char*>> variables) {
        QProcessEnvironment environment;
        for (const auto& [name, value] : variables)
            environment.insert(name, value);
        return sandboxDisabledBy(environment);
    };
    EXPECT_FALSE(disabledBy({}));
    EXPECT_TRUE(disabledBy({ { "QTWEBENGINE_DISABLE_SANDBOX", "1" } }));
    EXPECT_FALSE(disabledBy({ { "QTWEBENGINE_DISABLE_SANDBOX", "0" } }));
    EXPECT_TRUE(disabledBy({ { "QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox" } }));
    EXPECT_FALSE(disabledBy({ { "QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandboxes" } }));
}
