#pragma once

#include <mutex>

class ID3D11Device;

// The one Direct3D 11 device of the process on which frames are composed, and the lock of its immediate context.
// The render device registers itself while it is initialised; whatever else works on that device's context (the
// frame ring, decoders and encoders) takes the same lock around its work. The registry holds no reference.

void U7D3D11SetComposeDevice(ID3D11Device* device);
ID3D11Device* U7D3D11GetComposeDevice();
/// True only with a device registered; a null device clears it too.
void U7D3D11SetComposeDeviceVideoSupport(bool supported);
bool U7D3D11ComposeDeviceSupportsVideo();

/// Recursive, so that a holder may call into the render device.
std::recursive_mutex& U7D3D11ComposeContextMutex();
/// The lock and unlock functions handed to a video device context built on the compose device.
void U7D3D11ComposeContextLock(void* unused);
void U7D3D11ComposeContextUnlock(void* unused);
