/*
 * Checks the text form of a desktop in both directions, with no file on disk: lists of lines are
 * parsed into cameras and icon records, and records are formatted back into lines. Round trips
 * over the example and over the five shapes show that nothing is lost on the way. Other tests
 * change single lines of the example to see that records of unknown classes are skipped and that a
 * bad or missing line is reported with file and line number. The last one makes sure that values
 * which are not finite never reach the output.
 */
#include "common/errors.h"
#include "example_desktop.h"
#include "shell/model/scene/desktop_file.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// Parses the lines under the name "/p/ld" and returns the error's message, or an empty string if
// they parse. Exceptions of another type pass through and fail the test.
QString errorOf(const QStringList& lines)
{
    try {
        ParseDesktopFile(lines, "/p/ld");
    } catch (const FileFormatError& error) {
        return error.message();
    }
    return QString();
}

} // namespace

TEST(DesktopFile, TheExampleReadsAndWritesBackLineForLine)
{
    const DesktopFile desktop = ParseDesktopFile(exampleDesktop, "ld");
    // ASSERT, as the checks below index both icons.
    ASSERT_EQ(desktop.icons.size(), 2);
    EXPECT_EQ(desktop.icons[0].target, "398");
    EXPECT_FLOAT_EQ(desktop.thisComputerPosition.z(), -7.6f);
    EXPECT_EQ(desktop.icons[1].bottomAngle, -90);
    EXPECT_EQ(desktop.icons[1].topAngle, 90);
    // Compares whole lines, so the spelling of the numbers has to survive as well as their values.
    EXPECT_EQ(FormatDesktopFile(desktop), exampleDesktop);
}

TEST(DesktopFile, EveryShapeRoundTrips)
{
    DesktopFile d;
    d.cameraPosition = { 0.1f, -2.7f, 6 };
    d.targetPosition = { -90, 1E-6f, 150 };
    // "-icon" is also the line that opens a record. A parser that looked for it inside a record
    // would cut this sphere short at its target.
    DesktopIconRecord sphere { .className = "TGLSphere",
                               .position = { 1, 2, 3 },
                               .target = "-icon",
                               .title = "-icon",
                               .size = 0.5f,
                               .picture = "-icon",
                               .colour = 5,
                               .maxTitle = -1,
                               .slices = 7,
                               .stacks = 7,
                               .bottomAngle = -90,
                               .topAngle = 90,
                               .radius = 0.5f };
    // Fields a record does not name keep their defaults, and must have them again after parsing
    // for the comparison below to hold. The Greek title checks text outside ASCII.
    DesktopIconRecord cube { .className = "TGLCube", .title = "Ελληνικά", .width = 1, .height = 2, .depth = 3 };
    DesktopIconRecord cone {
        .className = "TGLCone", .slices = 8, .stacks = 2, .loops = 1, .height = 1.5f, .bottomRadius = 0.4f
    };
    DesktopIconRecord cylinder { .className = "TGLCylinder",
                                 .slices = 9,
                                 .stacks = 3,
                                 .loops = 2,
                                 .height = 1,
                                 .topRadius = 0.25f,
                                 .bottomRadius = 0.75f };
    DesktopIconRecord model { .className = "TGLFreeForm", .model = "/models/teapot.obj" };
    d.icons = { sphere, cube, cone, cylinder, model };
    const QStringList lines = FormatDesktopFile(d);
    // Floats are written with up to 15 significant digits of their exact value, so 0.1f shows its
    // rounding error. Whole numbers have no decimal point, and exponents are not padded: E-7, not
    // E-07.
    EXPECT_EQ(lines.mid(0, 6),
              QStringList({ "0.100000001490116", "-2.70000004768372", "6", "-90", "9.99999997475243E-7", "150" }));
    // The header's 11 lines, then sphere, cube, cone, cylinder and model, 86 lines together. A
    // field added to a shape changes its number here.
    EXPECT_EQ(lines.size(), 11 + 16 + 14 + 16 + 17 + 12);
    const DesktopFile back = ParseDesktopFile(lines, "ld");
    EXPECT_EQ(back.icons, d.icons); // "-icon" as a title, target or picture is only a value
    EXPECT_TRUE(back.skippedRecords.isEmpty());
}

TEST(DesktopFile, UnknownClassesAreSkippedAndTheNextRecordFound)
{
    // The 11 header lines. An unknown record then takes the place of the example's first icon,
    // which ends before index 25.
    QStringList lines = exampleDesktop.mid(0, 11);
    lines << "-icon"
          << "TGLTorus"
          << "1"
          << "2"
          << "3"
          << "x"
          << "y";
    lines += exampleDesktop.mid(25);
    const DesktopFile d = ParseDesktopFile(lines, "ld");
    ASSERT_EQ(d.icons.size(), 1);
    EXPECT_EQ(d.icons[0].title, "Notes");
    // Skipped records are told by the zero-based index of their "-icon" line, here 11, while error
    // messages count lines from one.
    EXPECT_EQ(d.skippedRecords, QList<int>({ 11 }));
    // Only the header: an empty desktop.
    EXPECT_TRUE(ParseDesktopFile(exampleDesktop.mid(0, 11), "ld").icons.isEmpty());
    // Float lines with exponents read.
    QStringList exponents = exampleDesktop.mid(0, 11);
    exponents[0] = "1E-6";
    exponents[1] = "1.5E+2";
    const DesktopFile e = ParseDesktopFile(exponents, "ld");
    EXPECT_FLOAT_EQ(e.cameraPosition.x(), 0.000001f);
    EXPECT_FLOAT_EQ(e.cameraPosition.y(), 150.f);
}

TEST(DesktopFile, ABadLineIsNamedWithFileAndLine)
{
    QStringList letter = exampleDesktop;
    letter[29] = "x0"; // the sphere's Y
    EXPECT_EQ(errorOf(letter), "/p/ld, line 30: 'x0' is not a valid floating point value");
    QStringList badColour = exampleDesktop;
    badColour[6] = "red";
    EXPECT_EQ(errorOf(badColour), "/p/ld, line 7: 'red' is not a valid integer value");
    EXPECT_EQ(errorOf(exampleDesktop.mid(0, 38)), "/p/ld, line 39: the line is missing (the file ends at line 38)");
    EXPECT_EQ(errorOf(exampleDesktop.mid(0, 5)), "/p/ld, line 6: the line is missing (the file ends at line 5)");
    // A number a 32-bit float cannot hold is refused when read, not written back as "INF".
    for (const char* huge : { "1e39", "-3.5e38" }) {
        // The largest finite 32-bit float is about 3.4e38, so both values are valid numbers that
        // lie just out of its range, one on either side of zero.
        QStringList overflow = exampleDesktop;
        overflow[29] = huge;
        EXPECT_EQ(errorOf(overflow),
                  QStringLiteral("/p/ld, line 30: '%1' does not fit a 32-bit floating point value").arg(huge));
    }
}

TEST(DesktopFile, WhatIsWrittenIsAlwaysReadableAgain)
{
    DesktopFile desktop = ParseDesktopFile(exampleDesktop, "/p/ld");
    // NaN and infinity are written as 0, while the finite 1 beside them stays as it is.
    desktop.cameraPosition = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1.f };
    const QStringList lines = FormatDesktopFile(desktop);
    EXPECT_EQ(lines.mid(0, 3), QStringList({ "0", "0", "1" }));
    EXPECT_NO_THROW(ParseDesktopFile(lines, "/p/ld"));
}
