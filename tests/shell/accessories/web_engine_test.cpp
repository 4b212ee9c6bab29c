// The web browser on the real engine module of the program folder, with local pages only; and
// the main window's menu entries that open the browser and the computer information.
#include "common/atomic_file.h"
#include "common/errors.h"
#include "fake_browser.h"
#include "shell/model/accessories/web_addresses.h"
#include "shell/ui/accessories/browser_loader.h"
#include "shell/ui/accessories/comp_inf.h"
#include "shell/ui/accessories/web_browser.h"
#include "shell/ui/main_window.h"
#include "shell_fixture.h"
#include "test_support.h"
#include "toolkit/nonvisual.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

bool engineInProcess()
{
    return bytesOf(QStringLiteral("/proc/self/maps")).contains("libQt6WebEngineCore");
}

// Runs the event loop until the condition holds or 30 s passed. In short turns of the loop: with
// QTest::qWaitFor's one long turn the engine's pages load several times slower.
bool waitFor(const std::function<bool()>& condition)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < 30000)
        QTest::qWait(20);
    return condition();
}

void writePage(const QString& fileName, const QString& title, const QString& body)
{
    WriteTextLines(
        fileName,
        { QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>").arg(title),
          QStringLiteral("<body>%1</body></html>").arg(body) });
}

// The client windows of the display, bottom to top, as the window manager stacks them.
QList<quint64> stackingOrder()
{
    QProcess xprop;
    xprop.start("xprop", { "-root", "_NET_CLIENT_LIST_STACKING" });
    xprop.waitForFinished(5000);
    QList<quint64> windows;
    static const QRegularExpression id("0x[0-9a-f]+");
    for (auto match = id.globalMatch(QString::fromLatin1(xprop.readAllStandardOutput())); match.hasNext();)
        windows << match.next().captured().toULongLong(nullptr, 16);
    return windows;
}

// A web server on 127.0.0.1 for the engine's tests: each path answers with a fixed response.
class LocalServer {
public:
    struct Response {
        QByteArray type, body, disposition;
    };
    LocalServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(*socket); });
            }
        });
    }
    QString url(const char* path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    void serve(const QByteArray& path, Response response) { m_responses.insert(path, std::move(response)); }

private:
    void answer(QTcpSocket& socket)
    {
        QByteArray& request = m_requests[&socket];
        request += socket.readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        const QByteArray path = request.split(' ').value(1);
        m_requests.remove(&socket);
        const auto found = m_responses.constFind(path);
        QByteArray reply;
        if (found == m_responses.cend()) {
            reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        } else {
            reply = "HTTP/1.1 200 OK\r\nContent-Type: " + found->type
                    + "\r\nContent-Length: " + QByteArray::number(found->body.size()) + "\r\nConnection: close\r\n";
            if (!found->disposition.isEmpty())
                reply += "Content-Disposition: " + found->disposition + "\r\n";
            reply += "\r\n" + found->body;
        }
        socket.write(reply);
        socket.disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QByteArray, Response> m_responses;
    QHash<QTcpSocket*, QByteArray> m_requests;
};

QByteArray page(const char* title, const QByteArray& body)
{
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + QByteArray(title) + "</title></head><body>"
           + body + "</body></html>";
}

} // namespace

