#include "shell/ui/accessories/browser_loader.h"

#include "common/errors.h"
#include "platform/browser_sandbox.h"

#include <QGuiApplication>
#include <QLibrary>
#include <QOpenGLContext>

// QtGui's own setter of the global share context, which Qt::AA_ShareOpenGLContexts makes while
// the application is made; exported by QtGui, declared only in its private headers.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace {

// The engine composes its pages through Qt's global OpenGL share context and fails without it.
// Asked for at start-up (Qt::AA_ShareOpenGLContexts) it would cost every run an OpenGL context,
// some 3 MB that most runs never use; made here, it exists before the engine's library loads.
void provideGlobalShareContext()
{
    if (QOpenGLContext::globalShareContext())
        return;
    auto* context = new QOpenGLContext(qGuiApp);
    if (!context->create()) {
        delete context;
        throw Error(QStringLiteral("The web browser's engine needs OpenGL, and no OpenGL context can be made."));
    }
    qt_gl_set_global_share_context(context);
}

} // namespace

std::unique_ptr<BrowserEngine> LoadBrowserEngine(const QString& moduleFolder, const BrowserEngineOptions& options)
{
    if (const std::optional<QString> problem = platform::browserSandboxProblem(platform::currentSandboxFacts()))
        throw Error(*problem);
    provideGlobalShareContext();
    // The module stays loaded to the end of the run: its code is behind every page.
    QLibrary module(moduleFolder + QLatin1String(BrowserModuleName));
    module.setLoadHints(QLibrary::PreventUnloadHint);
    if (!module.load())
        throw Error(QStringLiteral("Cannot load the web browser's engine \"%1\". %2")
                        .arg(module.fileName(), module.errorString()));
    const auto entry = reinterpret_cast<BrowserEngineEntry>(module.resolve(HV_BROWSER_ENGINE_ENTRY));
    if (!entry)
        throw Error(QStringLiteral("\"%1\" is no web browser engine: %2").arg(module.fileName(), module.errorString()));
    return std::unique_ptr<BrowserEngine>(entry(options));
}
