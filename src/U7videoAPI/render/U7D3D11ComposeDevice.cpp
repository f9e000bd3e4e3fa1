/*
 * Holds the process-wide compose device and its video flag in atomics, which can be read without
 * the context lock, and hands out the one mutex for that context. A device has to be registered
 * before its video support, which is otherwise recorded as false.
 */
#include "render/U7D3D11ComposeDevice.h"

#include <atomic>

namespace {

std::atomic<ID3D11Device*> s_device{nullptr};
std::atomic<bool> s_videoSupport{false};

} // namespace

void U7D3D11SetComposeDevice(ID3D11Device* device)
{
    s_device = device;
    if (!device)
        s_videoSupport = false;
}

ID3D11Device* U7D3D11GetComposeDevice()
{
    return s_device;
}

void U7D3D11SetComposeDeviceVideoSupport(bool supported)
{
    s_videoSupport = supported && s_device.load() != nullptr;
}

bool U7D3D11ComposeDeviceSupportsVideo()
{
    return s_device.load() != nullptr && s_videoSupport;
}

std::recursive_mutex& U7D3D11ComposeContextMutex()
{
    // Made at the first call, which C++ keeps to one thread, so it is ready even for static
    // initialisers.
    static std::recursive_mutex mutex;
    return mutex;
}

void U7D3D11ComposeContextLock(void*)
{
    U7D3D11ComposeContextMutex().lock();
}

void U7D3D11ComposeContextUnlock(void*)
{
    U7D3D11ComposeContextMutex().unlock();
}
