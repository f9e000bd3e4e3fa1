#pragma once

#include "PlatformWindow.h"

#include <memory>

namespace platform {

/// An OpenGL context (3.3 compatibility where the driver has it) with the surface that it presents on.
/// Current on at most one thread at a time.
class GlContext {
public:
    /// Null when OpenGL is not to be had. Without a native window the context needs no display.
    static std::unique_ptr<GlContext> Create(WindowHandle window);
    ~GlContext();
    Q_DISABLE_COPY_MOVE(GlContext)

    /// Also fits the surface to the window's size. After a failure no context is current on this thread.
    bool MakeCurrent();
    void DoneCurrent();
    void SwapBuffers();

private:
    explicit GlContext(WindowHandle window);
    bool IsOnScreen() const;
    bool FitSurface();

    WindowHandle m_window;
    QSize m_surfaceSize;
    // EGL's handles, as what they are, to keep its header and those of X11 out of this one.
    void* m_display = nullptr;
    void* m_config = nullptr;
    void* m_context = nullptr;
    void* m_surface = nullptr;
};

/// Begins opening the display of the contexts that have no window on a thread of its own, which loads the graphics
/// driver, so that the first such context finds it open instead of waiting for it. Once in the process; the first
/// context without a window then takes what that opening gave.
void BeginOpeningOffScreenDisplay();

/// Looks up OpenGL's entry points for the whole process (they are the same for each of its contexts), with a context
/// current: once, unless `present` finds one that its caller needs still missing, when they are looked up again in the
/// current context. Whether `present` then holds.
bool LoadGlEntryPoints(bool (*present)());

} // namespace platform
