// The web browser window over a fake browser engine: its parts, the pages' names and captions,
// NavigateToAddress, the browser events from every page, the history file and an engine that
// cannot start.
#include "common/atomic_file.h"
#include "common/errors.h"
#include "fake_browser.h"
#include "shell/model/accessories/web_addresses.h"
#include "shell/ui/accessories/web_browser.h"
#include "test_support.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

void writeFile(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

struct Browser {
    QTemporaryDir dir;
    FakeBrowserLog log;
    int engineLoads = 0;
    std::optional<QString> engineProblem;
    QStringList opened;
    bool openerStarts = true;
    QString downloads; // the download folder
    std::unique_ptr<TFormWB> form;

    QString folder() const { return dir.path() + u'/'; }
    QString home() const { return QUrl::fromLocalFile(folder() + "Help/index.html").toString(); }

    TFormWB& make()
    {
        WebBrowserPort port;
        port.loadEngine = [this]() -> std::unique_ptr<BrowserEngine> {
            ++engineLoads;
            if (engineProblem)
                throw Error(*engineProblem);
            return std::make_unique<FakeBrowserEngine>(log);
        };
        port.openDocument = [this](const QString& target) {
            opened << target;
            return openerStarts;
        };
        port.downloadFolder = downloads;
        form = std::make_unique<TFormWB>(folder(), folder(), std::move(port));
        form->FormCreate();
        return *form;
    }

    // Types into the address box and presses Enter, as the user does: the box has the focus.
    void type(const QString& address)
    {
        form->ComboBox1->setEditText(address);
        QTest::keyClick(form->ComboBox1, Qt::Key_Return);
    }

    QStringList tabs() const
    {
        QStringList texts;
        for (int i = 0; i < form->PageControl1->count(); ++i)
            texts << form->PageControl1->widget(i)->objectName() + u':' + form->PageControl1->tabText(i);
        return texts;
    }
};

} // namespace

TEST(WebBrowserWindow, PartsAndNoEngineUntilTheFirstPage)
{
    Browser b;
    TFormWB& form = b.make();
    EXPECT_EQ(form.windowTitle(), "Halvorn3D: WebBrowser");
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(form.size(), QSize(685, 472));
    QStringList captions;
    for (TSpeedButton* button :
         { form.RxSpeedButton1, form.RxSpeedButton2, form.RxSpeedButton3, form.RxSpeedButton4, form.RxSpeedButton5,
           form.RxSpeedButton7, form.RxSpeedButton8, form.RxSpeedButton6 }) {
        captions << button->Caption();
        EXPECT_EQ(button->size(), QSize(65, 41));
    }
    EXPECT_EQ(captions,
              (QStringList { "Go Back", "Go Forward", "Home", "Search", "New Page", "Close Page", "Load...", "Help" }));
    EXPECT_EQ(form.RxSpeedButton6->geometry().right(), form.width() - 5);
    EXPECT_EQ(form.LMDProgressFill1->width(), 150);
    EXPECT_EQ(form.StatusText->width(), form.width() - 150);

    // Without a page the navigation buttons do nothing, and nothing loads the engine.
    form.RxSpeedButton1Click();
    form.RxSpeedButton2Click();
    form.RxSpeedButton3Click();
    form.RxSpeedButton4Click();
    form.RxSpeedButton7Click();
    form.show();
    EXPECT_EQ(b.engineLoads, 0);
    EXPECT_FALSE(form.EngineLoaded());
}

