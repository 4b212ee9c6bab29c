// Presenting part of a frame: copies rectangles of the current context's back buffer to its
// window and leaves the back buffer as it was, so that the next frame can redraw only what
// changed. Available on GLX servers and drivers with GLX_MESA_copy_sub_buffer (Mesa's software
// and most DRI drivers); elsewhere frames are swapped whole.
#pragma once

class QOpenGLContext;

namespace engine {

class TGLSubBufferPresenter {
public:
    // Looks for the copy in the given context, which must be current on its window. False when
    // it is not a GLX context or the extension is missing; copy() must not be used then.
    bool initialize(QOpenGLContext* context);
    bool available() const { return m_copy != nullptr; }
    // Copies the rectangle (GL window coordinates: rows from the bottom) of the back buffer of
    // the current context's drawable to the screen.
    void copy(int x, int y, int width, int height) const;

private:
    void (*m_copy)(void* display, unsigned long drawable, int x, int y, int width, int height) = nullptr;
};

} // namespace engine
