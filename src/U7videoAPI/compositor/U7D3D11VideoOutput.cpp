#include "compositor/U7D3D11VideoOutput.h"

#include "compositor/text/TextPicture.h"
#include "render/IU7RenderDevice.h"
#include "render/U7RenderDeviceFactory.h"

bool U7D3D11VideoOutput::Initialize(const platform::WindowHandle& window)
{
    Uninitialize();
    auto device = U7RenderDeviceFactory::CreateD3D11Device(window);
    if (!device) {
        qWarning("U7D3D11VideoOutput: D3D11 init failed");
        return false;
    }
    AttachRenderDevice(std::move(device), window);
    // Its text is painted on the processor: by the frames' work, without the scene's lock.
    TextPicture::PaintLayersWhileFramesGather();
    qInfo("U7D3D11VideoOutput: D3D11 compose backend active");
    return true;
}
