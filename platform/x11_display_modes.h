// Display modes on X11 through RandR 1.2: the main output (the primary one, else the first one
// connected) and its CRTC. The screen (root window) is resized with the mode, so programs that ask
// for the screen size see the new one.
#pragma once

#include "platform/display_modes.h"

#include <QByteArray>

#include <memory>

struct xcb_connection_t;

namespace platform {

class X11DisplayModes : public DisplayModes {
public:
    // On the running QGuiApplication's X connection. Throws std::runtime_error when the
    // application does not run on X11 or the display has no RandR 1.2.
    static std::unique_ptr<X11DisplayModes> fromApplication();
    // On a connection of its own to display (empty: $DISPLAY). Throws as fromApplication.
    static std::unique_ptr<X11DisplayModes> connect(const QByteArray& display = {});

    // Restores the original mode if it is still changed.
    ~X11DisplayModes() override;
    X11DisplayModes(const X11DisplayModes&) = delete;
    X11DisplayModes& operator=(const X11DisplayModes&) = delete;

    QList<DisplayMode> modes() override;
    QSize currentSize() override;
    void setMode(QSize size, int depthBits = 0) override;
    void restoreOriginal() override;
    bool changed() const override;

    // Offers a further mode on the main output (RandR CreateMode and AddOutputMode). For virtual
    // displays such as Xvfb, which offer only their start size; a real monitor may not show a mode
    // it did not announce. An existing mode of that size is reused. False when the server refuses.
    bool addMode(QSize size);

private:
    struct Private;
    X11DisplayModes(xcb_connection_t* connection, int screen, bool ownsConnection, QByteArray display);
    std::unique_ptr<Private> d;
};

} // namespace platform
