/*
 * Picks a backend from the environment or from a process-wide choice, and turns a backend into a
 * render device. Creation is a chain that ends in OpenGL: Direct3D 11 is tried only when it is
 * asked for and there is a window, and a null device from that attempt falls through. The only
 * state is one atomic value, which creation does not read: the caller passes the backend in.
 */
#include "render/U7RenderDeviceFactory.h"

#include "render/U7D3D11Device.h"
#include "render/U7D3D11ShaderCatalog.h"
#include "render/U7GlDevice.h"

#include <QByteArray>

#include <atomic>

namespace {

std::atomic<U7RenderBackend> g_chosen{U7RenderBackend::D3D11};

} // namespace

U7RenderBackend U7RenderDeviceFactory::ResolvePreferredBackend()
{
    constexpr auto kVariable = "U7_RENDER_BACKEND";
    // A variable that is set decides alone, even when its text matches no spelling below: "Opengl"
    // gives D3D11 although ChooseBackend had stored OpenGL.
    if (!qEnvironmentVariableIsSet(kVariable))
        return g_chosen.load();
    const QByteArray value = qgetenv(kVariable);
    const bool openGl = value == "opengl" || value == "OpenGL" || value == "OPENGL";
    return openGl ? U7RenderBackend::OpenGL : U7RenderBackend::D3D11;
}

void U7RenderDeviceFactory::ChooseBackend(U7RenderBackend backend)
{
    g_chosen.store(backend);
}

const char* U7RenderDeviceFactory::BackendName(U7RenderBackend backend)
{
    switch (backend) {
    case U7RenderBackend::OpenGL: return "OpenGL";
    case U7RenderBackend::D3D11: return "D3D11";
    }
    // Reached by a value cast from outside the enumerators; Create logs the name before it turns
    // such a value down.
    return "Unknown";
}

std::unique_ptr<IU7RenderDevice> U7RenderDeviceFactory::CreateD3D11Device(const platform::WindowHandle& window)
{
    auto device = std::make_unique<U7D3D11Device>(std::make_unique<U7D3D11ShaderCatalog>());
    if (!device->Initialize(window)) {
        qWarning("U7RenderDeviceFactory: D3D11 device init failed");
        return nullptr;
    }
    return device;
}

std::unique_ptr<IU7RenderDevice> U7RenderDeviceFactory::CreateOpenGLDevice(U7OpenglContext& context)
{
    return std::make_unique<U7GlDevice>(context);
}

std::unique_ptr<IU7RenderDevice> U7RenderDeviceFactory::Create(U7RenderBackend backend, U7OpenglContext& context,
                                                               const platform::WindowHandle& window)
{
    qInfo("U7RenderDeviceFactory: preferred backend=%s", BackendName(backend));
    if (backend == U7RenderBackend::OpenGL) {
        qInfo("U7RenderDeviceFactory: using OpenGL backend");
    } else if (backend != U7RenderBackend::D3D11) {
        qWarning("U7RenderDeviceFactory: backend %d not available, using OpenGL", static_cast<int>(backend));
    } else if (auto device = window ? CreateD3D11Device(window) : nullptr) {
        qInfo("U7RenderDeviceFactory: using D3D11 backend");
        return device;
    } else {
        qWarning("U7RenderDeviceFactory: D3D11 unavailable, falling back to OpenGL");
    }
    // Three ways lead here: OpenGL was asked for, the backend is unknown, or there is no D3D11
    // device.
    return CreateOpenGLDevice(context);
}
