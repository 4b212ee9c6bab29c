// The This Computer window over a folder made for the test: the tiles and their pictures read off
// the user-interface thread, a folder change that drops what was asked for the folder before,
// "Create as 3D Icon" from both pages, and a folder that cannot be read.
#include "common/atomic_file.h"
#include "shell/accessories/this_comp_dialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Gives each test a program folder with the files the window reads, a folder to browse, and
// records of what the window asks for through its port. The port's callbacks write into this
// object, so the window must be gone before these members are.
struct BrowserFixture {
    QTemporaryDir programDir, folderDir;
    QStringList opened;
    QList<std::optional<NewIconFields>> iconRequests;
    // The pointer turns null when the window destroys itself on closing, so the destructor then
    // deletes nothing.
    QPointer<TFormTC> form;

    // The closing slash matters: file names are appended to this string directly, here and in the
    // constructor.
    QString program() const { return programDir.path() + u'/'; }
    QString path(const QString& name) const { return folderDir.filePath(name); }

    BrowserFixture()
    {
        // The list has to exist before a window opens, or no file would count as a picture. The
        // two tile pictures get their own sizes, 48 and 64, so that a test can recognise the text
        // picture by its size.
        WriteTextLines(program() + QLatin1String(PictureExtensionsFile), { ".png", ".jpg" });
        QImage text(48, 48, QImage::Format_RGB32);
        text.fill(Qt::white);
        text.save(program() + QLatin1String(TextTilePicture), "BMP");
        QImage folder(64, 64, QImage::Format_RGB32);
        folder.fill(Qt::magenta);
        folder.save(program() + QLatin1String(FolderTilePicture), "BMP");
    }
    ~BrowserFixture() { delete form.data(); }

    void picture(const QString& name, QSize size, const char* format)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(path(name), format));
    }
    void file(const QString& name, const QByteArray& bytes)
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Call it once per fixture. The fixture keeps one pointer, and a second call would overwrite
    // it, leaving the first window out of reach of the destructor.
    TFormTC& open(const QString& folder)
    {
        ThisComputerPort port;
        port.openDocument = [this](const QString& p) { opened << p; };
        port.createIcon = [this](const std::optional<NewIconFields>& fields) { iconRequests << fields; };
        form = new TFormTC(program(), std::move(port), folder);
        form->show();
        return *form;
    }
    // Tiles are found by object name, "PT" and the index from 0. The result is null when there is
    // no such tile, which the tests also use to prove that a tile is absent.
    QFrame* tile(int k) const { return form->findChild<QFrame*>(QStringLiteral("PT%1").arg(k)); }
    // The suffix picks a label of the tile: "_L" is the caption and "_M" the picture.
    QLabel* part(int k, const char* suffix) const
    {
        return form->findChild<QLabel*>(QStringLiteral("PT%1").arg(k) + QLatin1String(suffix));
    }
};

// The wait keeps the event loop running, which lets pictures read on other threads arrive. It
// gives up after 10 seconds and returns false, so callers assert on it before they look at tiles.
bool waitForThumbnails(TFormTC& form) { return QTest::qWaitFor([&] { return form.ThumbnailsComplete(); }, 10000); }

} // namespace

TEST(ThisComputerWindow, OpensWithItsCaptionSizeAndTheFolderCount)
{
    BrowserFixture f;
    f.file("a.txt", "hello");
    QDir(f.folderDir.path()).mkdir("sub");
    TFormTC& form = f.open(f.folderDir.path());
    EXPECT_EQ(form.windowTitle(), "Halvorn 3D - This Computer");
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(form.width(), 681);
    // The count takes files and folders together: "a.txt" and "sub".
    EXPECT_EQ(form.StatusText(0), "2 Objects");
    EXPECT_EQ(form.StatusText(1), f.folderDir.path());
    EXPECT_EQ(form.Page(), BrowserPage::Files);
    EXPECT_TRUE(form.RxSpeedButton3->isEnabled());
    form.SetPage(BrowserPage::Thumbnails);
    EXPECT_FALSE(form.RxSpeedButton3->isEnabled()) << "Go Back is off on the Thumbnails page";
    form.SetPage(BrowserPage::Files);
    EXPECT_TRUE(form.RxSpeedButton3->isEnabled());

    // This step gives Go Back somewhere to return from. The click handler is then called directly,
    // without a mouse event.
    form.ShowFolder(f.path("sub"));
    EXPECT_EQ(form.StatusText(0), "0 Objects");
    form.RxSpeedButton3Click();
    EXPECT_EQ(form.CurrentFolder(), QDir::cleanPath(f.folderDir.path()));
}

