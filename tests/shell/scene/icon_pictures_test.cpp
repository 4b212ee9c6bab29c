// What an icon's face shows for its target: the type rule as a table, the picture drawn above the
// title on the icon's texture, a picture file's own small picture arriving later, and the cost
// of a desktop of many icons of few types.
#include "common/byte_text.h"
#include "engine/scene.h"
#include "engine/sceneobject.h"
#include "shell/model/scene/desktop_scene.h"
#include "shell/model/scene/icon_pictures.h"
#include "shell/model/scene/icon_shapes.h"
#include "shell/model/scene/titles.h"
#include "test_support.h"

#include <QBuffer>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(QString::fromUtf8(FileNameBytes(path)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

QByteArray pngOf(QColor colour, QSize size = QSize(200, 100))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The theme the shell takes, for one test; the others in this program draw plain titles.
class ThemeScope {
public:
    ThemeScope() : m_theme(QIcon::themeName()) { UseIconThemeIfUnset(); }
    ~ThemeScope() { QIcon::setThemeName(m_theme); }

private:
    QString m_theme;
};

} // namespace

TEST(IconPictures, TheFaceFollowsTheTargetsType)
{
    QTemporaryDir dir;
    const QString d = dir.path() + u'/';
    QDir().mkdir(d + "Photos");
    writeFile(d + "notes.txt", "shopping list\n");
    writeFile(d + "report.pdf", "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
    writeFile(d + "beach.png", pngOf(Qt::red));
    writeFile(d + "picture-without-ending", pngOf(Qt::blue)); // told by its first bytes
    writeFile(d + "xterm.desktop", "[Desktop Entry]\nType=Application\nName=XTerm\nExec=xterm\nIcon=mini.xterm\n");
    writeFile(d + "own.desktop",
              "[Desktop Entry]\nType=Application\nName=Own\nExec=true\nIcon=" + (d + "beach.png").toUtf8() + "\n");
    writeFile(d + "link.desktop", "[Desktop Entry]\nType=Link\nName=Site\nURL=https://example.org\n");
    const QString latin1 = TextFromBytes(QByteArray(QFile::encodeName(d)) + "caf\xe9.txt");
    writeFile(latin1, "caf\xe9\n");
    ASSERT_EQ(::mkfifo(QFile::encodeName(d + "song.png").constData(), 0600), 0);

    const QStringList text { "text-plain", "text-x-generic" };
    const QStringList pdf { "application-pdf", "x-office-document" };
    const QStringList png { "image-png", "image-x-generic" };
    const struct {
        QString target;
        QStringList names;
        QString iconFile;
        QString thumbnail;
    } cases[] = {
        { d + "Photos", { "folder" }, {}, {} },
        { d + "notes.txt", text, {}, {} },
        { d + "report.pdf", pdf, {}, {} },
        { d + "beach.png", png, {}, d + "beach.png" },
        { d + "picture-without-ending", png, {}, d + "picture-without-ending" },
        { d + "xterm.desktop", { "mini.xterm", "application-x-executable" }, {}, {} },
        { d + "own.desktop", { "application-x-executable" }, d + "beach.png", {} },
        // Not an application: a desktop file like any other document.
        { d + "link.desktop", { "application-x-desktop", "text-x-generic" }, {}, {} },
        // Gone: still typed by its name, so the greyed icon says what it was.
        { d + "gone.pdf", pdf, {}, {} },
        { latin1, text, {}, {} },
        // A FIFO is never opened (that would wait for a writer) and never read as a picture.
        { d + "song.png", png, {}, {} },
        { "https://example.org/page", { "text-html" }, {}, {} },
        { "", {}, {}, {} },
        { ThisComputerHint, {}, {}, {} },
    };
    const platform::ApplicationsMenuOptions launchers;
    for (const auto& c : cases) {
        const IconFace face = IconFaceFor(c.target, launchers);
        EXPECT_EQ(face.names, c.names) << c.target.toStdString();
        EXPECT_EQ(face.iconFile, c.iconFile) << c.target.toStdString();
        EXPECT_EQ(face.thumbnail, c.thumbnail) << c.target.toStdString();
    }
}

TEST(IconPictures, AnIconsTextureCarriesItsTypesPictureAboveTheTitleThatStillReads)
{
    ThemeScope theme;
    ASSERT_TRUE(QIcon::hasThemeIcon("folder")) << "the icon theme the package depends on is installed";
    QTemporaryDir dir;
    const QString d = dir.path() + u'/';
    QDir().mkdir(d + "Photos");
    writeFile(d + "notes.txt", "x\n");
    DesktopScene scene(d);
    scene.BuildCameraAndLight();
    scene.Titles.colour = clWhite;
    ScopedTitleCut cut(scene.Titles, true, 5);

    TitleStyle plainStyle = scene.Titles;
    plainStyle.iconPicture = nullptr;
    const QImage plain = RenderTitleImage("Phot", plainStyle, {}); // cut to N - 1 = 4 characters
    engine::TGLBaseSceneObject* folder = scene.CreateIcon(ShapeCube, "Photos", d + "Photos", {}, 0.4f);
    engine::TGLBaseSceneObject* notes = scene.CreateIcon(ShapeCube, "Photos", d + "notes.txt", {}, 0.4f);
    ASSERT_TRUE(folder && notes);
    const QImage folderFace = folder->Material().Texture().Image().convertToFormat(QImage::Format_RGB32);
    const QImage notesFace = notes->Material().Texture().Image().convertToFormat(QImage::Format_RGB32);

    // The picture sits above the title, and the whole keeps the plain title's 32 rows at most:
    // the title, squeezed into the lower rows, still reads as the plain one does.
    const int edge = plain.width() - plain.height();
    ASSERT_EQ(folderFace.size(), QSize(plain.width(), 32));
    const int titleTop = 32 * edge / (edge + plain.height());
    const QImage squeezed = plain.scaled(plain.width(), 32 - titleTop, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_RGB32);
    int unlike = 0;
    for (int y = 1; y < squeezed.height() - 1; ++y)
        for (int x = 0; x < squeezed.width(); ++x)
            unlike += std::abs(qGray(folderFace.pixel(x, titleTop + y)) - qGray(squeezed.pixel(x, y))) > 64;
    EXPECT_LT(unlike, squeezed.width() * squeezed.height() / 20) << "the title below the picture is the plain one";
    int drawn = 0;
    int different = 0;
    for (int y = 0; y < titleTop; ++y)
        for (int x = 0; x < folderFace.width(); ++x) {
            drawn += folderFace.pixel(x, y) != qRgb(255, 255, 255);
            different += folderFace.pixel(x, y) != notesFace.pixel(x, y);
        }
    EXPECT_GT(drawn, titleTop * titleTop / 4) << "the folder's picture fills its place";
    EXPECT_GT(different, titleTop * titleTop / 8) << "a folder and a text file look different";

    // A long title's bitmap keeps its 32 rows too: every icon carries one.
    {
        ScopedTitleCut longer(scene.Titles, true, 20);
        engine::TGLBaseSceneObject* report = scene.CreateIcon(ShapeCube, "The yearly report of 2026", d + "notes.txt",
                                                              {}, 0.4f);
        ASSERT_TRUE(report);
        EXPECT_EQ(report->Material().Texture().Image().size(), QSize(19 * 63 / 5, 32));
    }

    // A picture the user chose wins: the texture is that picture with the title, as before.
    writeFile(d + "chosen.png", pngOf(Qt::green, QSize(40, 30)));
    scene.ChangeIconPicture(notes, d + "chosen.png");
    EXPECT_EQ(notes->Material().Texture().Image().size(), QSize(40, 30));
}

TEST(IconPictures, APictureFileShowsItsOwnSmallPictureOnceReadOffTheInterfaceThread)
{
    ThemeScope theme;
    QTemporaryDir dir;
    const QString d = dir.path() + u'/';
    writeFile(d + "red.png", pngOf(QColor(250, 0, 0), QSize(3000, 2000)));
    DesktopScene scene(d);
    scene.BuildCameraAndLight();
    scene.Titles.colour = clWhite;
    ScopedTitleCut cut(scene.Titles, true, 5);
    engine::TGLBaseSceneObject* icon = scene.CreateIcon(ShapeCube, "Beach", d + "red.png", {}, 0.4f);
    ASSERT_TRUE(icon);
    const auto centre = [&] {
        const QImage face = icon->Material().Texture().Image();
        return face.pixel(face.width() / 2, face.height() / 4);
    };
    // Until it is read, the picture type's own icon stands; then the file's picture replaces it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return qRed(centre()) > 200 && qGreen(centre()) < 60; }, 20000));
    EXPECT_EQ(scene.Pictures().ThumbnailCount(), 1);
    const QImage face = icon->Material().Texture().Image();
    EXPECT_EQ(face.width(), 63) << "the title keeps its length";
}

TEST(IconPictures, ATargetThatComesBackIsLookedAtAgain)
{
    ThemeScope theme;
    QTemporaryDir dir;
    const QString d = dir.path() + u'/';
    DesktopScene scene(d);
    scene.BuildCameraAndLight();
    scene.Titles.colour = clWhite;
    ScopedTitleCut cut(scene.Titles, true, 5);
    const QString target = d + "later.png";
    engine::TGLBaseSceneObject* icon = scene.CreateIcon(ShapeCube, "Later", target, {}, 0.4f);
    ASSERT_TRUE(icon);
    scene.SetTargetMissing(target, true);
    // Saved while the desk shows it as missing; the watch says it is back.
    writeFile(target, pngOf(QColor(0, 0, 250)));
    scene.SetTargetMissing(target, false);
    const auto blue = [&] {
        const QImage face = icon->Material().Texture().Image();
        const QRgb centre = face.pixel(face.width() / 2, face.height() / 4);
        return qBlue(centre) > 200 && qRed(centre) < 60;
    };
    EXPECT_TRUE(QTest::qWaitFor(blue, 20000)) << "the file's own picture shows once it is there";
}

TEST(IconPictures, ManyIconsOfFewTypesCostOnePictureEachType)
{
    ThemeScope theme;
    QTemporaryDir dir;
    const QString d = dir.path() + u'/';
    DesktopScene scene(d);
    scene.BuildCameraAndLight();
    const char* endings[] = { ".txt", ".pdf", ".odt", ".mp3", "" };
    QDir().mkdir(d + "folder");
    for (int i = 0; i < 1000; ++i) {
        const QString target = i % 5 == 4 ? d + "folder" : d + QStringLiteral("file%1%2").arg(i).arg(endings[i % 5]);
        ASSERT_TRUE(scene.CreateIcon(ShapeCube, "Icon", target, {}, 0.4f));
    }
    EXPECT_EQ(scene.Pictures().TypePictureCount(), 5);
    EXPECT_LE(scene.Pictures().PictureBytes(), 5 * IconPictures::PictureSize * IconPictures::PictureSize * 4);
}

// More picture files asked for in one pass than faces are kept: each is still read and shown,
// though the faces of the first were forgotten before the readers began.
TEST(IconPictures, MorePictureFilesAtOnceThanFacesKeptAreEachReadAndShown)
{
    QTemporaryDir dir;
    const QString d = dir.path() + u'/';
    const QByteArray png = pngOf(QColor(0, 200, 0), QSize(2, 2));
    constexpr int Files = 4500;
    QSet<QString> ready;
    IconPictures pictures([&](const QString& target) { ready.insert(target); });
    for (int i = 0; i < Files; ++i) {
        const QString file = d + QStringLiteral("p%1.png").arg(i);
        writeFile(file, png);
        pictures.PictureFor(file);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready.size() == Files; }, 60000))
        << ready.size() << " of " << Files << " pictures shown";
}
