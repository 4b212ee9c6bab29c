/*
 * Loads the browser engine from a module at run time: the sandbox check, the load and the lookup
 * of the entry function follow in that order, and a failure in any of them throws Error with the
 * reason.
 */
#include "shell/accessories/browser_loader.h"

#include "common/errors.h"
#include "platform/browser_sandbox.h"

#include <QLibrary>

std::unique_ptr<BrowserEngine> LoadBrowserEngine(const QString& moduleFolder, const BrowserEngineOptions& options)
{
    // Comes before the load, so none of the module's code runs when a problem is found.
    if (const std::optional<QString> problem = platform::browserSandboxProblem(platform::currentSandboxFacts()))
        throw Error(*problem);
    // The module stays loaded to the end of the run: its code is behind every page.
    QLibrary module(moduleFolder + QLatin1String(BrowserModuleName));
    module.setLoadHints(QLibrary::PreventUnloadHint);
    if (!module.load())
        throw Error(QStringLiteral("Cannot load the web browser's engine \"%1\". %2")
                        .arg(module.fileName(), module.errorString()));
    const auto entry = reinterpret_cast<BrowserEngineEntry>(module.resolve(HV_BROWSER_ENGINE_ENTRY));
    if (!entry)
        throw Error(QStringLiteral("\"%1\" is no web browser engine: %2")
                        .arg(module.fileName(), module.errorString()));
    // The caller owns the engine the entry function returns.
    return std::unique_ptr<BrowserEngine>(entry(options));
}
