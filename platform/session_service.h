// The system's power requests as the shell's shut-down dialog sees them: restarting and powering
// off the computer, asked of systemd-logind over the system bus. LogindSessionService is the real
// one, FakeSessionService the one for unit tests; the dialog only ever holds a SessionService&.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace platform {

enum class PowerAction { Reboot, PowerOff };

// What the system says of one power action before it is asked for.
struct PowerAvailability {
    // The service answered at all; false: no system bus, or logind not running on it.
    bool reachable = false;
    // The action may be asked for: allowed, or allowed once the user authenticates.
    bool reboot = false;
    bool powerOff = false;
    // Why the service could not be asked (the bus's own error), empty when it answered.
    QString problem;
};

class SessionService {
public:
    virtual ~SessionService() = default;

    // Asks the service which actions this user may request now. Blocks for at most a short
    // timeout; a service that does not answer is unreachable, never an error.
    virtual PowerAvailability availability() = 0;

    // Asks for the action, letting the system ask the user to authenticate. Returns at once; when
    // the system refuses (or cannot be reached), refused is called later with its reason.
    virtual void request(PowerAction action, std::function<void(const QString& reason)> refused) = 0;
};

// The action as the user reads it ("Restart", "Power off").
QString describe(PowerAction action);

// systemd-logind's Manager on the system bus (org.freedesktop.login1).
class LogindSessionService : public SessionService {
public:
    // timeoutMs bounds each question of availability(); the requests themselves wait for the
    // user's authentication as long as the system lets them.
    explicit LogindSessionService(int timeoutMs = 2000);
    PowerAvailability availability() override;
    void request(PowerAction action, std::function<void(const QString& reason)> refused) override;

private:
    int m_timeoutMs;
};

// A session service in memory: its answers are set by the test, its requests recorded.
class FakeSessionService : public SessionService {
public:
    PowerAvailability answer { true, true, true, {} };
    // When set, every request is refused with this reason (at once).
    QString refusal;
    QList<PowerAction> requested;

    PowerAvailability availability() override { return answer; }
    void request(PowerAction action, std::function<void(const QString& reason)> refused) override;
};

} // namespace platform