TEST(ThisComputerWindow, TilesShowPicturesReadOffThreadAndEachRulesPicture)
{
    BrowserFixture f;
    QDir(f.folderDir.path()).mkdir("album");
    f.picture("big.png", { 400, 200 }, "PNG");
    f.picture("small.JPG", { 40, 30 }, "JPEG");
    f.file("broken.png", "this is no picture");
    f.file("notes.txt", "x");
    // The content is 19 bytes on purpose. With 10 or fewer the size rule would leave the tile
    // empty, and the check for the icon could not tell the letter case rule from it.
    f.file("SHOUT.TXT", "more than ten bytes");
    f.file("empty.dat", "");
    TFormTC& form = f.open(f.folderDir.path());
    form.SetPage(BrowserPage::Thumbnails);
    ASSERT_TRUE(waitForThumbnails(form));
    ASSERT_EQ(form.TileCount(), 7);
    // The list's order: folders first, then by name.
    const char* names[] = { "album", "big.png", "broken.png", "empty.dat", "notes.txt", "SHOUT.TXT", "small.JPG" };
    for (int k = 0; k < 7; ++k) {
        // Asserted, since the lines below use the tile and its labels through pointers.
        ASSERT_TRUE(f.tile(k)) << k;
        EXPECT_EQ(f.part(k, "_L")->toolTip(), QLatin1String(names[k]));
        EXPECT_EQ(f.tile(k)->toolTip(), f.path(QLatin1String(names[k])));
        EXPECT_EQ(f.tile(k)->size(), QSize(105, 105));
    }
    // The width is that of the scroll area's viewport, the room the tiles really have, so the
    // check holds whatever the frame and scroll bar take.
    EXPECT_EQ(f.tile(1)->pos(), TilePosition(1, form.TH->viewport()->width()));
    const auto shown = [&](int k) { return f.part(k, "_M")->pixmap().size(); };
    EXPECT_EQ(shown(1).width(), 103) << "a wide picture is scaled down in proportion";
    EXPECT_EQ(shown(1).height(), 51);
    EXPECT_EQ(shown(6), QSize(40, 30)) << "a small picture keeps its size (capital extension)";
    EXPECT_TRUE(f.part(2, "_M")->pixmap().isNull()) << "an unreadable picture leaves the tile empty";
    EXPECT_TRUE(f.part(3, "_M")->pixmap().isNull()) << "an empty file has no picture";
    EXPECT_EQ(shown(4), QSize(48, 48)) << "notes.txt shows the text picture";
    EXPECT_EQ(shown(5), QSize(32, 32)) << "SHOUT.TXT is no text file here: its icon";
    // The label does the stretching when it paints, so the pixmap's own size would say nothing
    // about it. The flag is checked instead.
    EXPECT_TRUE(f.part(0, "_M")->hasScaledContents()) << "the folder picture is stretched";
    EXPECT_EQ(form.StatusText(2), "");
}

TEST(ThisComputerWindow, AFolderChangeDropsThePicturesAskedForTheFolderBefore)
{
    BrowserFixture f;
    QDir root(f.folderDir.path());
    root.mkdir("many");
    root.mkdir("few");
    // 150 pictures of 800 by 600 give the readers enough work to be still busy when the folder
    // changes. The hue stays within the allowed 0 to 359, as the last one is 149 * 2 = 298.
    for (int i = 0; i < 150; ++i) {
        QImage image(800, 600, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i * 2, 200, 200));
        image.save(f.path(QStringLiteral("many/p%1.png").arg(i)), "PNG");
    }
    f.picture("few/only.png", { 20, 20 }, "PNG");
    TFormTC& form = f.open(f.path("many"));
    form.SetPage(BrowserPage::Thumbnails);
    // Once the first picture is in, the others of that folder are on their way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.part(0, "_M") && !f.part(0, "_M")->pixmap().isNull(); }, 10000));
    // The change comes while pictures of "many" are still expected, with tile numbers that exist
    // in both folders. A late one put in by number alone would land on tile 0 of "few", which the
    // size check below would catch.
    form.ShowFolder(f.path("few"));
    ASSERT_TRUE(waitForThumbnails(form));
    // A picture of the first folder that comes late is dropped without a trace: every reader has
    // finished and handed over what it read before the tiles are counted.
    form.SettleThumbnailReaders();
    ASSERT_EQ(form.TileCount(), 1);
    EXPECT_EQ(f.tile(0)->toolTip(), f.path("few/only.png"));
    EXPECT_EQ(f.part(0, "_M")->pixmap().size(), QSize(20, 20));
    EXPECT_FALSE(f.tile(1));
    // A QLabel is a QFrame too, so a plain search would also return the captions and pictures. The
    // anchored pattern admits "PT0" but not "PT0_L", and so counts tiles alone, including any left
    // over from the first folder.
    EXPECT_EQ(form.findChildren<QFrame*>(QRegularExpression("^PT\\d+$")).size(), 1);
}

