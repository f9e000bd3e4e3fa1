#include "PlatformGlContext.h"

#define EGL_NO_X11
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <QOpenGLContext>

#include <array>
#include <future>
#include <mutex>

namespace platform {
namespace {

EGLDisplay Opened(EGLDisplay display)
{
    return display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr) ? display : EGL_NO_DISPLAY;
}

EGLDisplay InitializeDisplay(bool onScreen)
{
    const EGLenum kind = onScreen ? EGL_PLATFORM_X11_KHR : EGL_PLATFORM_SURFACELESS_MESA;
    if (EGLDisplay display = Opened(eglGetPlatformDisplay(kind, EGL_DEFAULT_DISPLAY, nullptr)))
        return display;
    return Opened(eglGetDisplay(EGL_DEFAULT_DISPLAY));
}

/// The off-screen display while it is being opened ahead of its first context. A future of `std::async` waits for
/// its thread when it is destroyed, so that thread never outlives the process's statics.
struct EarlyDisplay {
    std::mutex mutex;
    std::future<EGLDisplay> opening;
};

EarlyDisplay& Early()
{
    static EarlyDisplay early;
    return early;
}

/// Displays are shared by all contexts of the process and are never terminated.
EGLDisplay OpenDisplay(bool onScreen)
{
    if (!onScreen) {
        EarlyDisplay& early = Early();
        const std::scoped_lock lock(early.mutex);
        // Whatever it gave, failure too, is what opening it here would give.
        if (early.opening.valid())
            return early.opening.get();
    }
    // Initialising a display that is initialised already only answers that it is.
    return InitializeDisplay(onScreen);
}

EGLConfig ChooseConfig(EGLDisplay display, bool onScreen)
{
    // clang-format off
    const EGLint wanted[] = {
        EGL_SURFACE_TYPE, onScreen ? EGL_WINDOW_BIT : EGL_PBUFFER_BIT,
        EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8,
        EGL_NONE};
    // clang-format on
    std::array<EGLConfig, 256> configs{};
    EGLint count = 0;
    eglChooseConfig(display, wanted, configs.data(), configs.size(), &count);

    // Deeper formats are listed first, and an ordinary window cannot show them.
    for (EGLint i = 0; i < count; ++i) {
        EGLint redBits = 0;
        if (eglGetConfigAttrib(display, configs[i], EGL_RED_SIZE, &redBits) && redBits == 8)
            return configs[i];
    }
    return nullptr;
}

EGLContext CreateContext(EGLDisplay display, EGLConfig config)
{
    // clang-format off
    const EGLint version33[] = {
        EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
        EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
        EGL_NONE};
    // clang-format on
    if (EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, version33))
        return context;
    return eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
}

void ReleaseCurrentContext()
{
    if (EGLDisplay display = eglGetCurrentDisplay())
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

/// A thread has one current OpenGL context, whichever interface made it current, so none of ours can be made current
/// over one of Qt's. Qt leaves its own current after use (it converts video frames into pictures with one), and makes
/// it current again each time it draws with it.
void ReleaseQtContext()
{
    if (QOpenGLContext* context = QOpenGLContext::currentContext())
        context->doneCurrent();
}

} // namespace

void BeginOpeningOffScreenDisplay()
{
    static std::once_flag once;
    std::call_once(once, [] {
        EarlyDisplay& early = Early();
        const std::scoped_lock lock(early.mutex);
        early.opening = std::async(std::launch::async, [] { return InitializeDisplay(false); });
    });
}

GlContext::GlContext(WindowHandle window) : m_window(std::move(window)) {}

std::unique_ptr<GlContext> GlContext::Create(WindowHandle window)
{
    std::unique_ptr<GlContext> context(new GlContext(std::move(window)));
    context->m_display = OpenDisplay(context->IsOnScreen());
    if (!context->m_display || !eglBindAPI(EGL_OPENGL_API))
        return nullptr;
    context->m_config = ChooseConfig(context->m_display, context->IsOnScreen());
    if (!context->m_config)
        return nullptr;
    context->m_context = CreateContext(context->m_display, context->m_config);
    return context->m_context ? std::move(context) : nullptr;
}

GlContext::~GlContext()
{
    DoneCurrent();
    if (m_surface)
        eglDestroySurface(m_display, m_surface);
    if (m_context)
        eglDestroyContext(m_display, m_context);
}

bool GlContext::IsOnScreen() const
{
    return m_window && m_window->Id() != 0;
}

bool GlContext::MakeCurrent()
{
    // The choice of API belongs to the thread.
    eglBindAPI(EGL_OPENGL_API);
    const bool isCurrent = eglGetCurrentContext() == m_context;
    if (!isCurrent)
        ReleaseQtContext();
    if ((isCurrent || eglMakeCurrent(m_display, m_surface, m_surface, m_context) || !m_surface) && FitSurface())
        return true;
    // What the caller draws or deletes next must not reach some other context.
    ReleaseCurrentContext();
    return false;
}

// A surface follows its window only at the next swap, which would show a paused frame at the old size: make a new one.
bool GlContext::FitSurface()
{
    const QSize size = (m_window ? m_window->Size() : QSize()).expandedTo({1, 1});
    if (m_surface && size == m_surfaceSize)
        return true;

    if (m_surface) {
        DoneCurrent();
        eglDestroySurface(m_display, m_surface);
    }
    const EGLint pbufferSize[] = {EGL_WIDTH, size.width(), EGL_HEIGHT, size.height(), EGL_NONE};
    m_surface = IsOnScreen() ? eglCreateWindowSurface(m_display, m_config, m_window->Id(), nullptr)
                             : eglCreatePbufferSurface(m_display, m_config, pbufferSize);
    m_surfaceSize = size;
    if (!m_surface || !eglMakeCurrent(m_display, m_surface, m_surface, m_context))
        return false;
    // Playback keeps its own clock.
    eglSwapInterval(m_display, 0);
    return true;
}

void GlContext::DoneCurrent()
{
    if (m_context && eglGetCurrentContext() == m_context)
        ReleaseCurrentContext();
}

void GlContext::SwapBuffers()
{
    if (IsOnScreen())
        eglSwapBuffers(m_display, m_surface);
}

} // namespace platform
