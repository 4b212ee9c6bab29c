/*
 * Checks how screen mode names break into numbers and how key=value lines become a
 * GraphicsSettings. Each table row goes through settingsFile into a TCVSaver, and
 * ReadGraphicsSettingsValues reads that store. The good rows compare the resulting fields, the bad
 * rows the exact error text, so a reworded message fails here too.
 */
#include "common/cvsaver.h"
#include "common/errors.h"
#include "common/graphics_settings.h"

#include "test_support.h"

#include <gtest/gtest.h>

namespace {

TCVSaver settingsFile(std::initializer_list<const char*> lines)
{
    TCVSaver store;
    for (const char* line : lines)
        store.Add(QString::fromLatin1(line));
    return store;
}

} // namespace

TEST(GraphicsSettings, ModeNamesAndParts)
{
    ASSERT_EQ(ScreenModeNames().size(), 17);
    EXPECT_EQ(ScreenModeNames().first(), "640x480x8");
    EXPECT_EQ(ScreenModeNames()[15], "1280x1024x32");
    EXPECT_EQ(ScreenModeNames().last(), "Custom");
    // The last name, "Custom", is left out because it has no second or third part to index.
    for (const QString& mode : ScreenModeNames().mid(0, 16)) {
        const QStringList parts = mode.split(u'x');
        EXPECT_EQ(ModeWidth(mode), parts[0].toInt());
        EXPECT_EQ(ModeHeight(mode), parts[1].toInt());
        EXPECT_EQ(ModeDepth(mode), parts[2].toInt());
    }
    EXPECT_THROW(ModeWidth("1024"), ConvertError);
    // Two numbers are not enough for a height: "1024x768" lacks the depth part and throws.
    EXPECT_THROW(ModeHeight("1024x768"), ConvertError);
    EXPECT_THROW(ModeWidth("custom"), ConvertError);
}

TEST(GraphicsSettings, ReadsWhatTheShellApplies)
{
    const struct {
        // In the rows, -1, 1 and any shown spelling of true count as true. Key order is free and
        // an extra line does no harm. A listed mode brings its own size and depth, so keys 5 to 7
        // may be empty or absent, while "Custom" takes depth, width and height from keys 5, 6 and
        // 7. With key 1 false, "4=anything" is accepted and the sizes stay 0.
        std::initializer_list<const char*> lines;
        bool fullScreen, culling, transparent;
        int width, height, depth;
    } cases[] = {
        { { "1=-1", "2=-1", "3=0", "4=1024x768x32", "5=32", "6=", "7=" }, true, true, false, 1024, 768, 32 },
        { { "7=", "4=800x600x16", "3=0", "2=0", "1=-1", "extra line" }, true, false, false, 800, 600, 16 },
        { { "1=-1", "2=1", "3=True", "4=Custom", "5=24", "6=1152", "7=864" }, true, true, true, 1152, 864, 24 },
        { { "1=-1", "2=true", "3=0", "4=Custom", "5=15", "6=1152", "7=864" }, true, true, false, 1152, 864, 15 },
        { { "1=0", "2=-1", "3=-1", "4=anything" }, false, true, true, 0, 0, 0 },
    };
    for (const auto& c : cases) {
        const GraphicsSettings s = ReadGraphicsSettingsValues(settingsFile(c.lines), "settings.dat");
        EXPECT_EQ(s.fullScreen, c.fullScreen);
        EXPECT_EQ(s.faceCulling, c.culling);
        EXPECT_EQ(s.transparent, c.transparent);
        EXPECT_EQ(s.width, c.width);
        EXPECT_EQ(s.height, c.height);
        EXPECT_EQ(s.depth, c.depth);
    }
}

TEST(GraphicsSettings, StrictConversionsStopAtTheFirstBadValueAndSayItsFileAndLine)
{
    const struct {
        // The lowest bad key is reported: "4=" fails at key 4 although 5 to 7 are missing. A
        // missing key has no line number to name. "custom" in lower case is not the special mode,
        // so it fails as a mode name.
        std::initializer_list<const char*> lines;
        const char* message;
    } cases[] = {
        { {}, "/u/settings.dat: the key 1 is missing ('' is not a valid boolean value)" },
        { { "1=0", "2=-1", "3=maybe" }, "/u/settings.dat, line 3: 'maybe' is not a valid boolean value (key 3)" },
        { { "1=0", "", "2=nan", "3=0" }, "/u/settings.dat, line 3: 'nan' is not a valid boolean value (key 2)" },
        { { "1=-1", "2=-1", "3=0", "4=" }, "/u/settings.dat, line 4: '' is not a valid integer value (key 4)" },
        { { "1=-1", "2=-1", "3=0", "4=custom" }, "/u/settings.dat, line 4: '' is not a valid integer value (key 4)" },
        { { "1=-1", "2=-1", "3=0", "4=Custom", "5=32", "6=wide", "7=600" },
          "/u/settings.dat, line 6: 'wide' is not a valid integer value (key 6)" },
        { { "1=-1", "2=-1", "3=0", "4=Custom", "5=32", "6=800" },
          "/u/settings.dat: the key 7 is missing ('' is not a valid integer value)" },
    };
    for (const auto& c : cases) {
        try {
            ReadGraphicsSettingsValues(settingsFile(c.lines), "/u/settings.dat");
            // Records the failure without leaving the test, so the remaining rows still run.
            ADD_FAILURE() << c.message;
        } catch (const FileFormatError& error) {
            EXPECT_EQ(error.message(), QLatin1String(c.message));
        }
    }
}