TEST(WebEngineBrowser, LoadsOnlyAtTheFirstPageAndReportsProgressTitleAndAddress)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    QDir(folder).mkpath("Help");
    writePage(folder + "Help/index.html", "Test Home", "<a id=\"next\" href=\"../next.html\">next</a>");
    writePage(folder + "next.html", "Next Page", "the next page");

    WebBrowserPort port;
    port.loadEngine = [&] {
        return LoadBrowserEngine(QStringLiteral(HV_PROGRAM_FOLDER "/"),
                                 BrowserEngineOptions { TFormWB::StorageFolder(folder) });
    };
    TFormWB form(folder, folder, port);
    form.FormCreate();
    form.show();
    EXPECT_FALSE(engineInProcess());

    QList<int> gauge;
    QObject::connect(form.LMDProgressFill1, &QProgressBar::valueChanged, [&](int value) { gauge << value; });
    form.RxSpeedButton5Click();
    EXPECT_TRUE(engineInProcess());
    const QString home = QUrl::fromLocalFile(folder + "Help/index.html").toString();
    ASSERT_TRUE(waitFor([&] {
        return form.windowTitle() == "Halvorn3D: WebBrowser - Test Home" && form.ComboBox1->currentText() == home;
    })) << form.windowTitle().toStdString()
        << " / " << form.ComboBox1->currentText().toStdString();
    ASSERT_TRUE(waitFor([&] { return form.LMDProgressFill1->value() == 100; }));
    // The engine's progress reaches the gauge, which ends full. How many steps come between is
    // the engine's affair: a local page may load in one.
    ASSERT_FALSE(gauge.isEmpty()) << "the gauge never moved";
    EXPECT_TRUE(std::all_of(gauge.begin(), gauge.end(), [](int value) { return value >= 0 && value <= 100; }));
    EXPECT_EQ(gauge.last(), 100);

    // An address typed without a scheme shows why it cannot be opened, not an empty page.
    BrowserView* view = form.CurrentBrowser();
    ASSERT_NE(view, nullptr);
    bool completed = false;
    view->OnDocumentComplete = [&completed, formComplete = view->OnDocumentComplete](const QString& address) {
        formComplete(address);
        completed = true;
    };
    form.ComboBox1->setEditText("www.example.org");
    QTest::keyClick(form.ComboBox1, Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return form.windowTitle() == "Halvorn3D: WebBrowser - www.example.org"; }))
        << form.windowTitle().toStdString();
    EXPECT_EQ(form.PageControl1->tabText(0), "example.org");
    // Its completion leaves the address as typed in the box (the engine's own is the whole page).
    ASSERT_TRUE(waitFor([&] { return completed; })) << "the page never completed";
    EXPECT_EQ(form.ComboBox1->currentText(), "www.example.org");

    // A local file by its path, then back to the page before.
    form.ComboBox1->setEditText(folder + "next.html");
    QTest::keyClick(form.ComboBox1, Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return form.windowTitle() == "Halvorn3D: WebBrowser - Next Page"; }))
        << form.windowTitle().toStdString();
    EXPECT_TRUE(
        waitFor([&] { return form.ComboBox1->currentText() == QUrl::fromLocalFile(folder + "next.html").toString(); }));
    form.RxSpeedButton1Click();
    form.RxSpeedButton1Click();
    EXPECT_TRUE(waitFor([&] { return form.windowTitle() == "Halvorn3D: WebBrowser - Test Home"; }))
        << form.windowTitle().toStdString();
    form.RxSpeedButton7Click();
    EXPECT_EQ(form.PageCount(), 0);
}

