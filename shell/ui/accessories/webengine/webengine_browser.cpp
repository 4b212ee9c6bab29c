// The browser control on Qt WebEngine, built as the module the web browser loads at its first
// page. Each view is a QWebEngineView on the engine's own profile, which keeps its site data in
// the user's folder. New windows asked for by a page and downloads go to the browser window.
#include "shell/ui/accessories/browser_engine.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <utility>

namespace {

class WebEngineView;

// A page whose requests for a new window go to the view's owner.
class WebEnginePage : public QWebEnginePage {
public:
    WebEnginePage(QWebEngineProfile* profile, WebEngineView& view, QObject* parent)
        : QWebEnginePage(profile, parent), m_owner(view)
    {}

protected:
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    WebEngineView& m_owner;
};

class WebEngineView : public BrowserView {
public:
    WebEngineView(QWebEngineProfile* profile, QWidget* parent) : m_view(new QWebEngineView(parent))
    {
        m_view->setPage(new WebEnginePage(profile, *this, m_view));
        QObject::connect(m_view, &QWebEngineView::loadProgress, m_view, [this](int percent) {
            if (OnProgressChange)
                OnProgressChange(percent);
        });
        QObject::connect(m_view->page(), &QWebEnginePage::linkHovered, m_view, [this](const QString& link) {
            if (OnStatusTextChange)
                OnStatusTextChange(link);
        });
        QObject::connect(m_view, &QWebEngineView::titleChanged, m_view, [this](const QString& title) {
            if (OnTitleChange)
                OnTitleChange(title);
        });
        // A failed load shows the engine's error page, which completes too.
        QObject::connect(m_view, &QWebEngineView::loadFinished, m_view, [this](bool) {
            const QUrl url = m_view->url();
            QString address = url.toString();
            // A page of our HTML has a "data:" address holding the whole page.
            if (url.scheme() == QLatin1String("data")) {
                if (!m_pendingAddress.isNull())
                    m_htmlAddresses.insert(url, std::exchange(m_pendingAddress, QString()));
                address = m_htmlAddresses.value(url, address);
            }
            if (OnDocumentComplete)
                OnDocumentComplete(address);
        });
    }
    ~WebEngineView() override { delete m_view; }

    QWidget* widget() const override { return m_view; }
    void navigate(const QUrl& url) override { m_view->load(url); }
    void showHtml(const QString& html, const QString& address) override
    {
        m_pendingAddress = address;
        m_view->setHtml(html);
    }
    void goBack() override { m_view->back(); }
    void goForward() override { m_view->forward(); }
    QWebEnginePage* page() const { return m_view->page(); }

private:
    QWebEngineView* m_view;
    QString m_pendingAddress;             // of the HTML being shown
    QHash<QUrl, QString> m_htmlAddresses; // the addresses of the HTML pages shown
};

QWebEnginePage* WebEnginePage::createWindow(WebWindowType)
{
    // Every view the window hands back was made by this engine.
    BrowserView* view = m_owner.OnNewWindow ? m_owner.OnNewWindow() : nullptr;
    return view ? static_cast<WebEngineView*>(view)->page() : nullptr;
}

class WebEngine : public BrowserEngine {
public:
    explicit WebEngine(const BrowserEngineOptions& options)
        : m_profile(new QWebEngineProfile(QStringLiteral("Halvorn3D")))
    {
        const QString storage = QDir::cleanPath(options.storageFolder);
        m_profile->setPersistentStoragePath(storage);
        m_profile->setCachePath(storage + QLatin1String("/Cache"));
        m_profile->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, true);
        // Local pages (the help) may link to one another and to the web.
        m_profile->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
        QObject::connect(m_profile, &QWebEngineProfile::downloadRequested, m_profile,
                         [this](QWebEngineDownloadRequest* download) { startDownload(download); });
    }
    // The profile goes after its pages: the window deletes its views before the engine.
    ~WebEngine() override
    {
        // Downloads still running are cancelled with the profile; nobody is told any more.
        OnDownloadChange = nullptr;
        delete m_profile;
    }

    std::unique_ptr<BrowserView> createView(QWidget* parent) override
    {
        return std::make_unique<WebEngineView>(m_profile, parent);
    }

private:
    // Saves the download where the window says, never over a file: the window names a file that
    // is not there. Without an answer it is refused.
    void startDownload(QWebEngineDownloadRequest* download)
    {
        const QString file = OnDownloadRequested ? OnDownloadRequested(download->suggestedFileName()) : QString();
        if (file.isEmpty()) {
            download->cancel();
            return;
        }
        const QFileInfo target(file);
        download->setDownloadDirectory(target.absolutePath());
        download->setDownloadFileName(target.fileName());
        const auto report = [this, download, file] {
            BrowserDownload state;
            state.file = file;
            state.received = download->receivedBytes();
            state.total = download->totalBytes() > 0 ? download->totalBytes() : -1;
            switch (download->state()) {
            case QWebEngineDownloadRequest::DownloadCompleted: state.state = BrowserDownload::State::Finished; break;
            case QWebEngineDownloadRequest::DownloadCancelled:
                state.state = BrowserDownload::State::Failed;
                state.reason = QStringLiteral("The download was cancelled.");
                break;
            case QWebEngineDownloadRequest::DownloadInterrupted:
                state.state = BrowserDownload::State::Failed;
                state.reason = download->interruptReasonString();
                break;
            default: break;
            }
            if (OnDownloadChange)
                OnDownloadChange(state);
        };
        QObject::connect(download, &QWebEngineDownloadRequest::receivedBytesChanged, m_profile, report);
        QObject::connect(download, &QWebEngineDownloadRequest::isFinishedChanged, m_profile, report);
        download->accept();
        report();
    }

    QWebEngineProfile* m_profile;
};

} // namespace

extern "C" Q_DECL_EXPORT BrowserEngine* hvCreateBrowserEngine(const BrowserEngineOptions& options)
{
    return new WebEngine(options);
}
