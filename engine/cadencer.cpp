#include "engine/cadencer.h"

#include "engine/scene.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimerEvent>

namespace engine {

namespace {
const QEvent::Type StepEvent = QEvent::Type(QEvent::registerEventType());
}

TGLCadencer::TGLCadencer(QObject* parent) : QObject(parent) {}

void TGLCadencer::SetEnabled(bool on)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    if (on)
        m_clock.start();
    schedule();
}

void TGLCadencer::SetMode(TGLCadencerMode mode)
{
    m_mode = mode;
    schedule();
}

void TGLCadencer::schedule()
{
    const bool idle = m_enabled && m_mode == cmApplicationIdle;
    if (idle && !m_idleTimer)
        m_idleTimer = startTimer(0); // a zero timer fires when the event queue is empty
    else if (!idle && m_idleTimer) {
        killTimer(m_idleTimer);
        m_idleTimer = 0;
    }
    if (m_enabled && m_mode == cmASAP && !m_eventPosted) {
        m_eventPosted = true;
        QCoreApplication::postEvent(this, new QEvent(StepEvent));
    }
}

void TGLCadencer::Progress()
{
    const double delta = m_clock.isValid() ? m_clock.nsecsElapsed() * 1e-9 : 0.0;
    m_clock.start();
    Progress(delta);
}

void TGLCadencer::Progress(double deltaTime)
{
    // A handler that processes events could start another step inside this one.
    if (m_stepping)
        return;
    m_stepping = true;
    // Cleared however the step ends: an error in a handler must not stop every later step.
    struct EndStep {
        bool& stepping;
        ~EndStep() { stepping = false; }
    } endStep { m_stepping };
    m_currentTime += deltaTime;
    if (m_scene)
        m_scene->Progress(deltaTime);
    if (OnProgress)
        OnProgress(deltaTime, m_currentTime);
}

void TGLCadencer::stepFromEventLoop()
{
    try {
        Progress();
        m_errorReported = false;
    } catch (...) {
        // Once per run of failing steps: a handler that fails every frame must not flood the user.
        if (!m_errorReported && OnProgressError) {
            m_errorReported = true;
            OnProgressError(std::current_exception());
        }
    }
}

void TGLCadencer::customEvent(QEvent* event)
{
    if (event->type() != StepEvent)
        return;
    m_eventPosted = false;
    if (!m_enabled || m_mode != cmASAP)
        return;
    stepFromEventLoop();
    schedule();
}

void TGLCadencer::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_idleTimer && m_enabled)
        stepFromEventLoop();
}

} // namespace engine
