// The frame clock: steps the scene from Qt's event loop, advancing behaviours and effects, then
// the effect managers attached to it, then calling OnProgress with the seconds since the previous
// step.
#pragma once

#include "engine/scene.h"
#include "engine/types.h"

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <exception>
#include <functional>
#include <vector>

namespace engine {

class TGLScene;
class TGLCadencer;

// Something the cadencer advances besides the scene's behaviours and effects: the effect
// managers, whose particles belong to no one object.
class TGLCadencedObject {
public:
    TGLCadencedObject() = default;
    // Leaves its cadencer.
    virtual ~TGLCadencedObject();
    TGLCadencedObject(const TGLCadencedObject&) = delete;
    TGLCadencedObject& operator=(const TGLCadencedObject&) = delete;
    // Advances by deltaTime seconds; called by the cadencer after the scene's behaviours and
    // effects, before its OnProgress.
    virtual void DoProgress(double deltaTime) = 0;
    // The cadencer stepping this object (null: none; it then stands still).
    TGLCadencer* Cadencer() const { return m_cadencer; }
    void SetCadencer(TGLCadencer* cadencer);

private:
    friend class TGLCadencer;
    TGLCadencer* m_cadencer = nullptr;
};

class TGLCadencer : public QObject {
    Q_OBJECT
public:
    explicit TGLCadencer(QObject* parent = nullptr);
    // Its objects stand still from now on.
    ~TGLCadencer() override;

    TGLScene* Scene() const { return m_scene; }
    void SetScene(TGLScene* scene) { m_scene = scene; }

    // Stepping on or off (off at first). Switching on restarts the delta measurement, so the
    // first step after a pause does not carry the pause.
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool on);
    // Steps come at most once per frame interval (a display refresh), never faster: a step
    // moves the scene, and the view draws at most one frame per refresh anyway.
    // cmApplicationIdle: steps may slip behind other work of the event loop.
    // cmASAP: steps keep to the frame interval as closely as the timers allow.
    // cmManual: only Progress() steps.
    TGLCadencerMode Mode() const { return m_mode; }
    void SetMode(TGLCadencerMode mode);

    // Seconds between steps from the event loop; the primary screen's refresh interval at first
    // (1/60 s when unknown). Clamped to 1/240 s .. 1 s.
    double FrameInterval() const { return m_interval; }
    void SetFrameInterval(double seconds);

    // Seconds of stepped time since creation (the sum of all step deltas).
    double CurrentTime() const { return m_currentTime; }

    // (seconds since the previous step, CurrentTime after it)
    std::function<void(double deltaTime, double newTime)> OnProgress;

    // An error raised by a step that the event loop ran (a handler's): reported once for a run of
    // failing steps, then again only after a step succeeded. Steps go on either way. Without a
    // handler the error is dropped; it never reaches the event loop.
    std::function<void(std::exception_ptr error)> OnProgressError;

    // One step now, measuring the delta from the clock. Errors of the handlers pass to the caller.
    void Progress();
    // One step of exactly deltaTime seconds (tests and replays).
    void Progress(double deltaTime);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void schedule();
    void stepFromEventLoop();
    friend class TGLCadencedObject;
    std::vector<TGLCadencedObject*> m_objects;

    QPointer<TGLScene> m_scene;
    bool m_enabled = false;
    TGLCadencerMode m_mode = cmASAP;
    double m_currentTime = 0.0;
    QElapsedTimer m_clock;
    QBasicTimer m_timer;
    double m_interval;
    bool m_stepping = false;
    bool m_errorReported = false;
};

} // namespace engine
