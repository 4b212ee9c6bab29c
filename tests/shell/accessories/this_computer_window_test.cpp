// The This Computer window over a folder made for the test: the tiles and their pictures read off
// the user-interface thread, a folder change that drops what was asked for the folder before,
// "Create as 3D Icon" from both pages, a folder that cannot be read or vanishes, names that are no
// UTF-8, a FIFO among the pictures, the tiles' layout and the keyboard in the list.
#include "common/atomic_file.h"
#include "common/byte_text.h"
#include "shell/ui/accessories/this_comp_dialog.h"
#include "shell/ui/picture_preview.h"
#include "toolkit/components.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each test browses one temporary folder (folderDir) with a second one standing in as the
// program's own folder. The window reports through the port's two callbacks, which only append to
// opened and iconRequests, so a test acts on the window and then reads what was recorded.
struct BrowserFixture {
    QTemporaryDir programDir, folderDir;
    QStringList opened;
    // An empty optional is a recorded request too: it means the window asked for an icon without
    // naming a file, which differs from no request at all.
    QList<std::optional<NewIconFields>> iconRequests;
    // Turns null by itself when the window is destroyed, so a test can wait for that after
    // close(), and the destructor's delete then does nothing.
    QPointer<TFormTC> form;

    QString program() const { return programDir.path() + u'/'; }
    QString path(const QString& name) const { return folderDir.filePath(name); }

    BrowserFixture()
    {
        // These files are written before open() makes the window. The extensions are in small
        // letters, so small.JPG further down also shows that letter case does not matter for
        // pictures.
        WriteTextLines(program() + QLatin1String(PictureExtensionsFile), { ".png", ".jpg" });
        // The 48 x 48 size is what a test later looks for to tell the text picture from an icon or
        // a file's own picture.
        QImage text(48, 48, QImage::Format_RGB32);
        text.fill(Qt::white);
        text.save(program() + QLatin1String(TextTilePicture), "BMP");
        QImage folder(64, 64, QImage::Format_RGB32);
        folder.fill(Qt::magenta);
        folder.save(program() + QLatin1String(FolderTilePicture), "BMP");
    }
    // The window goes first, while the folders and the lists its callbacks write to are still
    // alive; the members are destroyed only after this body.
    ~BrowserFixture() { delete form.data(); }

    // Returns void because the ASSERT macros need it. A failed ASSERT leaves only this helper; the
    // calling test carries on with the failure recorded.
    void picture(const QString& name, QSize size, const char* format)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(image.save(path(name), format));
    }
    // The file is closed, and so flushed, when f goes out of scope, before the window can look at
    // it. Empty bytes still create a file, of length zero.
    void file(const QString& name, const QByteArray& bytes)
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The callbacks capture this fixture, so it must outlive the window. The reference returned is
    // good only until the window is destroyed; after close() ask the form pointer instead.
    TFormTC& open(const QString& folder)
    {
        ThisComputerPort port;
        port.openDocument = [this](const QString& p) { opened << p; };
        port.createIcon = [this](const std::optional<NewIconFields>& fields) { iconRequests << fields; };
        form = new TFormTC(program(), std::move(port), folder);
        form->show();
        return *form;
    }
    // Tiles are found by object name: PT0 is the first tile, PT0_L its caption and PT0_M its
    // picture. A name that does not exist gives null, which tests use to show that a tile is
    // absent.
    QFrame* tile(int k) const { return form->findChild<QFrame*>(QStringLiteral("PT%1").arg(k)); }
    QLabel* part(int k, const char* suffix) const
    {
        return form->findChild<QLabel*>(QStringLiteral("PT%1").arg(k) + QLatin1String(suffix));
    }
};

