// The browser control on Qt WebEngine, built as the module the web browser loads at its first
// page. Each view is a QWebEngineView on the engine's own profile, which keeps its site data in
// the user's folder.
#include "shell/accessories/browser_engine.h"

#include <QDir>
#include <QHash>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <utility>

namespace {

class WebEngineView : public BrowserView {
public:
    WebEngineView(QWebEngineProfile* profile, QWidget* parent) : m_view(new QWebEngineView(parent))
    {
        m_view->setPage(new QWebEnginePage(profile, m_view));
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

private:
    QWebEngineView* m_view;
    QString m_pendingAddress;             // of the HTML being shown
    QHash<QUrl, QString> m_htmlAddresses; // the addresses of the HTML pages shown
};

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
    }
    // The profile goes after its pages: the window deletes its views before the engine.
    ~WebEngine() override { delete m_profile; }

    std::unique_ptr<BrowserView> createView(QWidget* parent) override
    {
        return std::make_unique<WebEngineView>(m_profile, parent);
    }

private:
    QWebEngineProfile* m_profile;
};

} // namespace

extern "C" Q_DECL_EXPORT BrowserEngine* hvCreateBrowserEngine(const BrowserEngineOptions& options)
{
    return new WebEngine(options);
}