TEST(WebBrowserWindow, HelpShowsOnANewPageInFrontAndTheDesktopOpenerOnlyWhereTheEngineCannotRun)
{
    Browser b;
    TFormWB& form = b.make();
    form.RxSpeedButton5Click();
    const QString help = b.folder() + "Help/halvorn3dwebbrowser.htm";
    form.RxSpeedButton6Click();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(b.tabs(), (QStringList { "Obj1:Page1", "Obj3:" + PageCaption(help) }));
    EXPECT_EQ(form.PageControl1->currentIndex(), 1);
    EXPECT_EQ(b.log.calls.last(), "2 navigate " + QUrl::fromLocalFile(help).toString());
    EXPECT_EQ(form.ComboBox1->currentText(), help);
    EXPECT_TRUE(b.opened.isEmpty());

    // The main window's help goes the same way.
    form.ShowHelp(b.folder() + "Help/index.html");
    EXPECT_EQ(b.log.calls.last(), "3 navigate " + b.home());

    // Without an engine the desktop's opener gets the page; when it cannot start either, the
    // error names the page and both reasons.
    Browser root;
    root.engineProblem = "The web browser does not run as root.";
    TFormWB& rootForm = root.make();
    rootForm.RxSpeedButton6Click();
    EXPECT_EQ(root.opened, QStringList { root.folder() + "Help/halvorn3dwebbrowser.htm" });
    root.openerStarts = false;
    QStringList errors;
    SetApplicationErrorHandler([&](const QString& message) { errors << message; });
    QTest::mouseClick(rootForm.RxSpeedButton6, Qt::LeftButton);
    SetApplicationErrorHandler(nullptr);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0],
              "Cannot show the help page \"" + root.folder()
                  + "Help/halvorn3dwebbrowser.htm\": The web browser does not run as root. No other program could be "
                    "started to open it.");
    EXPECT_EQ(rootForm.PageCount(), 0);
}

TEST(WebBrowserWindow, PagesAreNamedFromTheCounterAndNewOnesStayBehind)
{
    Browser b;
    TFormWB& form = b.make();
    form.RxSpeedButton5Click();
    form.RxSpeedButton5Click();
    form.RxSpeedButton5Click();
    EXPECT_EQ(b.tabs(), (QStringList { "Obj1:Page1", "Obj3:Page3", "Obj5:Page5" }));
    EXPECT_EQ(form.PageControl1->widget(0)->findChild<QWidget*>("Obj2") != nullptr, true);
    EXPECT_EQ(form.PageControl1->currentIndex(), 0);
    EXPECT_EQ(b.engineLoads, 1);
    EXPECT_EQ(b.log.calls,
              (QStringList { "1 navigate " + b.home(), "2 navigate " + b.home(), "3 navigate " + b.home() }));

    // Close Page deletes the page in front and its browser.
    form.RxSpeedButton7Click();
    EXPECT_EQ(b.tabs(), (QStringList { "Obj3:Page3", "Obj5:Page5" }));
    ASSERT_EQ(b.log.views.size(), 2u);
    EXPECT_EQ(b.log.views[0]->number(), 2);
}

TEST(WebBrowserWindow, TypingWithoutAPageOpensOneAtHomeThenTheAddressAndKeepsTheHistoryOnce)
{
    Browser b;
    TFormWB& form = b.make();
    b.type("http://example.org");
    EXPECT_EQ(b.log.calls, (QStringList { "1 navigate " + b.home(), "1 navigate http://example.org" }));
    EXPECT_EQ(b.tabs(), QStringList { "Obj1:example.org" });

    // The same address in other letters opens again but is listed once; a new one is appended.
    b.type("HTTP://EXAMPLE.ORG");
    b.type("www.abcdefghijklm.de");
    EXPECT_EQ(form.History(), (QStringList { "http://example.org", "www.abcdefghijklm.de" }));
    // Passed as written: the engine would show nothing for it, so the window shows why.
    // (The address's own scheme and host have no letter case.)
    EXPECT_EQ(b.log.calls.mid(2), (QStringList { "1 navigate http://example.org", "1 html www.abcdefghijklm.de" }));
    EXPECT_EQ(b.tabs(), QStringList { "Obj1:abcdefghijklm.de" });

    // Picking a listed address opens it; a blank address does nothing.
    form.ComboBox1->setCurrentIndex(0);
    emit form.ComboBox1->textActivated(form.ComboBox1->itemText(0));
    EXPECT_EQ(b.log.calls.last(), "1 navigate http://example.org");
    const qsizetype calls = b.log.calls.size();
    b.type("   ");
    EXPECT_EQ(b.log.calls.size(), calls);

    // "Load..." puts the chosen file's path into the box and opens it as that file.
    form.ChooseFile = [&] { return b.folder() + "page one.html"; };
    form.RxSpeedButton8Click();
    EXPECT_EQ(b.log.calls.last(), "1 navigate " + QUrl::fromLocalFile(b.folder() + "page one.html").toString());
    EXPECT_EQ(form.ComboBox1->currentText(), b.folder() + "page one.html");

    // The history comes back at the next start, in first-use order.
    form.FormClose();
    b.form.reset();
    TFormWB& again = b.make();
    EXPECT_EQ(again.History(),
              (QStringList { "http://example.org", "www.abcdefghijklm.de", b.folder() + "page one.html" }));
    EXPECT_EQ(bytesOf(b.folder() + "web_history.txt"),
              ("http://example.org\r\nwww.abcdefghijklm.de\r\n" + b.folder() + "page one.html\r\n").toUtf8());
}

