#pragma once
// The browser control behind the web browser's pages, as the window drives it. The control is
// Qt WebEngine, built as a module of its own (hv_webengine) that the window loads when it makes
// its first page: linking the engine into the shell would cost every start most of a second and
// some 85 MB of memory. Tests put a control of their own in its place.
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class QWidget;

// One page's browser control. Its events come from the page whether it is in front or not.
class BrowserView {
public:
    virtual ~BrowserView() = default;
    // The control's widget, a child of the parent it was made with; the view deletes it.
    virtual QWidget* widget() const = 0;
    // Opens the address; what the engine cannot open it shows as its own error page.
    virtual void navigate(const QUrl& url) = 0;
    // Shows the page of this HTML text in place of the current one; its completion (also when
    // the page's history comes back to it) names the given address, not the engine's own.
    virtual void showHtml(const QString& html, const QString& address) = 0;
    // Back and forward in this page's history; nothing at either end.
    virtual void goBack() = 0;
    virtual void goForward() = 0;

    // Loading progress, 0 to 100.
    std::function<void(int percent)> OnProgressChange;
    // The text of the link under the pointer (empty when none).
    std::function<void(const QString& text)> OnStatusTextChange;
    // The document's title.
    std::function<void(const QString& title)> OnTitleChange;
    // A document finished loading, with its address.
    std::function<void(const QString& address)> OnDocumentComplete;
    // A link or a script of the page asks for a new window ("target=_blank", window.open): the
    // view that is to show it, made by the same engine, or null to refuse. The engine then loads
    // the page into that view.
    std::function<BrowserView*()> OnNewWindow;
};

// One download as it goes on.
struct BrowserDownload {
    enum class State { Running, Finished, Failed };
    QString file;        // the file it is saved to, in full
    qint64 received = 0; // bytes
    qint64 total = -1;   // bytes; -1 while unknown
    State state = State::Running;
    QString reason; // why it failed
};

// Makes browser controls. It outlives every view it made.
class BrowserEngine {
public:
    virtual ~BrowserEngine() = default;
    virtual std::unique_ptr<BrowserView> createView(QWidget* parent) = 0;

    // A page starts a download: asked with the file name the site suggests, the answer is the
    // full path of a file to save it to (its folder existing), or empty to refuse it.
    std::function<QString(const QString& suggestedName)> OnDownloadRequested;
    // A download accepted through OnDownloadRequested progressed, finished or failed.
    std::function<void(const BrowserDownload& download)> OnDownloadChange;
};

// What the engine is told when it is made.
struct BrowserEngineOptions {
    // Where it keeps cookies and other site data; the cache is the folder "Cache" in it.
    QString storageFolder;
};

// The module's one entry point, looked up by this name.
#define HV_BROWSER_ENGINE_ENTRY "hvCreateBrowserEngine"
using BrowserEngineEntry = BrowserEngine* (*)(const BrowserEngineOptions& options);