TEST(WebEngineBrowser, NewWindowsOpenAsPagesAndDownloadsGoToTheDownloadFolderWithoutOverwriting)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    QDir(folder).mkpath("Help");
    writePage(folder + "Help/index.html", "Test Home", "home");
    const QString downloads = folder + "Downloads";
    QDir(folder).mkpath("Downloads");
    QFile kept(downloads + "/data.bin");
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write("the user's own file");
    kept.close();

    LocalServer server;
    // A link to a new window the page follows itself, then a script's window.open.
    server.serve("/",
                 { "text/html",
                   page("Opener", "<a id=\"out\" target=\"_blank\" href=\"/second\">out</a>"
                                  "<script>window.onload = () => document.getElementById('out').click();</script>") });
    server.serve("/second",
                 { "text/html", page("Second Page", "<script>window.onload = () => window.open('/third');</script>") });
    server.serve("/third", { "text/html", page("Third Page", "third") });
    QByteArray data(300 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = char(i * 7 + i / 256);
    server.serve("/data", { "application/octet-stream", data, "attachment; filename=\"data.bin\"" });

    WebBrowserPort port;
    port.loadEngine = [&] {
        return LoadBrowserEngine(QStringLiteral(HV_PROGRAM_FOLDER "/"),
                                 BrowserEngineOptions { TFormWB::StorageFolder(folder) });
    };
    port.downloadFolder = downloads;
    TFormWB form(folder, folder, port);
    form.FormCreate();
    form.show();
    QStringList errors;
    SetApplicationErrorHandler([&](const QString& message) { errors << message; });

    form.ComboBox1->setEditText(server.url("/"));
    QTest::keyClick(form.ComboBox1, Qt::Key_Return);
    // The title may come before the load completes, and the address with the completion.
    ASSERT_TRUE(waitFor([&] {
        return form.PageCount() == 3 && form.windowTitle() == "Halvorn3D: WebBrowser - Third Page"
               && form.ComboBox1->currentText() == server.url("/third");
    })) << form.PageCount()
        << " pages, " << form.windowTitle().toStdString() << ", " << form.ComboBox1->currentText().toStdString();
    EXPECT_EQ(form.PageControl1->currentIndex(), 2);
    form.PageControl1->setCurrentIndex(1);
    EXPECT_TRUE(waitFor([&] {
        return form.windowTitle() == "Halvorn3D: WebBrowser - Second Page"
               && form.ComboBox1->currentText() == server.url("/second");
    })) << form.windowTitle().toStdString()
        << ", " << form.ComboBox1->currentText().toStdString();
    EXPECT_EQ(form.PageControl1->tabText(1), PageCaption(server.url("/second")));

    // A download beside a file of the same name: saved under a name of its own, the old file kept.
    form.ComboBox1->setEditText(server.url("/data"));
    QTest::keyClick(form.ComboBox1, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return form.DownloadText->text().startsWith("Downloaded"); }))
        << form.DownloadText->text().toStdString() << " " << errors.join(" / ").toStdString();
    EXPECT_TRUE(form.DownloadText->isVisible());
    EXPECT_EQ(form.DownloadText->text(), "Downloaded \"" + downloads + "/data (1).bin\" (300.0 KB)");
    EXPECT_EQ(bytesOf(downloads + "/data (1).bin"), data);
    EXPECT_EQ(bytesOf(downloads + "/data.bin"), "the user's own file");
    SetApplicationErrorHandler(nullptr);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(" / ").toStdString();
}

TEST(AccessoryMenus, WebBrowserAndComputerInfoEntriesOpenTheirWindows)
{
    ShellFixture shell;
    FakeBrowserLog log;
    ComputerFacts facts;
    facts.colorDepth = 16;
    ShellWindowPorts ports;
    ports.browser.loadEngine = [&] { return std::make_unique<FakeBrowserEngine>(log); };
    ports.computerFacts = [&] { return facts; };
    const ShellWindows& made = shell.startWithWindows(std::move(ports), false);
    halvorn3d::TForm1& form = *shell.form;
    TFormWB& browser = *made.WebBrowser();
    TFormCI& info = *made.ComputerInfo();

    const auto captions = [](const TPopupMenu* menu) {
        QStringList texts;
        for (QAction* action : menu->actions())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return texts;
    };
    EXPECT_TRUE(captions(form.mainMenu).contains("Web Browser..."));
    EXPECT_EQ(captions(form.otherProcessesMenu),
              (QStringList { "Show Windows TaskBar", "Hide Windows TaskBar", "-", "Computer Info",
                             "Import Windows Desktop Icons to 3D", "Reset Desktop" }));

    form.mainMenu->FindItem("WebBrowser1")->OnClick();
    EXPECT_TRUE(browser.isVisible());
    EXPECT_EQ(browser.PageCount(), 0);
    form.otherProcessesMenu->FindItem("ComputerInfo1")->OnClick();
    EXPECT_TRUE(info.isVisible());
    EXPECT_EQ(info.ReportLines().value(0), "Color Depth : 16");
    EXPECT_EQ(info.ReportLines().last(), VendorAddress);
    // Shown again, the report is made afresh.
    info.RxSpeedButton3Click();
    facts.colorDepth = 24;
    form.otherProcessesMenu->FindItem("ComputerInfo1")->OnClick();
    EXPECT_EQ(info.ReportLines().value(0), "Color Depth : 24");
}

