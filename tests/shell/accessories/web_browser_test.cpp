// The web browser window over a fake browser engine: its parts, the pages' names and captions,
// NavigateToAddress, the browser events from every page, the history file and an engine that
// cannot start.
#include "common/atomic_file.h"
#include "common/errors.h"
#include "fake_browser.h"
#include "shell/accessories/web_browser.h"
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

struct Browser {
    QTemporaryDir dir;
    FakeBrowserLog log;
    int engineLoads = 0;
    std::optional<QString> engineProblem;
    QStringList opened;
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
        port.openDocument = [this](const QString& target) { opened << target; };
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
    for (TSpeedButton* button : { form.RxSpeedButton1, form.RxSpeedButton2, form.RxSpeedButton3, form.RxSpeedButton4,
                                  form.RxSpeedButton5, form.RxSpeedButton7, form.RxSpeedButton8, form.RxSpeedButton6 }) {
        captions << button->Caption();
        EXPECT_EQ(button->size(), QSize(65, 41));
    }
    EXPECT_EQ(captions, (QStringList { "Go Back", "Go Forward", "Home", "Search", "New Page", "Close Page", "Load...", "Help" }));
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

    form.RxSpeedButton6Click();
    EXPECT_EQ(b.opened, QStringList { b.folder() + "Help/halvorn3dwebbrowser.htm" });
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
    EXPECT_EQ(b.log.calls, (QStringList { "1 navigate " + b.home(), "2 navigate " + b.home(), "3 navigate " + b.home() }));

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
    EXPECT_EQ(again.History(), (QStringList { "http://example.org", "www.abcdefghijklm.de", b.folder() + "page one.html" }));
    EXPECT_EQ(bytesOf(b.folder() + "web_history.txt"),
              ("http://example.org\r\nwww.abcdefghijklm.de\r\n" + b.folder() + "page one.html\r\n").toUtf8());
}

TEST(WebBrowserWindow, EventsOfEveryPageUpdateGaugeStatusCaptionAndAddress)
{
    Browser b;
    TFormWB& form = b.make();
    form.RxSpeedButton5Click();
    form.RxSpeedButton5Click();
    ASSERT_EQ(b.log.views.size(), 2u);
    FakeBrowser& front = *b.log.views[0];
    FakeBrowser& behind = *b.log.views[1];

    front.OnProgressChange(40);
    EXPECT_EQ(form.LMDProgressFill1->value(), 40);
    front.OnTitleChange("Front page");
    EXPECT_EQ(form.windowTitle(), "Halvorn3D: WebBrowser - Front page");
    // The page behind reports too.
    behind.OnProgressChange(100);
    behind.OnStatusTextChange("http://example.org/link");
    behind.OnTitleChange("Behind");
    behind.OnDocumentComplete("http://example.org/");
    EXPECT_EQ(form.LMDProgressFill1->value(), 100);
    EXPECT_EQ(form.StatusText->text(), "http://example.org/link");
    EXPECT_EQ(form.windowTitle(), "Halvorn3D: WebBrowser - Behind");
    EXPECT_EQ(form.ComboBox1->currentText(), "http://example.org/");
    EXPECT_EQ(form.PageControl1->currentIndex(), 0);

    // The navigation buttons act on the page in front; Search opens the setting's page.
    b.log.calls.clear();
    form.RxSpeedButton1Click();
    form.RxSpeedButton2Click();
    form.RxSpeedButton3Click();
    form.RxSpeedButton4Click();
    EXPECT_EQ(b.log.calls, (QStringList { "1 back", "1 forward", "1 navigate " + b.home(),
                                          QStringLiteral("1 navigate ") + DefaultSearchPage }));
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
    EXPECT_TRUE(errors[0].startsWith("Cannot create file \"" + b.folder() + "web_history.txt\"")) << errors[0].toStdString();
    EXPECT_TRUE(form.isVisible());
}
