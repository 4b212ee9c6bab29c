// Display modes: the screen sizes the display offers, switching to one for full-screen mode and
// back. The shell holds a DisplayModes& (X11DisplayModes for real, FakeDisplayModes in tests);
// the full-screen viewer calls setMode when it is switched on and restoreOriginal when it is
// switched off.
#pragma once

#include <QList>
#include <QSize>
#include <QString>

#include <optional>

namespace platform {

struct DisplayMode {
    QSize size;
    double refreshRate = 0; // Hz; 0 when the display does not say (virtual screens)
    bool operator==(const DisplayMode&) const = default;
};

class DisplayModes {
public:
    virtual ~DisplayModes() = default;

    // The modes of the main output, as the display lists them (largest first on most).
    virtual QList<DisplayMode> modes() = 0;
    // The size the main output shows now.
    virtual QSize currentSize() = 0;
    // Switches the main output to width x height. depthBits is accepted for the settings file's
    // sake and ignored: an X screen's colour depth is fixed when the server starts. Throws
    // std::runtime_error ("<Class>::setMode(): ...") when the display has no such mode or refuses it.
    // The first change remembers the mode to go back to, also for a shell that dies from a signal.
    virtual void setMode(QSize size, int depthBits = 0) = 0;
    // Goes back to the mode before the first setMode; nothing when nothing was changed.
    virtual void restoreOriginal() = 0;
    // Whether setMode changed the display and restoreOriginal has not yet undone it.
    virtual bool changed() const = 0;
};

// In memory, for unit tests: a list of modes, the current one, and a count of the switches.
class FakeDisplayModes : public DisplayModes {
public:
    // A display offering modes, showing current.
    explicit FakeDisplayModes(QList<DisplayMode> modes = { { { 1280, 1024 }, 60 },
                                                           { { 1024, 768 }, 60 },
                                                           { { 800, 600 }, 60 } },
                              QSize current = { 1280, 1024 })
        : m_modes(std::move(modes)), m_current(current)
    {}

    QList<DisplayMode> modes() override { return m_modes; }
    QSize currentSize() override { return m_current; }
    void setMode(QSize size, int depthBits = 0) override;
    void restoreOriginal() override;
    bool changed() const override { return m_original.has_value(); }
    // How often the mode changed (setMode and restoreOriginal).
    int switches() const { return m_switches; }

private:
    QList<DisplayMode> m_modes;
    QSize m_current;
    std::optional<QSize> m_original;
    int m_switches = 0;
};

} // namespace platform
