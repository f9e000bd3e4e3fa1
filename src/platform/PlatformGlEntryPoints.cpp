#include "PlatformGlContext.h"

#include <GL/glew.h>

#include <mutex>

namespace platform {

bool LoadGlEntryPoints(bool (*present)())
{
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    if (present())
        return true;
    glewExperimental = GL_TRUE;
    // GLEW misses GLX under EGL only after it has loaded all of OpenGL.
    if (const GLenum error = glewInit(); error != GLEW_OK && error != GLEW_ERROR_NO_GLX_DISPLAY)
        qWarning("glewInit() error: %u %s", error, reinterpret_cast<const char*>(glewGetErrorString(error)));
    return present();
}

} // namespace platform
