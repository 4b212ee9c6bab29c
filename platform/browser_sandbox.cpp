/*
 * Splits the question of whether the web engine can start into gathering facts and judging them.
 * currentSandboxFacts probes the user, the environment and the kernel; browserSandboxProblem only
 * reads the resulting struct, so its verdict can be had for any combination of facts.
 */
#include "platform/browser_sandbox.h"

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

std::optional<QString> browserSandboxProblem(const SandboxFacts& facts)
{
    // The order matters: a switched-off sandbox makes both later conditions irrelevant, so root
    // with it disabled gets no message.
    if (facts.disabledByEnvironment)
        return std::nullopt;
    if (facts.root)
        return QStringLiteral("The web browser does not run as root: its pages run in a sandbox, which "
                              "refuses the root user. Run Halvorn 3D as an ordinary user, or start it with "
                              "QTWEBENGINE_DISABLE_SANDBOX=1 to browse without the sandbox.");
    if (!facts.userNamespaces)
        return QStringLiteral("The web browser cannot start: its pages run in a sandbox, which needs user "
                              "namespaces, and this system does not allow them (see the sysctl "
                              "kernel.unprivileged_userns_clone). Start Halvorn 3D with "
                              "QTWEBENGINE_DISABLE_SANDBOX=1 to browse without the sandbox.");
    return std::nullopt;
}

bool sandboxDisabledBy(const QProcessEnvironment& environment)
{
    const QString disable = environment.value(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
    // Unset, empty and "0" leave the sandbox on; another value, even "false", switches it off.
    if (!disable.isEmpty() && disable != QLatin1String("0"))
        return true;
    return environment.value(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"))
        .split(u' ', Qt::SkipEmptyParts)
        .contains(QLatin1String("--no-sandbox"));
}

SandboxFacts currentSandboxFacts()
{
    SandboxFacts facts;
    facts.root = geteuid() == 0;
    facts.disabledByEnvironment = sandboxDisabledBy(QProcessEnvironment::systemEnvironment());
    // Tried in a child, as the engine tries it: the new namespace must not be this process's.
    const pid_t child = fork();
    // _exit skips the exit handlers and stdio buffers the child inherited from its parent.
    if (child == 0)
        _exit(unshare(CLONE_NEWUSER) == 0 ? 0 : 1);
    int status = 0;
    // A failed fork gives -1 and counts as no namespaces; waitpid also reaps the child.
    facts.userNamespaces = child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)
                           && WEXITSTATUS(status) == 0;
    return facts;
}

} // namespace platform