// Runs the event loop while it waits, which the pictures need to reach their tiles. Gives false if
// they are not complete after 10 seconds.
bool waitForThumbnails(TFormTC& form)
{
    return QTest::qWaitFor([&] { return form.ThumbnailsComplete(); }, 10000);
}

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
    EXPECT_EQ(form.StatusText(0), "2 Objects");
    EXPECT_EQ(form.StatusText(1), f.folderDir.path());
    EXPECT_EQ(form.Page(), BrowserPage::Files);
    EXPECT_TRUE(form.RxSpeedButton3->isEnabled());
    form.SetPage(BrowserPage::Thumbnails);
    EXPECT_FALSE(form.RxSpeedButton3->isEnabled()) << "Go Back is off on the Thumbnails page";
    form.SetPage(BrowserPage::Files);
    EXPECT_TRUE(form.RxSpeedButton3->isEnabled());

    // "sub" lies directly in the starting folder, so Go Back must bring back exactly that folder.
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
    f.file("SHOUT.TXT", "more than ten bytes");
    f.file("empty.dat", "");
    TFormTC& form = f.open(f.folderDir.path());
    form.SetPage(BrowserPage::Thumbnails);
    ASSERT_TRUE(waitForThumbnails(form));
    // One folder and six files. An entry without a picture still gets a tile, so the indexes below
    // match the list's rows.
    ASSERT_EQ(form.TileCount(), 7);
    // The list's order: folders first, then by name.
    const char* names[] = { "album", "big.png", "broken.png", "empty.dat", "notes.txt", "SHOUT.TXT", "small.JPG" };
    for (int k = 0; k < 7; ++k) {
        ASSERT_TRUE(f.tile(k)) << k;
        EXPECT_EQ(f.part(k, "_L")->toolTip(), QLatin1String(names[k]));
        EXPECT_EQ(f.tile(k)->toolTip(), f.path(QLatin1String(names[k])));
        EXPECT_EQ(f.tile(k)->size(), QSize(105, 105));
    }
    // The expected place comes from the layout function itself, given the viewport's width rather
    // than the window's, since a scroll bar or frame takes some of it.
    EXPECT_EQ(f.tile(1)->pos(), TilePosition(1, form.TH->viewport()->width()));
    const auto shown = [&](int k) { return f.part(k, "_M")->pixmap().size(); };
    EXPECT_EQ(shown(1).width(), 103) << "a wide picture is scaled down in proportion";
    // 400 x 200 brought down to a width of 103 would be 51.5 high; the fraction is dropped, giving
    // 51.
    EXPECT_EQ(shown(1).height(), 51);
    EXPECT_EQ(shown(6), QSize(40, 30)) << "a small picture keeps its size (capital extension)";
    EXPECT_TRUE(f.part(2, "_M")->pixmap().isNull()) << "an unreadable picture leaves the tile empty";
    EXPECT_TRUE(f.part(3, "_M")->pixmap().isNull()) << "an empty file has no picture";
    EXPECT_EQ(shown(4), QSize(48, 48)) << "notes.txt shows the text picture";
    EXPECT_EQ(shown(5), QSize(32, 32)) << "SHOUT.TXT is no text file here: its icon";
    // With scaled contents the label stretches the pixmap as it paints, so the pixmap's size would
    // say nothing about what is seen; the flag is checked instead.
    EXPECT_TRUE(f.part(0, "_M")->hasScaledContents()) << "the folder picture is stretched";
    EXPECT_EQ(form.StatusText(2), "");
}

TEST(ThisComputerWindow, AFolderChangeDropsThePicturesAskedForTheFolderBefore)
{
    BrowserFixture f;
    QDir root(f.folderDir.path());
    root.mkdir("many");
    root.mkdir("few");
    // Many large pictures, so that reads are likely to be still under way when the folder changes.
    // The hue runs from 0 to 298, inside the 0 to 359 that fromHsv takes.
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
    form.ShowFolder(f.path("few"));
    ASSERT_TRUE(waitForThumbnails(form));
    // A picture of the first folder that comes late is dropped without a trace: every reader has
    // finished and handed over what it read before the tiles are counted.
    form.SettleThumbnailReaders();
    ASSERT_EQ(form.TileCount(), 1);
    EXPECT_EQ(f.tile(0)->toolTip(), f.path("few/only.png"));
    // The size tells whose picture it is: one of the 800 x 600 pictures would have been scaled to
    // the tile and could not come out as 20 x 20.
    EXPECT_EQ(f.part(0, "_M")->pixmap().size(), QSize(20, 20));
    EXPECT_FALSE(f.tile(1));
    // QLabel derives from QFrame, so this search also meets the captions and pictures of the
    // tiles. The closing $ keeps PT0_L and PT0_M out of the count.
    EXPECT_EQ(form.findChildren<QFrame*>(QRegularExpression("^PT\\d+$")).size(), 1);
}