TEST(ThisComputerWindow, CreateAs3DIconHandsOverTheSelectedFileOfThePageInFront)
{
    BrowserFixture f;
    f.picture("beach.day.png", { 10, 10 }, "PNG");
    TFormTC& form = f.open(f.folderDir.path());
    const QString file = f.path("beach.day.png");

    form.RxSpeedButton4Click();
    EXPECT_TRUE(f.iconRequests.isEmpty()) << "nothing selected: nothing happens";

    // The selection is asked for again at each turn of the wait until it takes, so the test does
    // not depend on when the list has its rows.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        form.SelectListPath(file);
        return form.SelectedListPath().has_value();
    }));
    form.RxSpeedButton4Click();
    ASSERT_EQ(f.iconRequests.size(), 1);
    EXPECT_EQ(f.iconRequests[0], (NewIconFields { "beach.day", file }));

    form.SetPage(BrowserPage::Thumbnails);
    ASSERT_TRUE(waitForThumbnails(form));
    form.RxSpeedButton4Click();
    ASSERT_EQ(f.iconRequests.size(), 2);
    // The Files page still has its selection, yet it is not used: the request arrives, with no
    // fields in it.
    EXPECT_FALSE(f.iconRequests[1]) << "no tile pressed: the page keeps its fields";
    form.PressThumbnail(0);
    EXPECT_EQ(f.part(0, "_L")->palette().color(QPalette::Window), QColor(Qt::blue)) << "the pressed tile's caption turns blue";
    form.RxSpeedButton4Click();
    ASSERT_EQ(f.iconRequests.size(), 3);
    // The same file gives another title than before. The Files page cut the extension, while this
    // page hands over the full name.
    EXPECT_EQ(f.iconRequests[2], (NewIconFields { "beach.day.png", file }));
}

TEST(ThisComputerWindow, AFolderThatCannotBeReadSaysSoAndTheWindowGoesOn)
{
    BrowserFixture f;
    f.file("a.txt", "hello");
    TFormTC& form = f.open(f.folderDir.path());
    const QString gone = f.path("vanished");
    // The folder must exist when it is shown and vanish afterwards, so that the failure strikes a
    // window already standing in it.
    QDir(f.folderDir.path()).mkdir("vanished");
    form.ShowFolder(gone);
    QDir(gone).removeRecursively();
    form.SetPage(BrowserPage::Thumbnails); // the rebuild reads the folder again
    EXPECT_EQ(form.StatusText(0), "0 Objects");
    EXPECT_TRUE(form.StatusText(1).startsWith("Cannot read the folder")) << form.StatusText(1).toStdString();
    // The index picks the second label of the status bar, the one behind StatusText(1). Its
    // tooltip has to name the folder.
    EXPECT_TRUE(form.StatusBar1->findChildren<QLabel*>()[1]->toolTip().contains(gone));
    EXPECT_EQ(form.TileCount(), 0);
    // The same window is used again, which shows that the error leaves nothing behind: the tile
    // comes back and the path replaces the message.
    form.ShowFolder(f.folderDir.path());
    ASSERT_TRUE(waitForThumbnails(form));
    EXPECT_EQ(form.TileCount(), 1);
    EXPECT_EQ(form.StatusText(1), f.folderDir.path());
}

TEST(ThisComputerWindow, ClosingWhilePicturesAreReadDestroysTheWindowCleanly)
{
    BrowserFixture f;
    for (int i = 0; i < 60; ++i) {
        QImage image(600, 400, QImage::Format_RGB32);
        image.fill(Qt::blue);
        image.save(f.path(QStringLiteral("p%1.png").arg(i)), "PNG");
    }
    TFormTC& form = f.open(f.folderDir.path());
    form.SetPage(BrowserPage::Thumbnails);
    // There is no wait for the thumbnails before this, so the window closes with reading under
    // way.
    form.close();
    // The wait looks at the fixture's guarded pointer. The reference "form" must not be used from
    // here on, since the window it names is gone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.form.isNull(); })) << "closed, the window is destroyed";
    // Its loader waited for the pictures being read as it went: whatever they posted runs now.
    QCoreApplication::sendPostedEvents();
    // There is no expectation after this: the test passes if events left over from the readers run
    // without reaching into the destroyed window.
    QCoreApplication::processEvents();
}
