#pragma once

#include "PlatformWindow.h"
#include "render/U7GpuTypes.h"

#include <memory>

class IU7RenderDevice;
class U7OpenglContext;

/// Chooses the GPU backend and creates render devices. Holds only the program's own choice; callable from any thread.
class U7RenderDeviceFactory {
public:
    /// Where U7_RENDER_BACKEND is set: OpenGL when it is "opengl", "OpenGL" or "OPENGL", otherwise Direct3D 11.
    /// Where it is not: the program's choice (`ChooseBackend`), Direct3D 11 unless told.
    static U7RenderBackend ResolvePreferredBackend();
    /// The backend of this process where U7_RENDER_BACKEND does not name one; the processes it starts are left to
    /// their own choice. Before the engine starts.
    static void ChooseBackend(U7RenderBackend backend);
    static const char* BackendName(U7RenderBackend backend);

    /// Null, with a warning, where Direct3D 11 cannot start.
    static std::unique_ptr<IU7RenderDevice> CreateD3D11Device(const platform::WindowHandle& window);
    /// Does not touch the GPU and does not fail. The context must outlive the device.
    static std::unique_ptr<IU7RenderDevice> CreateOpenGLDevice(U7OpenglContext& context);
    /// The backend asked for, or OpenGL when that is not available.
    static std::unique_ptr<IU7RenderDevice> Create(U7RenderBackend backend, U7OpenglContext& context,
                                                   const platform::WindowHandle& window);
};