TEST(ThisComputerWindow, CreateAs3DIconHandsOverTheSelectedFileOfThePageInFront)
{
    BrowserFixture f;
    // Two dots in the name show how the pages differ: the Files page drops only the last suffix
    // and gives "beach.day", the Thumbnails page keeps the whole "beach.day.png".
    f.picture("beach.day.png", { 10, 10 }, "PNG");
    TFormTC& form = f.open(f.folderDir.path());
    const QString file = f.path("beach.day.png");

    form.RxSpeedButton4Click();
    EXPECT_TRUE(f.iconRequests.isEmpty()) << "nothing selected: nothing happens";

    // The selection is tried again on each turn of the wait until the list reports it, so the test
    // does not depend on the file being selectable at once.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        form.SelectListPath(file);
        return form.SelectedListPath().has_value();
    }));
    form.RxSpeedButton4Click();
    ASSERT_EQ(f.iconRequests.size(), 1);
    // The outer parentheses are needed: the preprocessor would otherwise split the macro's
    // arguments at the comma inside the braces.
    EXPECT_EQ(f.iconRequests[0], (NewIconFields { "beach.day", file }));

    form.SetPage(BrowserPage::Thumbnails);
    ASSERT_TRUE(waitForThumbnails(form));
    form.RxSpeedButton4Click();
    ASSERT_EQ(f.iconRequests.size(), 2);
    // Unlike the Files page, which makes no request without a selection, this page does make one,
    // with empty fields.
    EXPECT_FALSE(f.iconRequests[1]) << "no tile pressed: the page keeps its fields";
    form.PressThumbnail(0);
    EXPECT_EQ(f.part(0, "_L")->palette().color(QPalette::Window), QColor(Qt::blue))
        << "the pressed tile's caption turns blue";
    form.RxSpeedButton4Click();
    ASSERT_EQ(f.iconRequests.size(), 3);
    EXPECT_EQ(f.iconRequests[2], (NewIconFields { "beach.day.png", file }));
}

TEST(ThisComputerWindow, AFolderThatCannotBeReadSaysSoAndTheWindowGoesOn)
{
    BrowserFixture f;
    f.file("a.txt", "hello");
    TFormTC& form = f.open(f.folderDir.path());
    const QString gone = f.path("vanished");
    // The folder must exist when it is shown and be gone before the page changes; only then is it
    // the rebuild that meets the failure.
    QDir(f.folderDir.path()).mkdir("vanished");
    form.ShowFolder(gone);
    QDir(gone).removeRecursively();
    form.SetPage(BrowserPage::Thumbnails); // the rebuild reads the folder again
    EXPECT_EQ(form.StatusText(0), "0 Objects");
    EXPECT_TRUE(form.StatusText(1).startsWith("Cannot read the folder")) << form.StatusText(1).toStdString();
    // The second label of the status bar carries the message; its tooltip must name the folder in
    // full.
    EXPECT_TRUE(form.StatusBar1->findChildren<QLabel*>()[1]->toolTip().contains(gone));
    EXPECT_EQ(form.TileCount(), 0);
    // Showing a readable folder afterwards must replace both the message and the count, so the
    // failure leaves no lasting state.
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
    // The window is closed straight after the tiles are asked for, with no wait between, so that
    // reads can still be running as it goes.
    form.SetPage(BrowserPage::Thumbnails);
    form.close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.form.isNull(); })) << "closed, the window is destroyed";
    // Its loader waited for the pictures being read as it went: whatever they posted runs now.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

namespace {

// Frees a reader that waits to open the FIFO (were it ever opened), so a failing test ends.
struct FifoRelease {
    QByteArray path;
    ~FifoRelease()
    {
        // Opening the write end lets a reader blocked in open() go on, and closing it again gives
        // that reader end of file. With O_NONBLOCK the call fails at once when no reader is there,
        // instead of blocking the test itself.
        const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }
};

// Goes through the system calls so that the name reaches the disk byte for byte, with no
// conversion from a QString on the way.
void writeBytesNamed(const QByteArray& path, const QByteArray& bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path.constData();
    ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    ::close(fd);
}

// Reads the text of column 0 for the model's top rows, in model order, for comparison with the
// captions of the tiles.
QStringList listedNames(TFormTC& form)
{
    QStringList names;
    QAbstractItemModel* model = form.ShellListView1->model();
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, 0).data().toString();
    return names;
}

} // namespace