TEST(WebBrowserWindow, GaugeStatusCaptionAndAddressFollowThePageInFrontOnly)
{
    Browser b;
    TFormWB& form = b.make();
    form.RxSpeedButton5Click();
    form.RxSpeedButton5Click();
    ASSERT_EQ(b.log.views.size(), 2u);
    FakeBrowser& front = *b.log.views[0];
    FakeBrowser& behind = *b.log.views[1];

    front.OnProgressChange(40);
    front.OnTitleChange("Front page");
    front.OnStatusTextChange("http://front.example/link");
    front.OnDocumentComplete("http://front.example/");
    const auto shows = [&](int progress, const QString& status, const QString& caption, const QString& address) {
        EXPECT_EQ(form.LMDProgressFill1->value(), progress);
        EXPECT_EQ(form.StatusText->text(), status);
        EXPECT_EQ(form.windowTitle(), caption);
        EXPECT_EQ(form.ComboBox1->currentText(), address);
    };
    shows(40, "http://front.example/link", "Halvorn3D: WebBrowser - Front page", "http://front.example/");
    // The page behind loads on: nothing of it shows over the page in front.
    behind.OnProgressChange(100);
    behind.OnStatusTextChange("http://behind.example/link");
    behind.OnTitleChange("Behind");
    behind.OnDocumentComplete("http://behind.example/");
    shows(40, "http://front.example/link", "Halvorn3D: WebBrowser - Front page", "http://front.example/");
    EXPECT_EQ(form.PageControl1->currentIndex(), 0);
    // Brought to the front, it shows what it told; the first one, back in front, its own.
    form.PageControl1->setCurrentIndex(1);
    shows(100, "http://behind.example/link", "Halvorn3D: WebBrowser - Behind", "http://behind.example/");
    front.OnTitleChange("Front again");
    EXPECT_EQ(form.windowTitle(), "Halvorn3D: WebBrowser - Behind");
    form.PageControl1->setCurrentIndex(0);
    shows(40, "http://front.example/link", "Halvorn3D: WebBrowser - Front again", "http://front.example/");
    // A typed address is the page's until its document completes.
    b.type("http://typed.example");
    form.PageControl1->setCurrentIndex(1);
    form.PageControl1->setCurrentIndex(0);
    EXPECT_EQ(form.ComboBox1->currentText(), "http://typed.example");

    // The navigation buttons act on the page in front; Search opens the setting's page.
    b.log.calls.clear();
    form.RxSpeedButton1Click();
    form.RxSpeedButton2Click();
    form.RxSpeedButton3Click();
    form.RxSpeedButton4Click();
    EXPECT_EQ(b.log.calls, (QStringList { "1 back", "1 forward", "1 navigate " + b.home(),
                                          QStringLiteral("1 navigate ") + DefaultSearchPage }));

    // With the last page closed, nothing of the pages shows.
    form.RxSpeedButton7Click();
    form.RxSpeedButton7Click();
    shows(0, "", "Halvorn3D: WebBrowser", "http://behind.example/");
}

