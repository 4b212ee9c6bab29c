#pragma once
// Loads the browser engine module at the first page of the web browser.
#include "shell/ui/accessories/browser_engine.h"

#include <QString>
#include <memory>

// The module's file name, beside the shell's executable.
inline constexpr const char* BrowserModuleName = "libhv_webengine.so";

// Makes the browser engine of the module in the folder (ending in "/"), once the system lets the
// engine's sandbox run (platform/browser_sandbox.h); first makes Qt's global OpenGL share
// context, which the engine draws through. Raises Error saying why it cannot: the sandbox, no
// OpenGL, a missing or broken module (named with the loader's reason).
std::unique_ptr<BrowserEngine> LoadBrowserEngine(const QString& moduleFolder, const BrowserEngineOptions& options);