TEST(ThisComputerWindow, AFifoLatin1NamesAndAHugePictureAllGetTheirTiles)
{
    BrowserFixture f;
    const QByteArray folder = QFile::encodeName(f.folderDir.path()) + '/';
    FifoRelease fifo { folder + "a_fifo.png" };
    ASSERT_EQ(::mkfifo(fifo.path.constData(), 0644), 0);
    f.picture("ok.png", { 30, 20 }, "PNG");
    QFile ok(f.path("ok.png"));
    ASSERT_TRUE(ok.open(QIODevice::ReadOnly));
    const QByteArray png = ok.readAll();
    // A \x escape takes in every hex digit that follows it, so these names work only because the
    // next character ('.', 'l' or 'v') is none. A name such as "\xe9a" would have to be split into
    // two literals.
    writeBytesNamed(folder + "caf\xe9.png", png);
    writeBytesNamed(folder + "M\xfcller.txt", "0123456789abc");
    writeBytesNamed(folder + "na\xefve.png", png);
    ASSERT_EQ(::mkdir((folder + "\xff").constData(), 0755), 0);

    TFormTC& form = f.open(f.folderDir.path());
    EXPECT_EQ(form.StatusText(0), "6 Objects");
    // Each byte that is no UTF-8 shows as U+FFFD. The folder named by the single byte 0xFF comes
    // first, as folders do, and "M" sorts between "c" and "n" whatever its case.
    EXPECT_EQ(listedNames(form), QStringList({ u"\uFFFD"_qs, u"a_fifo.png"_qs, u"caf\uFFFD.png"_qs,
                                               u"M\uFFFDller.txt"_qs, u"na\uFFFDve.png"_qs, u"ok.png"_qs }))
        << "every entry is listed, in every view (one model)";
    form.SetPage(BrowserPage::Thumbnails);
    ASSERT_TRUE(waitForThumbnails(form)) << "the FIFO holds up nothing: " << form.StatusText(2).toStdString();
    ASSERT_EQ(form.TileCount(), 6);
    EXPECT_EQ(f.part(2, "_L")->toolTip(), u"caf\uFFFD.png"_qs);
    EXPECT_EQ(f.part(2, "_M")->pixmap().size(), QSize(30, 20)) << "a Latin-1 picture is read by its bytes";
    EXPECT_EQ(f.part(4, "_M")->pixmap().size(), QSize(30, 20));
    EXPECT_EQ(f.part(5, "_M")->pixmap().size(), QSize(30, 20));
    // Its name ends in .png, so the extension alone would make it a picture; the kind of file has
    // to be checked before anything opens it.
    EXPECT_TRUE(f.part(1, "_M")->pixmap().isNull()) << "the FIFO is no picture";

    // Opened and made into an icon by the bytes of its name.
    form.SetPage(BrowserPage::Files);
    // Row 2 is the "caf" picture, after the folder and the FIFO.
    const QModelIndex cafe = form.ShellListView1->model()->index(2, 0);
    form.ShellListView1->setCurrentIndex(cafe);
    form.ShellListView1->setFocus();
    QTest::keyClick(form.ShellListView1, Qt::Key_Return);
    ASSERT_EQ(f.opened.size(), 1);
    // The shown name has lost the byte 0xE9, but the path handed over has not: turned back into
    // bytes, it is the exact name on disk.
    EXPECT_EQ(FileNameBytes(f.opened[0]), folder + "caf\xe9.png");
    form.RxSpeedButton4Click();
    ASSERT_EQ(f.iconRequests.size(), 1);
    ASSERT_TRUE(f.iconRequests[0]);
    EXPECT_EQ(FileNameBytes(f.iconRequests[0]->target), folder + "caf\xe9.png");

    // Closing never waits on a reader.
    form.close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.form.isNull(); }));
}

