// The first joystick's buttons, through the Linux joystick interface (/dev/input/js0). Without a
// joystick every button reads as up.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QSocketNotifier;

namespace platform {

class Joystick : public QObject {
    Q_OBJECT
public:
    // Opens the device (read-only, non-blocking); a missing or unreadable device gives a
    // joystick whose buttons are all up.
    explicit Joystick(const QString& device = QStringLiteral("/dev/input/js0"), QObject* parent = nullptr);
    // Reads events from an open file descriptor instead (tests feed a pipe); takes ownership.
    static std::unique_ptr<Joystick> fromDescriptor(int fd);
    ~Joystick() override;

    bool present() const { return m_fd >= 0; }
    // Whether button n (0 the first) is held.
    bool button(int n) const { return n >= 0 && n < 32 && (m_buttons >> n & 1u); }
    // Reads every pending event now (the notifier does this as events come).
    void readPending();

private:
    Joystick(int fd, QObject* parent);
    void watch();

    int m_fd = -1;
    quint32 m_buttons = 0;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace platform
