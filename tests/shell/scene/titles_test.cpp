#include "engine/scene.h"
#include "engine/shapes.h"
#include "shell/model/scene/title_records.h"
#include "shell/model/scene/titles.h"
#include "test_support.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

TEST(Titles, CutEllipsisAndPadding)
{
    const struct {
        const char* title;
        int n;
        bool cut, ellipsis;
        const char* name;
        int tag;
        const char* text;
    } cases[] = {
        { "Documents", 5, true, false, "Icon1", TagIcon, "Docu" },
        { "Notes", 5, true, false, "Icon1", TagIcon, "Notes" },
        { "Documents", 1, true, false, "Icon1", TagIcon, "" },
        { "Documents", 5, false, false, "Icon1", TagIcon, "Documents" },
        // Task cubes: N = 15 with cut and ellipsis, padded to 15 characters.
        { "12345678901234", 15, true, true, "process1", TagTaskCube, "12345678901234..." },
        { "123456789012345", 15, true, true, "process1", TagTaskCube, "123456789012345..." },
        { "1234567890123456", 15, true, true, "process1", TagTaskCube, "12345678901234..." },
        { "Short", 15, true, true, "process1", TagTaskCube, "Short          " },
        { "", 5, false, false, "app_floor", 0, "               " },
        { "Start", 5, false, false, "SButton", 0, "Start" },
    };
    for (const auto& c : cases) {
        TitleStyle style;
        style.maxLength = c.n;
        style.cut = c.cut;
        style.ellipsis = c.ellipsis;
        EXPECT_EQ(TitleText(QString::fromLatin1(c.title), style, QString::fromLatin1(c.name), c.tag, 7.0f),
                  QLatin1String(c.text))
            << c.title << " N=" << c.n;
    }
}

TEST(Titles, BitmapSizesFollowQualityAndHeightDivisors)
{
    TitleStyle style;
    EXPECT_EQ(RenderTitleImage(QString(15, u' '), style, {}).size(), QSize(189, 25));
    EXPECT_EQ(RenderTitleImage("Start", style, {}).size(), QSize(63, 25));
    // A huge title draws only what a texture shows: the bitmap does not grow with the text.
    EXPECT_EQ(RenderTitleImage(QString(1000000, u'x'), style, {}).size(), QSize(MaxTitleCharacters * 63 / 5, 25));
    style.quality = 0; // raised to 1, as is the height divisor
    style.heightDivisor = 0;
    EXPECT_EQ(RenderTitleImage("ab", style, {}).size(), QSize(126, 100));
    EXPECT_EQ(style.quality, 1);
    EXPECT_EQ(style.heightDivisor, 1);

    // A picture gives its own size; the title colour fills where it does not reach.
    QTemporaryDir dir;
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    picture.save(dir.filePath("p.png"));
    TitleStyle withPicture;
    withPicture.colour = clRed;
    const QImage image = RenderTitleImage("x", withPicture, dir.filePath("p.png"));
    EXPECT_EQ(image.size(), QSize(40, 30));
    EXPECT_EQ(QColor(image.pixel(39, 29)), QColor(Qt::blue));
    // A missing picture: the plain colour.
    EXPECT_EQ(QColor(RenderTitleImage("x", withPicture, dir.filePath("none.png")).pixel(11, 24)), QColor(Qt::red));
}