TEST(ThisComputerWindow, TilesFollowTheListsOrderFitTheWidthAndReflowOnResize)
{
    BrowserFixture f;
    // Mixed digits and cases make the order telling: plain character order would put F3 first and
    // f10 before f2, while the list gives f1, f2, F3, f10.
    for (const char* name : { "f1.txt", "f2.txt", "f10.txt", "f100.txt", "F3.txt", "g.txt", "h.txt", "i.txt", "j.txt" })
        f.file(QLatin1String(name), "0123456789abc");
    TFormTC& form = f.open(f.folderDir.path());
    form.SetPage(BrowserPage::Thumbnails);
    ASSERT_TRUE(waitForThumbnails(form));
    QStringList tiles;
    for (int k = 0; k < form.TileCount(); ++k)
        tiles << f.part(k, "_L")->toolTip();
    EXPECT_EQ(tiles, listedNames(form)) << "the tiles come in the list's order";
    EXPECT_EQ(tiles.mid(0, 4), QStringList({ "f1.txt", "f2.txt", "F3.txt", "f10.txt" }));

    // Reads the viewport's width afresh on each call, because resizing or a scroll bar appearing
    // changes it. It holds only when every tile is where the layout puts it for that width.
    const auto fits = [&] {
        const int width = form.TH->viewport()->width();
        for (int k = 0; k < form.TileCount(); ++k)
            if (f.tile(k)->geometry().right() >= width - TileMargin + 1 || f.tile(k)->pos() != TilePosition(k, width))
                return false;
        return !form.TH->horizontalScrollBar()->isVisible();
    };
    ASSERT_TRUE(QTest::qWaitFor(fits)) << "every column within the width, no sideways scroll bar";
    const int columnsBefore = TileColumns(form.TH->viewport()->width());
    // Two tile steps and a little more leave room for at least one further column.
    form.resize(form.width() + 2 * TileStep + 40, form.height());
    ASSERT_TRUE(QTest::qWaitFor([&] { return TileColumns(form.TH->viewport()->width()) > columnsBefore && fits(); }))
        << "the tiles re-flow to the wider window";
    // Indexes start at 0, so this tile used to open the second row: with six columns, say, it is
    // tile 6. It can only be looked up while there are more tiles than columns fitted before.
    EXPECT_EQ(f.tile(columnsBefore)->y(), TileMargin) << "a further column on the first row";
}

TEST(ThisComputerWindow, TheShownFolderRemovedFromOutsideSaysItIsGone)
{
    BrowserFixture f;
    QDir root(f.folderDir.path());
    // "b" gets a neighbour on each side in the tree, so a selection that slid to the next row in
    // either direction would show as a change of folder.
    for (const char* name : { "a", "b", "c" })
        root.mkpath(QStringLiteral("%1/inner").arg(QLatin1String(name)));
    f.file("b/x.txt", "x");
    TFormTC& form = f.open(f.path("b"));
    // The tree knows the folder (its model reads on threads of its own).
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QCoreApplication::processEvents();
        return form.ShellTreeView1->currentIndex().data().toString() == "b";
    }));
    EXPECT_EQ(form.StatusText(0), "2 Objects");
    form.SetPage(BrowserPage::Thumbnails);
    ASSERT_TRUE(waitForThumbnails(form));
    ASSERT_EQ(form.TileCount(), 2);
    // No call tells the window about this; it has to notice the removal by itself within the 10
    // seconds below.
    ASSERT_TRUE(QDir(f.path("b")).removeRecursively());
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.StatusText(1).contains("does not exist"); }, 10000))
        << form.StatusText(1).toStdString();
    // Whatever the tree does with the row it lost (in the events it has queued), the browser
    // stays on the folder.
    QCoreApplication::processEvents();
    EXPECT_EQ(form.CurrentFolder(), f.path("b")) << "no jump to a neighbour";
    EXPECT_EQ(form.StatusText(0), "0 Objects");
    EXPECT_EQ(form.ShellListView1->model()->rowCount(), 0);
    EXPECT_EQ(form.TileCount(), 0) << "the tiles of the folder go with it";
}

