#include "engine/cadencer.h"

#include "engine/scene.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimerEvent>
#include <algorithm>
#include <cmath>

namespace engine {

namespace {
double refreshInterval()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double rate = screen ? screen->refreshRate() : 0.0;
    return rate > 1.0 ? 1.0 / rate : 1.0 / 60.0;
}
} // namespace

TGLCadencer::TGLCadencer(QObject* parent) : QObject(parent), m_interval(std::clamp(refreshInterval(), 1.0 / 240, 1.0))
{}

TGLCadencer::~TGLCadencer()
{
    for (TGLCadencedObject* object : m_objects)
        object->m_cadencer = nullptr;
}

TGLCadencedObject::~TGLCadencedObject()
{
    SetCadencer(nullptr);
}

void TGLCadencedObject::SetCadencer(TGLCadencer* cadencer)
{
    if (cadencer == m_cadencer)
        return;
    if (m_cadencer)
        std::erase(m_cadencer->m_objects, this);
    m_cadencer = cadencer;
    if (cadencer)
        cadencer->m_objects.push_back(this);
}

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
    m_timer.stop();
    schedule();
}

void TGLCadencer::SetFrameInterval(double seconds)
{
    m_interval = std::clamp(std::isfinite(seconds) ? seconds : 1.0 / 60, 1.0 / 240, 1.0);
    m_timer.stop();
    schedule();
}

void TGLCadencer::schedule()
{
    if (!m_enabled || m_mode == cmManual) {
        m_timer.stop();
        return;
    }
    if (!m_timer.isActive())
        m_timer.start(std::max(1, int(std::lround(m_interval * 1000))),
                      m_mode == cmASAP ? Qt::PreciseTimer : Qt::CoarseTimer, this);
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
    // By index: an object may leave (or be freed) during the step.
    for (size_t i = 0; i < m_objects.size(); ++i)
        m_objects[i]->DoProgress(deltaTime);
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

void TGLCadencer::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer.timerId())
        return QObject::timerEvent(event);
    if (m_enabled)
        stepFromEventLoop();
}

} // namespace engine
