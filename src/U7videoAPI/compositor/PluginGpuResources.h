#pragma once

class IU7RenderDevice;

/// Makes every plug-in registry destroy the textures it holds on a device and forget the programs of that device's
/// catalog. A video output calls it on the device's thread, before it destroys the device.
void ReleasePluginGpuResources(IU7RenderDevice& device);