TEST(AccessoryMenus, HelpOpensInTheShellsOwnBrowserAndAnOpenerThatFailsIsReported)
{
    ShellFixture shell;
    FakeBrowserLog log;
    ShellWindowPorts ports;
    ports.browser.loadEngine = [&] { return std::make_unique<FakeBrowserEngine>(log); };
    const ShellWindows& made = shell.startWithWindows(std::move(ports), false);
    halvorn3d::TForm1& form = *shell.form;
    TFormWB& browser = *made.WebBrowser();

    // No HTML viewer of the desktop is needed for the help: the desktop's opener is not asked.
    shell.windows.setLaunchesFail(true);
    shell.windows.clearActions();
    form.mainMenu->FindItem("Halvorn3DHelp1")->OnClick();
    EXPECT_TRUE(browser.isVisible());
    ASSERT_EQ(browser.PageCount(), 1);
    EXPECT_EQ(log.calls,
              QStringList { "1 navigate " + QUrl::fromLocalFile(shell.folder() + "Help/index.html").toString() });
    EXPECT_TRUE(shell.windows.actions().isEmpty());

    // Without the shell's browser the desktop's opener is asked; whatever it fails to open, the
    // user is told what and why.
    ShellFixture bare;
    halvorn3d::TForm1& alone = bare.start(false);
    bare.windows.setLaunchesFail(true);
    QString shown;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!bare.errorDialog->isVisible())
            return;
        shown = bare.errorDialog->Memo1->toPlainText();
        bare.errorDialog->hide();
    });
    poll.start(20);
    alone.mainMenu->FindItem("Halvorn3DHelp1")->OnClick();
    poll.stop();
    EXPECT_EQ(shown, "Cannot open \"" + bare.folder() + "Help/index.html\". No opener is installed.");
}

TEST(AccessoryMenus, TheErrorDialogShowsAboveTheWindowWhoseErrorItReports)
{
    ShellFixture shell;
    halvorn3d::TForm1& form = shell.start(false);
    WebBrowserPort port;
    port.loadEngine = []() -> std::unique_ptr<BrowserEngine> { throw Error("The engine cannot start here."); };
    TFormWB browser(shell.folder(), shell.folder(), port);
    browser.SetOwnerWindow(&form);
    browser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));

    // While the dialog's own loop runs: once it is up, where it stands, then close it.
    qsizetype dialogAt = -1, browserAt = -1;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!shell.errorDialog->isVisible())
            return;
        // Where the window manager stacks it as it takes it on.
        QList<quint64> order;
        (void)QTest::qWaitFor(
            [&] { // a dialog never listed fails below
                order = stackingOrder();
                return order.contains(quint64(shell.errorDialog->winId()));
            },
            5000);
        dialogAt = order.indexOf(quint64(shell.errorDialog->winId()));
        browserAt = order.indexOf(quint64(browser.winId()));
        shell.errorDialog->hide();
    });
    poll.start(50);
    QTest::mouseClick(browser.RxSpeedButton5, Qt::LeftButton);
    poll.stop();
    EXPECT_EQ(shell.errorDialog->Memo1->toPlainText(), "The engine cannot start here.");
    ASSERT_GE(browserAt, 0);
    EXPECT_GT(dialogAt, browserAt) << "the error dialog is below the browser";
}
