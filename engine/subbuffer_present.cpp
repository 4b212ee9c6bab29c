/*
 * Finds the GLX call that copies part of the back buffer to the window, and forwards rectangles to
 * it once found.
 */
#include "engine/subbuffer_present.h"

#include <QOpenGLContext>
#include <QtGui/qopenglcontext_platform.h>

// Xlib's headers define names (None, Bool, KeyPress) that clash with Qt's: included last, used
// only here.
#include <GL/glx.h>
#include <cstring>

namespace engine {

bool TGLSubBufferPresenter::initialize(QOpenGLContext* context)
{
    // Cleared first, so that a failed repeat call leaves available() false instead of keeping an
    // earlier pointer.
    m_copy = nullptr;
    if (!context || !context->nativeInterface<QNativeInterface::QGLXContext>())
        return false;
    Display* display = glXGetCurrentDisplay();
    if (!display || !glXGetCurrentDrawable())
        return false;
    const char* extensions = glXQueryExtensionsString(display, DefaultScreen(display));
    if (!extensions || !std::strstr(extensions, "GLX_MESA_copy_sub_buffer"))
        return false;
    // The extension string is checked before this lookup because GLX may return a non-null address
    // even for a function that is not supported.
    m_copy = reinterpret_cast<decltype(m_copy)>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCopySubBufferMESA")));
    return m_copy != nullptr;
}

void TGLSubBufferPresenter::copy(int x, int y, int width, int height) const
{
    if (!m_copy || width <= 0 || height <= 0)
        return;
    m_copy(glXGetCurrentDisplay(), glXGetCurrentDrawable(), x, y, width, height);
}

} // namespace engine