TEST(Titles, MakeTitleTextureDressesTheObjectAndAppendsARecordWithoutAScratchFile)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    engine::TGLScene scene;
    auto* sphere = scene.root()->AddNewChild<engine::TGLSphere>();
    sphere->SetName("Icon1");
    sphere->SetTag(TagIcon);
    TitleStyle style;
    style.colour = 0x00FF00;
    ObjectRecords records;
    MakeTitleTexture(sphere, "Documents", QString(), style, records, 7.0f);
    EXPECT_FALSE(QFile::exists(folder + "temp.bmp"));
    EXPECT_TRUE(sphere->Material().Texture().Enabled());
    EXPECT_EQ(sphere->Material().Texture().MappingMode(), engine::tmmSphere);
    EXPECT_EQ(sphere->Material().Texture().TextureMode(), engine::tmModulate);
    EXPECT_EQ(sphere->Material().Texture().Image().size(), QSize(9 * 63 / 5, 25));
    // The pixels a 24-bit bitmap file of the title gives back, as the scratch file did.
    TitleStyle same;
    same.colour = 0x00FF00;
    QBuffer bitmap;
    bitmap.open(QIODevice::ReadWrite);
    RenderTitleImage(TitleText("Documents", same, "Icon1", TagIcon, 7.0f), same, QString()).save(&bitmap, "BMP");
    const QImage kept = sphere->Material().Texture().Image();
    EXPECT_LE(kept.depth(), 16) << "a 32-bit copy holds no more colours, in twice the memory";
    EXPECT_EQ(kept.convertToFormat(QImage::Format_RGB32), QImage::fromData(bitmap.data(), "BMP"));
    EXPECT_EQ(records.Lines(), QStringList({ "-objtitle", "Icon1", "Documents", "", "65280", "", "5" }));
}

TEST(TitleRecords, TheFirstRecordOfANameIsReadAndChanged)
{
    ObjectRecords records;
    records.Append({ "Icon1", "Docs", "", 255, "", 5 });
    records.Append({ "Icon2", "Icon1", "-objtitle", 16777215, "", 5 }); // values that look like marks
    records.Append({ "ICON1", "Later", "", 0, "", 9 });
    EXPECT_EQ(records.GetTitle("icon1"), "Docs");
    EXPECT_EQ(records.GetColour("Icon1"), 255);
    EXPECT_EQ(records.GetTitle("Icon2"), "Icon1");
    EXPECT_EQ(records.GetPicture("Icon2"), "-objtitle");
    EXPECT_EQ(records.GetMaxTitle("Icon1"), 5);

    records.SetTitle("Icon1", "Documents");
    records.SetColour("Icon1", 65280);
    records.SetMaxTitle("Icon1", 20);
    records.SetModel("Icon1", "/m/model.obj");
    records.SetPicture("Icon1", "/p.bmp");
    EXPECT_EQ(records.Lines().mid(0, 7),
              QStringList({ "-objtitle", "Icon1", "Documents", "/p.bmp", "65280", "/m/model.obj", "20" }));

    // The whole record at once reads as the getters do.
    const auto fields = [](const TitleRecord& r) {
        return QStringList(
            { r.name, r.title, r.picture, QString::number(r.colour), r.model, QString::number(r.maxTitle) });
    };
    EXPECT_EQ(fields(records.Get("ICON1")),
              QStringList({ "Icon1", "Documents", "/p.bmp", "65280", "/m/model.obj", "20" }));
    EXPECT_EQ(fields(records.Get("Icon2")), QStringList({ "Icon2", "Icon1", "-objtitle", "16777215", "", "5" }));

    // An object without a record reads as the defaults and is not changed by writes.
    records.SetTitle("Nobody", "x");
    EXPECT_EQ(records.GetTitle("Nobody"), "");
    EXPECT_EQ(records.GetColour("Nobody"), clWhite);
    EXPECT_EQ(records.GetMaxTitle("Nobody"), -1);
    EXPECT_EQ(fields(records.Get("Nobody")), QStringList({ "", "", "", QString::number(clWhite), "", "-1" }));
    EXPECT_EQ(records.Lines().size(), 21);

    // Read back from lines, the same records are found.
    ObjectRecords reread;
    reread.SetLines(records.Lines());
    EXPECT_EQ(reread.GetTitle("Icon2"), "Icon1");
    EXPECT_EQ(reread.GetTitle("Icon1"), "Documents");

    // Purging removes every record, a short one at the end too.
    QStringList lines = records.Lines();
    lines << "stray"
          << "-objtitle"
          << "Icon9";
    reread.SetLines(lines);
    EXPECT_EQ(fields(reread.Get("Icon9")), QStringList({ "Icon9", "", "", QString::number(clWhite), "", "-1" }))
        << "a record cut short at the end";
    reread.PurgeTitleRecords();
    EXPECT_EQ(reread.Lines(), QStringList({ "stray" }));
    EXPECT_FALSE(reread.Has("Icon1"));
}

