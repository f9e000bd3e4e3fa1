#pragma once

#include "render/U7GpuHandle.h"

#include <QString>

#include <functional>
#include <map>
#include <mutex>
#include <vector>

class IU7RenderDevice;
class QImage;

/// The textures of plug-ins per render device. A device is only ever called from within a call that names it,
/// which keeps every texture on its device's thread. A failed load is remembered like a successful one.
class TextureCache {
public:
    using Textures = std::vector<U7GpuHandle>; ///< an empty handle stands for a picture that did not load

    Textures Get(IU7RenderDevice& device, const QString& name, const std::function<Textures()>& load);
    /// Destroys everything held on that device.
    void Release(IU7RenderDevice& device);
    /// Callable from any thread: the textures are destroyed by their device's next Get or Release.
    void Retire();

private:
    struct OnDevice {
        std::map<QString, Textures> live;
        Textures retired;

        void RetireLive();
        void DestroyRetired(IU7RenderDevice& device);
    };

    std::mutex m_mutex;
    std::map<const IU7RenderDevice*, OnDevice> m_devices;
};

/// A clamped RGBA texture of the picture, top row first; the empty handle for a null picture.
U7GpuHandle CreateImageTexture(IU7RenderDevice& device, const QImage& image);