TEST(WebBrowserWindow, TheHistoryIsReadWhenTheWindowFirstShowsNotWhenItIsMade)
{
    Browser b;
    const QString file = b.folder() + "web_history.txt";
    WriteTextLines(file, { "http://at-start.example" });
    TFormWB& form = b.make();
    // What the file holds when the window shows is what the box lists: made at the shell's
    // start, the window has not read it.
    WriteTextLines(file, { "http://later.example", "http://latest.example" });
    form.show();
    ASSERT_EQ(form.ComboBox1->count(), 2);
    EXPECT_EQ(form.ComboBox1->itemText(1), "http://latest.example");
    EXPECT_EQ(form.ComboBox1->currentText(), "");

    // A window never shown nor used leaves the file as it is at the end.
    b.form.reset();
    WriteTextLines(file, { "http://untouched.example" });
    b.make();
    b.form.reset();
    EXPECT_EQ(ReadTextLines(file), QStringList { "http://untouched.example" });
}

TEST(WebBrowserWindow, ANewWindowAskedForByAPageOpensAsAPageInFront)
{
    Browser b;
    TFormWB& form = b.make();
    form.RxSpeedButton5Click();
    form.RxSpeedButton5Click();
    ASSERT_TRUE(b.log.views[0]->OnNewWindow);
    BrowserView* opened = b.log.views[0]->OnNewWindow();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened, b.log.views[2]);
    EXPECT_EQ(form.PageCount(), 3);
    EXPECT_EQ(form.CurrentBrowser(), opened);
    // The engine loads it; the tab is named by what it loads.
    opened->OnTitleChange("Second");
    opened->OnDocumentComplete("http://example.org/b.html");
    EXPECT_EQ(b.tabs().last(), "Obj5:example.org/b.html");
    EXPECT_EQ(form.windowTitle(), "Halvorn3D: WebBrowser - Second");
    EXPECT_EQ(form.ComboBox1->currentText(), "http://example.org/b.html");
    // A page opened that way may open another.
    ASSERT_NE(b.log.views[2]->OnNewWindow(), nullptr);
    EXPECT_EQ(form.PageCount(), 4);
    EXPECT_EQ(form.PageControl1->currentIndex(), 3);
}

