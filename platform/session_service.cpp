/*
 * Asks logind over the system bus what power actions are possible and requests them. The two calls
 * differ in how they wait: availability() blocks on short questions and folds the answers into one
 * struct, while request() sends an asynchronous call and leaves a self-deleting watcher to report
 * an error. Both fetch the shared system bus connection afresh, so the service object holds
 * nothing but its timeout. The fake at the end records requests instead of sending them.
 */
#include "platform/session_service.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>

#include <limits>

namespace platform {

namespace {

const QString loginService = QStringLiteral("org.freedesktop.login1");
const QString loginPath = QStringLiteral("/org/freedesktop/login1");
const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");

QDBusMessage managerCall(const QString& method)
{
    return QDBusMessage::createMethodCall(loginService, loginPath, managerInterface, method);
}

// logind answers "yes", "no", "challenge" (allowed after authentication) or "na".
bool allowed(const QString& answer)
{
    // Any other answer, "na" or an unfamiliar word included, counts as not allowed.
    return answer == QLatin1String("yes") || answer == QLatin1String("challenge");
}

} // namespace

QString describe(PowerAction action)
{
    return action == PowerAction::Reboot ? QStringLiteral("Restart") : QStringLiteral("Power off");
}

LogindSessionService::LogindSessionService(int timeoutMs) : m_timeoutMs(timeoutMs) {}

PowerAvailability LogindSessionService::availability()
{
    PowerAvailability result;
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        result.problem = bus.lastError().isValid() ? bus.lastError().message()
                                                   : QStringLiteral("there is no system bus");
        return result;
    }
    // Leaves can untouched on failure, so an unanswered action stays false. The first error is
    // kept as the problem. The timeout applies to each call, so two silent questions can block for
    // 2 x 2000 ms at the default.
    const auto ask = [&](const char* method, bool& can) {
        const QDBusReply<QString> reply = bus.call(managerCall(QLatin1String(method)), QDBus::Block, m_timeoutMs);
        if (!reply.isValid()) {
            if (result.problem.isEmpty())
                result.problem = reply.error().message();
            return false;
        }
        can = allowed(reply.value());
        return true;
    };
    // One answer is enough to know the service is there.
    const bool rebootAnswered = ask("CanReboot", result.reboot);
    const bool powerOffAnswered = ask("CanPowerOff", result.powerOff);
    // If CanReboot fails but CanPowerOff answers, the service is reachable and the error recorded
    // for the first question is dropped.
    result.reachable = rebootAnswered || powerOffAnswered;
    if (result.reachable)
        result.problem.clear();
    return result;
}

void LogindSessionService::request(PowerAction action, std::function<void(const QString& reason)> refused)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        if (refused)
            refused(QStringLiteral("there is no system bus"));
        return;
    }
    QDBusMessage call = managerCall(action == PowerAction::Reboot ? QStringLiteral("Reboot")
                                                                  : QStringLiteral("PowerOff"));
    // interactive: the system may ask the user for a password (polkit) instead of refusing.
    call << true;
    // Not blocking: the authentication dialog may take the user a while, and the shell keeps
    // drawing meanwhile. The call may wait as long as the user takes.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, std::numeric_limits<int>::max()));
    // The lambda owns refused, which keeps the callback alive after request() has returned. A
    // successful reply calls nothing. deleteLater is used because the watcher is still emitting
    // its own signal here.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [refused = std::move(refused)](QDBusPendingCallWatcher* finished) {
                         const QDBusPendingReply<> reply = *finished;
                         if (reply.isError() && refused)
                             refused(reply.error().message());
                         finished->deleteLater();
                     });
}

void FakeSessionService::request(PowerAction action, std::function<void(const QString& reason)> refused)
{
    // Recorded before the refusal, so a callback that inspects requested already finds this
    // action.
    requested << action;
    if (!refusal.isEmpty() && refused)
        refused(refusal);
}

} // namespace platform
