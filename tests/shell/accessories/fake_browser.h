#pragma once
// A browser engine for the web browser's tests: each view records what it was told, and a test
// raises the browser's events itself.
#include "shell/ui/accessories/browser_engine.h"

#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <vector>

struct FakeBrowserLog {
    QStringList calls;                     // "<view> navigate <url>", "<view> html <title>", ...
    std::vector<class FakeBrowser*> views; // the live views, in the order made
    int made = 0;
    class FakeBrowserEngine* engine = nullptr;       // the engine made last
    std::function<void(BrowserEngine&)> atEngineEnd; // what the engine does as it goes
};

class FakeBrowser : public BrowserView {
public:
    FakeBrowser(QWidget* parent, FakeBrowserLog& log) : m_widget(new QWidget(parent)), m_log(log), m_number(++log.made)
    {
        log.views.push_back(this);
    }
    ~FakeBrowser() override
    {
        std::erase(m_log.views, this);
        delete m_widget;
    }
    QWidget* widget() const override { return m_widget; }
    void navigate(const QUrl& url) override { record(QStringLiteral("navigate ") + url.toString()); }
    void showHtml(const QString& html, const QString&) override
    {
        const qsizetype start = html.indexOf(QLatin1String("<title>")) + 7;
        record(QStringLiteral("html ") + html.mid(start, html.indexOf(QLatin1String("</title>")) - start));
    }
    void goBack() override { record(QStringLiteral("back")); }
    void goForward() override { record(QStringLiteral("forward")); }
    int number() const { return m_number; }

private:
    void record(const QString& call) { m_log.calls << QStringLiteral("%1 %2").arg(m_number).arg(call); }
    QWidget* m_widget;
    FakeBrowserLog& m_log;
    int m_number;
};

class FakeBrowserEngine : public BrowserEngine {
public:
    explicit FakeBrowserEngine(FakeBrowserLog& log) : m_log(log) { log.engine = this; }
    ~FakeBrowserEngine() override
    {
        if (m_log.atEngineEnd)
            m_log.atEngineEnd(*this);
        if (m_log.engine == this)
            m_log.engine = nullptr;
    }
    std::unique_ptr<BrowserView> createView(QWidget* parent) override
    {
        return std::make_unique<FakeBrowser>(parent, m_log);
    }

private:
    FakeBrowserLog& m_log;
};