TEST(ThisComputerWindow, EnteringAFolderWithReturnLeavesNothingOfTheFolderBefore)
{
    BrowserFixture f;
    QDir root(f.folderDir.path());
    root.mkdir("inner");
    // The two folders hold the same names, so only the full path shows which one a file was opened
    // from. The 300 files also make the list long enough to scroll.
    for (int i = 0; i < 300; ++i) {
        f.file(QStringLiteral("z%1.txt").arg(i), "x");
        f.file(QStringLiteral("inner/z%1.txt").arg(i), "x");
    }
    f.file("files.txt", "outer");
    f.file("inner/files.txt", "inner");
    TFormTC& form = f.open(f.folderDir.path());
    QListView* list = form.ShellListView1;
    list->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }));
    QTest::keyClicks(list, "files");
    ASSERT_EQ(form.SelectedListPath(), f.path("files.txt")) << "typing a name picks it";
    // Scrolled to the end first, so that finding the bar at 0 in the next folder proves a reset.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    form.SelectListPath(f.path("inner"));
    // Return needs an item that is both selected and current, so the selected one is made current
    // as well.
    list->setCurrentIndex(list->selectionModel()->selectedIndexes().value(0));
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(form.CurrentFolder(), f.path("inner"));
    EXPECT_EQ(list->verticalScrollBar()->value(), 0) << "the new folder's list starts at its top";
    EXPECT_FALSE(list->currentIndex().isValid()) << "no current item survives from the folder before";
    EXPECT_FALSE(form.SelectedListPath());

    // Return with nothing chosen opens nothing; typing works at once, in the new folder.
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_TRUE(f.opened.isEmpty());
    EXPECT_EQ(form.CurrentFolder(), f.path("inner"));
    QTest::keyClicks(list, "files");
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(f.opened, QStringList({ f.path("inner/files.txt") }));

    // A current item that is not selected is not opened either.
    f.opened.clear();
    // Clearing the selection leaves the current index where it is, which gives the wanted case of
    // current but not selected.
    list->selectionModel()->clearSelection();
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_TRUE(f.opened.isEmpty());
}

TEST(PicturePreview, ReadsOffTheInterfaceThreadAndNeverWaitsOnAFifo)
{
    QTemporaryDir dir;
    WriteTextLines(dir.filePath(PictureExtensionsFile), { ".png" });
    QWidget window;
    window.resize(800, 600);
    auto* panel = new TPanel(&window);
    panel->setGeometry(0, 0, 185, 153);
    PicturePreviewPort port;
    port.on = [] { return true; };
    // Captures dir by reference; dir is declared before the preview and so outlives it.
    port.extensionsFile = [&] { return dir.filePath(PictureExtensionsFile); };
    port.topRight = [] { return QPoint(700, 10); };
    PicturePreview preview(panel, port);
    window.show();

    const QString fifo = dir.filePath("a_fifo.png");
    // Declared after the preview, so a reader caught on the FIFO would be freed before the preview
    // is destroyed.
    FifoRelease release { QFile::encodeName(fifo) };
    ASSERT_EQ(::mkfifo(release.path.constData(), 0644), 0);
    preview.Show(fifo);
    EXPECT_TRUE(QTest::qWaitFor([&] { return preview.Pending().isEmpty(); }, 10000)) << "the FIFO is never opened";
    EXPECT_FALSE(panel->isVisible());

    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(dir.filePath("beach.png"), "PNG"));
    preview.Show(dir.filePath("beach.png"));
    // The read is handed over through the event loop: nothing is shown before it returns to it.
    EXPECT_FALSE(panel->isVisible()) << "decoded on the interface thread";
    EXPECT_EQ(preview.Pending(), dir.filePath("beach.png"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->isVisible(); }, 10000));
    EXPECT_EQ(preview.File(), dir.filePath("beach.png"));
    // 400 x 300 fitted to a width of 183, two less than the panel's 185, is 137.25 high, cut to
    // 137.
    EXPECT_EQ(preview.Picture()->pixmap().size(), QSize(183, 137));
    EXPECT_EQ(panel->geometry().topRight(), QPoint(700, 10));

    // A hide while a picture is read drops it: the next one shown stays.
    preview.Hide();
    ASSERT_TRUE(picture.save(dir.filePath("other.png"), "PNG"));
    // Shown and hidden without a turn of the event loop between, so the result of this read cannot
    // have arrived yet and must be dropped when it does.
    preview.Show(dir.filePath("other.png"));
    preview.Hide();
    EXPECT_TRUE(preview.Pending().isEmpty());
    preview.Show(dir.filePath("beach.png"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->isVisible(); }, 10000));
    // Lets a late result for other.png through, if one is queued, before the check that beach.png
    // is still the file shown.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(preview.File(), dir.filePath("beach.png"));
}
