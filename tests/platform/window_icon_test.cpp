// Program icons without X: the _NET_WM_ICON values as a table (one size, several, cut off,
// absurd), and the desktop entry a window's class belongs to.
#include "platform/applications_menu.h"
#include "platform/window_icon.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace platform;

namespace {

// One icon's values: its edges, then every pixel the colour (0xAARRGGBB).
std::vector<quint32> iconValues(quint32 width, quint32 height, quint32 colour)
{
    // Braces make a list of two elements; parentheses would make `width` copies of `height`. A 32
    // x 32 icon thus holds 2 + 1024 = 1026 values.
    std::vector<quint32> values { width, height };
    // The cast comes first so that the product is counted in size_t and not in 32 bits.
    values.insert(values.end(), size_t(width) * height, colour);
    return values;
}

std::vector<quint32> joined(std::initializer_list<std::vector<quint32>> parts)
{
    // Nothing separates the icons: the next one starts 2 + width * height values after the start
    // of the one before, so a wrong edge loses the place of all that follow.
    std::vector<quint32> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

constexpr quint32 Red = 0xffff0000u, Green = 0xff00ff00u, Blue = 0xff0000ffu, HalfWhite = 0x80ffffffu;

} // namespace

TEST(NetWmIcon, TheSizeClosestToTheWantedEdgeIsTakenAndDamagedValuesAreRefused)
{
    // The size is the one expected after scaling. For a wanted edge of 64, 48 and 80 are both 16
    // away and the larger wins; 256 x 128 shrinks by 4 to 64 x 32; 1024 x 2 shrinks by 16, and its
    // height stays at 1 rather than falling to 0. Damage ends the reading: whole icons before it
    // count, those after it do not.
    struct Case {
        const char* what;
        std::vector<quint32> values;
        int preferred;
        QSize size; // empty: no icon
        quint32 colour;
    } cases[] = {
        { "one size", iconValues(32, 32, Red), 64, { 32, 32 }, Red },
        { "kept as it is, alpha unchanged", iconValues(16, 16, HalfWhite), 64, { 16, 16 }, HalfWhite },
        { "several: 48 is closest to 64",
          joined({ iconValues(16, 16, Red), iconValues(48, 48, Green), iconValues(128, 128, Blue) }),
          64,
          { 48, 48 },
          Green },
        { "a tie goes to the larger, scaled down",
          joined({ iconValues(48, 48, Red), iconValues(80, 80, Blue) }),
          64,
          { 64, 64 },
          Blue },
        { "the exact size wins wherever it stands",
          joined({ iconValues(128, 128, Red), iconValues(64, 64, Green), iconValues(32, 32, Blue) }),
          64,
          { 64, 64 },
          Green },
        { "a wide icon keeps its proportion", iconValues(256, 128, Red), 64, { 64, 32 }, Red },
        { "another wanted edge", joined({ iconValues(16, 16, Red), iconValues(48, 48, Green) }), 16, { 16, 16 }, Red },
        { "the last one cut off: the whole one before it counts",
          [] {
              // The two icons take 258 + 4098 values; without the last one, the second icon lacks
              // a single pixel.
              auto v = joined({ iconValues(16, 16, Red), iconValues(64, 64, Green) });
              v.resize(v.size() - 1);
              return v;
          }(),
          64,
          { 16, 16 },
          Red },
        { "only one, cut off",
          [] {
              // Leaves the edges and 98 of the 4096 pixels they promise.
              auto v = iconValues(64, 64, Green);
              v.resize(100);
              return v;
          }(),
          64,
          {},
          0 },
        { "edges alone", { 64, 64 }, 64, {}, 0 },
        { "a lone number", { 64 }, 64, {}, 0 },
        { "nothing", {}, 64, {}, 0 },
        { "an edge of 0", joined({ { 0, 16 }, iconValues(16, 16, Red) }), 64, {}, 0 },
        { "absurd edges whose product wraps to 0 in 32 bits",
          joined({ { 0x10000, 0x10000 }, iconValues(16, 16, Red) }),
          64,
          {},
          0 },
        { "over the largest edge", joined({ iconValues(16, 16, Red), { 1025, 1, 0, 0 } }), 64, { 16, 16 }, Red },
        { "the largest edge", iconValues(1024, 2, Blue), 64, { 64, 1 }, Blue },
        { "all ones", { 0xffffffffu, 0xffffffffu, Red, Red }, 64, {}, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage icon = ParseNetWmIcon(c.values.data(), qsizetype(c.values.size()), c.preferred);
        // A default QSize is -1 x -1, which counts as empty, so `{}` in the table stands for a
        // refusal.
        if (c.size.isEmpty()) {
            EXPECT_TRUE(icon.isNull());
            continue;
        }
        // Fatal, as the pixel read below needs an image of the expected size.
        ASSERT_EQ(icon.size(), c.size);
        // Each icon has one colour throughout, so scaling cannot blend it and the middle pixel
        // tells which icon was taken. With a height of 1 the row is 1 / 2 = 0, still inside.
        EXPECT_EQ(icon.pixel(icon.width() / 2, icon.height() / 2), c.colour);
    }
}

TEST(NetWmIcon, PixelsKeepTheirPlaceRowByRow)
{
    // 2 x 2: red, green / blue, transparent.
    const quint32 values[] = { 2, 2, Red, Green, Blue, 0 };
    // Four different pixels show up swapped rows or columns, which the single-coloured icons above
    // cannot.
    const QImage icon = ParseNetWmIcon(values, 6);
    ASSERT_EQ(icon.size(), QSize(2, 2));
    EXPECT_EQ(icon.pixel(0, 0), Red);
    EXPECT_EQ(icon.pixel(1, 0), Green);
    EXPECT_EQ(icon.pixel(0, 1), Blue);
    EXPECT_EQ(qAlpha(icon.pixel(1, 1)), 0);
    EXPECT_TRUE(ParseNetWmIcon(nullptr, 6).isNull());
}

TEST(WindowClassIcons, AWindowsClassFindsItsDesktopEntryByStartupWMClassThenById)
{
    auto entry = [](QString id, QString icon, QString wmClass = {}) {
        DesktopEntry e;
        e.id = std::move(id);
        e.icon = std::move(icon);
        e.startupWMClass = std::move(wmClass);
        return e;
    };
    // The entry with the id "xterm" stands first on purpose: a search that tried class and id
    // together, entry by entry, would return "wrong-xterm".
    const QList<DesktopEntry> entries {
        entry("xterm.desktop", "wrong-xterm"),
        entry("debian-xterm.desktop", "mini.xterm", "XTerm"),
        entry("org.example.Painter.desktop", "/opt/painter.png"),
        entry("noicon.desktop", ""),
        entry("xeyes.desktop", "xeyes"),
    };
    struct Case {
        const char* className;
        const char* icon;
    } cases[] = {
        { "XTerm", "mini.xterm" },         // StartupWMClass wins over the id "xterm"
        { "xterm", "mini.xterm" },         // letter case ignored
        { "XEyes", "xeyes" },              // by id
        { "Painter", "/opt/painter.png" }, // the last dotted part of a reverse-domain id
        { "org.example.painter", "/opt/painter.png" },
        { "NoIcon", "" },
        { "Unknown", "" },
        { "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        // QString compares null and empty as equal, so either form of "no icon" passes.
        EXPECT_EQ(iconForWindowClass(c.className, entries), QString::fromUtf8(c.icon));
    }
}

TEST(WindowClassIcons, EntriesTheMenuLeavesOutStillNameTheirProgramsIcon)
{
    QTemporaryDir data;
    ASSERT_TRUE(QDir().mkpath(data.filePath("applications")));
    QFile file(data.filePath("applications/viewer.desktop"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file itself gets `\s`, the desktop entry escape for a space, so the class to find is
    // "Big View". NoDisplay and OnlyShowIn each keep the entry out of the menu.
    file.write(
        "[Desktop Entry]\nType=Application\nName=Viewer\nExec=true\nIcon=viewer-icon\nStartupWMClass=Big\\sView\n"
        "NoDisplay=true\nOnlyShowIn=Nowhere;\n");
    // Closing flushes QFile's buffer, so the loader finds the whole text on disk.
    file.close();
    QFile gone(data.filePath("applications/gone.desktop"));
    ASSERT_TRUE(gone.open(QIODevice::WriteOnly));
    // Hidden=true means the entry counts as deleted, unlike NoDisplay, which only keeps it from
    // being shown.
    gone.write("[Desktop Entry]\nType=Application\nName=Gone\nExec=true\nIcon=gone-icon\nHidden=true\n");
    gone.close();
    ApplicationsMenuOptions options;
    options.dataDirs = { data.path() };
    const QList<DesktopEntry> entries = loadApplicationEntries(options);
    EXPECT_EQ(iconForWindowClass("Big View", entries), "viewer-icon");
    // The id "gone" would match if the entry had been loaded, so an empty icon shows that it was
    // dropped.
    EXPECT_EQ(iconForWindowClass("gone", entries), "");
}