TEST(WebBrowserWindow, DownloadsGoToTheDownloadFolderUnderNamesNotTakenAndTellTheirProgressAndEnd)
{
    Browser b;
    const QString downloads = b.folder() + "Downloads";
    b.downloads = downloads;
    TFormWB& browser = b.make();
    browser.show();
    browser.RxSpeedButton5Click();
    ASSERT_TRUE(b.log.engine && b.log.engine->OnDownloadRequested);
    BrowserEngine& engine = *b.log.engine;

    // The folder is made; a name there or in a running download is not taken again.
    const QString first = engine.OnDownloadRequested("report.pdf");
    EXPECT_EQ(first, downloads + "/report.pdf");
    ASSERT_TRUE(QDir(downloads).exists());
    writeFile(downloads + "/notes.txt", "kept");
    const QString second = engine.OnDownloadRequested("report.pdf");
    EXPECT_EQ(second, downloads + "/report (1).pdf");
    EXPECT_EQ(engine.OnDownloadRequested("../../notes.txt"), downloads + "/notes (1).txt");

    EXPECT_FALSE(browser.DownloadText->isVisible());
    engine.OnDownloadChange({ first, 512 * 1024, 2 * 1024 * 1024, BrowserDownload::State::Running, {} });
    EXPECT_TRUE(browser.DownloadText->isVisible());
    EXPECT_EQ(browser.DownloadText->text(), "Downloading \"report.pdf\": 25 % of 2.0 MB");
    EXPECT_EQ(browser.StatusText->width() + browser.DownloadText->width(), browser.width() - 150);
    // Link texts under the pointer keep to their own panel.
    b.log.views[0]->OnStatusTextChange("http://example.org/link");
    EXPECT_EQ(browser.DownloadText->text(), "Downloading \"report.pdf\": 25 % of 2.0 MB");
    engine.OnDownloadChange({ first, 2 * 1024 * 1024, 2 * 1024 * 1024, BrowserDownload::State::Finished, {} });
    EXPECT_EQ(browser.DownloadText->text(), "Downloaded \"" + first + "\" (2.0 MB)");
    // Its name is free again once it ends (the engine's file is there by then).
    writeFile(first, "the report");
    EXPECT_EQ(engine.OnDownloadRequested("report.pdf"), downloads + "/report (2).pdf");

    // A failure is shown to the user, once.
    QStringList errors;
    SetApplicationErrorHandler([&](const QString& message) { errors << message; });
    engine.OnDownloadChange({ second, 100, -1, BrowserDownload::State::Failed, "Network error" });
    engine.OnDownloadChange({ second, 100, -1, BrowserDownload::State::Failed, "Network error" });
    SetApplicationErrorHandler(nullptr);
    EXPECT_EQ(errors, QStringList { "Download of \"report (1).pdf\" failed: Network error" });
    EXPECT_EQ(browser.DownloadText->text(), errors.value(0));
    EXPECT_EQ(bytesOf(downloads + "/notes.txt"), "kept");

    // The engine cancels what still runs as the window goes at the shell's end: no message.
    const QString running = engine.OnDownloadRequested("late.zip");
    b.log.atEngineEnd = [&](BrowserEngine& ending) {
        if (ending.OnDownloadChange)
            ending.OnDownloadChange({ running, 0, -1, BrowserDownload::State::Failed, "The download was cancelled." });
    };
    SetApplicationErrorHandler([&](const QString& message) { errors << message; });
    b.form.reset();
    SetApplicationErrorHandler(nullptr);
    EXPECT_EQ(errors.size(), 1);
}

TEST(WebBrowserWindow, TheSearchPageIsASetting)
{
    Browser b;
    WriteTextLines(b.folder() + "web_settings.txt", { "SearchPage=https://search.example/?q=" });
    TFormWB& form = b.make();
    EXPECT_EQ(form.SearchPage(), "https://search.example/?q=");
}

TEST(WebBrowserWindow, AnEngineThatCannotStartIsReportedAndMakesNoPage)
{
    Browser b;
    b.engineProblem = "The web browser does not run as root.";
    TFormWB& form = b.make();
    form.show();
    QStringList errors;
    SetApplicationErrorHandler([&](const QString& message) { errors << message; });
    b.type("http://example.org");
    QTest::mouseClick(form.RxSpeedButton5, Qt::LeftButton);
    SetApplicationErrorHandler(nullptr);
    EXPECT_EQ(errors, (QStringList { *b.engineProblem, *b.engineProblem }));
    EXPECT_EQ(form.PageCount(), 0);

    // Once it starts, the counter has not moved.
    b.engineProblem.reset();
    form.RxSpeedButton5Click();
    EXPECT_EQ(b.tabs(), QStringList { "Obj1:Page1" });
}

TEST(WebBrowserWindow, AHistoryThatCannotBeWrittenKeepsTheWindowOpen)
{
    Browser b;
    TFormWB& form = b.make();
    b.type("http://example.org");
    QDir(b.folder()).mkdir("web_history.txt"); // a folder in the file's place
    QStringList errors;
    SetApplicationErrorHandler([&](const QString& message) { errors << message; });
    form.show();
    EXPECT_FALSE(form.close());
    SetApplicationErrorHandler(nullptr);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("Cannot create file \"" + b.folder() + "web_history.txt\""))
        << errors[0].toStdString();
    EXPECT_TRUE(form.isVisible());
}