// A reader of every icon's record learns which names changed since it last read, or that every
// record may have.
TEST(TitleRecords, TheNamesChangedSinceARevisionAreToldOrThatAllMayHave)
{
    ObjectRecords records;
    records.Append({ "Icon1", "Docs", "", 255, "", 5 });
    records.Append({ "Icon2", "Mail", "", 255, "", 5 });
    const uint64_t read = records.Revision();
    EXPECT_EQ(records.NamesChangedSince(read), QStringList());
    records.SetTitle("ICON2", "Letters");
    records.SetColour("Nobody", 0); // no record, no change
    records.Append({ "Icon3", "New", "", 0, "", -1 });
    ASSERT_TRUE(records.NamesChangedSince(read));
    QStringList names = *records.NamesChangedSince(read);
    names.sort();
    EXPECT_EQ(names, QStringList({ "icon2", "icon3" }));
    EXPECT_EQ(records.NamesChangedSince(read + 1), QStringList({ "icon3" }));
    EXPECT_EQ(records.NamesChangedSince(records.Revision()), QStringList());

    const struct {
        const char* what;
        std::function<void(ObjectRecords&)> change;
    } whole[] = {
        { "cleared", [](ObjectRecords& r) { r.Clear(); } },
        { "lines replaced", [](ObjectRecords& r) { r.SetLines(r.Lines()); } },
        { "purged", [](ObjectRecords& r) { r.PurgeTitleRecords(); } },
        { "more changes than are kept",
          [](ObjectRecords& r) {
              for (int i = 0; i < 10000; ++i)
                  r.SetTitle("Icon1", QString::number(i));
          } },
    };
    for (const auto& c : whole) {
        ObjectRecords r;
        r.Append({ "Icon1", "Docs", "", 255, "", 5 });
        const uint64_t before = r.Revision();
        c.change(r);
        EXPECT_NE(r.Revision(), before) << c.what;
        EXPECT_FALSE(r.NamesChangedSince(before)) << c.what;
        EXPECT_EQ(r.NamesChangedSince(r.Revision()), QStringList()) << c.what;
        r.SetTitle("Icon1", "Again");
        if (r.Has("Icon1"))
            EXPECT_EQ(r.NamesChangedSince(r.Revision() - 1), QStringList({ "icon1" })) << c.what;
    }
}

// The rows and columns holding dark (text) pixels: the ink's bounding box, in pixels.
static QRect inkBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 80)
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST(Titles, OnAHiDpiScreenTheTitleIsDrawnAtTheDeviceResolution)
{
    TitleStyle plain;
    plain.colour = clWhite;
    const QImage one = RenderTitleImage("Start", plain, QString());
    for (const qreal ratio : { 1.5, 2.0 }) {
        SCOPED_TRACE(ratio);
        TitleStyle hidpi = plain;
        hidpi.pixelRatio = ratio;
        const QImage sharp = RenderTitleImage("Start", hidpi, QString());
        // As many more pixels, and the text laid out alike in them: its ink spans as many more
        // rows and columns (drawn at that size, not a small bitmap blown up by the texture).
        EXPECT_EQ(sharp.size(), QSize(int(std::ceil(one.width() * ratio)), int(std::ceil(one.height() * ratio))));
        const QRect small = inkBox(one), large = inkBox(sharp);
        ASSERT_FALSE(small.isEmpty());
        EXPECT_NEAR(large.height(), small.height() * ratio, 2.5);
        EXPECT_NEAR(large.width(), small.width() * ratio, 4.);
    }
    // A picture fills the larger bitmap as it filled the smaller one.
    QTemporaryDir dir;
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    picture.save(dir.filePath("p.png"));
    TitleStyle withPicture;
    withPicture.pixelRatio = 2;
    const QImage image = RenderTitleImage("", withPicture, dir.filePath("p.png"));
    EXPECT_EQ(image.size(), QSize(80, 60));
    EXPECT_EQ(QColor(image.pixel(79, 59)), QColor(Qt::blue));
}
