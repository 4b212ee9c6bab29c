// Live pictures of other programs' windows on X11: each watched window is redirected (Composite,
// automatic, so it still shows on screen as before), its off-screen pixmap named, and a Damage
// object reports when its content changes. A picture is copied only when asked for, through
// MIT-SHM where the server shares memory with us, else through a plain GetImage; the shell
// asks at most a few times a second and only for windows whose cubes it shows.
//
// Texture-from-pixmap is not used: the engine uploads QImages into its own texture arrays and
// keeps no GL state outside the renderer, and the pictures are small (a cube face, a preview),
// so a copy of a few hundred kilobytes per change costs less than binding GLX pixmaps into
// Qt's context would complicate.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QtGlobal>

#include <functional>
#include <memory>

namespace platform {

class X11WindowPictures {
public:
    // Opens a connection of its own to display (empty: $DISPLAY): the redirections, pixmaps and
    // damage reports belong to it, so they all end when it closes, however the shell ends.
    // available() is false when the display cannot be reached or lacks Composite 0.2 or Damage.
    explicit X11WindowPictures(const QByteArray& display);
    ~X11WindowPictures();
    X11WindowPictures(const X11WindowPictures&) = delete;
    X11WindowPictures& operator=(const X11WindowPictures&) = delete;

    // Whether windows can be watched at all, and whether copies go through shared memory.
    bool available() const;
    bool sharedMemory() const;
    size_t sharedMemoryBytes() const;

    // Redirects the window and watches its damage; false (and nothing kept) when the window is
    // gone or the server refuses. Watching a watched window again is one watch.
    bool watch(quint32 window);
    // Ends the watch: the damage object, the redirection and the named pixmap go.
    void unwatch(quint32 window);
    // The window's content now, scaled down in proportion into maxSize; null while the window is
    // not viewable (minimised, withdrawn), of a depth we cannot read, or not watched. The pending
    // damage is cleared first, so a change during the copy is reported again.
    QImage take(quint32 window, QSize maxSize);
    // How many windows are watched.
    int watchedCount() const;

    // Told once per window after a run of damage reports (and when a window is unmapped, so a
    // minimised window's look can follow), until its picture is taken. On the thread that made
    // this object, from its socket notifier.
    std::function<void(quint32 window)> changed;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform
