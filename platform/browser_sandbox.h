#pragma once
// Whether the web engine can run sandboxed here. Its engine does not fall back: started where its
// sandbox cannot run (as root, or without user namespaces), it ends the whole process, so the
// shell asks before it starts one. The sandbox is switched off only by the environment
// (QTWEBENGINE_DISABLE_SANDBOX=1, or "--no-sandbox" in QTWEBENGINE_CHROMIUM_FLAGS), as a test
// machine running as root does; never by the shell itself.
#include <QProcessEnvironment>
#include <QString>
#include <optional>

namespace platform {

struct SandboxFacts {
    bool root = false;                  // the effective user is root
    bool userNamespaces = true;         // a process may make a new user namespace
    bool disabledByEnvironment = false; // the environment switched the sandbox off
};

// Why the web engine cannot start here, as a sentence for the user, or nothing when it can.
std::optional<QString> browserSandboxProblem(const SandboxFacts& facts);

// Whether the environment switches the web engine's sandbox off.
bool sandboxDisabledBy(const QProcessEnvironment& environment);

// The facts of this process: its user, a trial user namespace made in a child process, and its
// environment.
SandboxFacts currentSandboxFacts();

} // namespace platform
