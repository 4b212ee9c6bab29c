/*
 * Keeps a bit mask of held buttons current from the kernel's joystick events. A notifier on the
 * descriptor calls readPending, which drains the queue into the mask that button() reads. Once the
 * device is gone, the mask stays empty.
 */
#include "platform/joystick.h"

#include <QSocketNotifier>
#include <fcntl.h>
#include <linux/joystick.h>
#include <unistd.h>

namespace platform {

Joystick::Joystick(const QString& device, QObject* parent) : QObject(parent)
{
    m_fd = ::open(device.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    watch();
}

Joystick::Joystick(int fd, QObject* parent) : QObject(parent), m_fd(fd)
{
    watch();
}

// The descriptor must already be non-blocking: readPending reads until nothing is left and would
// stall on a blocking one.
std::unique_ptr<Joystick> Joystick::fromDescriptor(int fd)
{
    return std::unique_ptr<Joystick>(new Joystick(fd, nullptr));
}

Joystick::~Joystick()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void Joystick::watch()
{
    if (m_fd < 0)
        return;
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { readPending(); });
}

void Joystick::readPending()
{
    if (m_fd < 0)
        return;
    js_event event {};
    for (;;) {
        const ssize_t n = ::read(m_fd, &event, sizeof event);
        if (n != ssize_t(sizeof event)) {
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
                // The joystick was unplugged: every button is up from now on.
                m_notifier->setEnabled(false);
                ::close(m_fd);
                // Keeps the destructor from closing the descriptor twice and makes later
                // readPending calls return early.
                m_fd = -1;
                m_buttons = 0;
            }
            return;
        }
        // The initial state arrives as events flagged JS_EVENT_INIT; they count the same.
        if ((event.type & ~JS_EVENT_INIT) == JS_EVENT_BUTTON && event.number < 32) {
            // Button 3 sets or clears bit 3, value 8.
            if (event.value)
                m_buttons |= 1u << event.number;
            else
                m_buttons &= ~(1u << event.number);
        }
    }
}

} // namespace platform
