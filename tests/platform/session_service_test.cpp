// The logind session service against a stand-in logind on a private bus daemon: which answers
// offer an action, the requests as logind receives them (interactive), a refusal passed on, and a
// bus without logind.
#include "platform/session_service.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>

namespace {

// org.freedesktop.login1.Manager as far as the shell uses it. Lives in a thread of its own: the
// service's questions block the test's thread until answered.
class StandInLogind : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    // What it answers and what it received; set and read from the test's thread.
    void answer(const QString& reboot, const QString& powerOff, const QString& refusal = {})
    {
        const std::lock_guard lock(m_mutex);
        m_canReboot = reboot;
        m_canPowerOff = powerOff;
        m_refusal = refusal;
    }
    QStringList received() const
    {
        const std::lock_guard lock(m_mutex);
        return m_received;
    }

public slots:
    QString CanReboot()
    {
        const std::lock_guard lock(m_mutex);
        return m_canReboot;
    }
    QString CanPowerOff()
    {
        const std::lock_guard lock(m_mutex);
        return m_canPowerOff;
    }
    void Reboot(bool interactive) { request(QStringLiteral("Reboot"), interactive); }
    void PowerOff(bool interactive) { request(QStringLiteral("PowerOff"), interactive); }

private:
    void request(const QString& what, bool interactive)
    {
        const std::lock_guard lock(m_mutex);
        m_received << what + (interactive ? QStringLiteral(" interactive") : QStringLiteral(" quiet"));
        if (!m_refusal.isEmpty())
            sendErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"), m_refusal);
    }

    mutable std::mutex m_mutex;
    QString m_canReboot = "yes";
    QString m_canPowerOff = "yes";
    QString m_refusal;
    QStringList m_received;
};

// A bus daemon of its own, set as this process's system bus before anything asks for one.
struct PrivateSystemBus {
    QProcess daemon;
    QString address;
    QThread thread;
    StandInLogind* logind = nullptr;

    PrivateSystemBus()
    {
        daemon.start("dbus-daemon",
                     { "--config-file=/usr/share/dbus-1/session.conf", "--nofork", "--print-address=1" });
        if (!daemon.waitForReadyRead(5000))
            return;
        address = QString::fromLatin1(daemon.readLine()).trimmed();
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address.toLatin1());
        thread.start();
        logind = new StandInLogind;
        logind->moveToThread(&thread);
        QDBusConnection bus = QDBusConnection::connectToBus(address, "stand-in-logind");
        bus.registerObject("/org/freedesktop/login1", logind, QDBusConnection::ExportAllSlots);
        bus.registerService("org.freedesktop.login1");
    }
    ~PrivateSystemBus()
    {
        QDBusConnection::disconnectFromBus("stand-in-logind");
        QMetaObject::invokeMethod(
            logind, [l = logind] { delete l; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
        daemon.kill();
        daemon.waitForFinished();
    }
};

} // namespace

// One bus for the suite: the process keeps the first system bus address it reads.
class LogindRequests : public testing::Test {
protected:
    static void SetUpTestSuite() { s_bus = std::make_unique<PrivateSystemBus>(); }
    static void TearDownTestSuite() { s_bus.reset(); }
    static inline std::unique_ptr<PrivateSystemBus> s_bus;
};

TEST_F(LogindRequests, OffersWhatLogindAllowsOrChallengesAndAsksInteractively)
{
    PrivateSystemBus& bus = *s_bus;
    ASSERT_FALSE(bus.address.isEmpty()) << "dbus-daemon did not start";
    const struct {
        const char* reboot;
        const char* powerOff;
        bool canReboot, canPowerOff;
    } cases[] = {
        { "yes", "no", true, false },
        { "challenge", "na", true, false },
        { "no", "challenge", false, true },
    };
    platform::LogindSessionService service;
    for (const auto& c : cases) {
        bus.logind->answer(c.reboot, c.powerOff);
        const platform::PowerAvailability answer = service.availability();
        EXPECT_TRUE(answer.reachable) << answer.problem.toStdString();
        EXPECT_EQ(answer.reboot, c.canReboot) << c.reboot;
        EXPECT_EQ(answer.powerOff, c.canPowerOff) << c.powerOff;
    }

    QStringList refused;
    service.request(platform::PowerAction::Reboot, [&](const QString& reason) { refused << reason; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return bus.logind->received().size() == 1; }, 3000));
    bus.logind->answer("yes", "yes", "Interactive authentication required.");
    service.request(platform::PowerAction::PowerOff, [&](const QString& reason) { refused << reason; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return refused.size() == 1; }, 3000));
    EXPECT_EQ(bus.logind->received(), (QStringList { "Reboot interactive", "PowerOff interactive" }));
    EXPECT_EQ(refused, QStringList { "Interactive authentication required." });
}

TEST_F(LogindRequests, WithoutLogindOnTheBusNothingIsOfferedAndTheBusSaysWhy)
{
    PrivateSystemBus& bus = *s_bus;
    ASSERT_FALSE(bus.address.isEmpty());
    QDBusConnection::connectToBus(bus.address, "stand-in-logind").unregisterService("org.freedesktop.login1");
    const platform::PowerAvailability answer = platform::LogindSessionService().availability();
    EXPECT_FALSE(answer.reachable);
    EXPECT_FALSE(answer.reboot || answer.powerOff);
    EXPECT_TRUE(answer.problem.contains("org.freedesktop.login1")) << answer.problem.toStdString();
    QDBusConnection::connectToBus(bus.address, "stand-in-logind").registerService("org.freedesktop.login1");
}

#include "session_service_test.moc"
