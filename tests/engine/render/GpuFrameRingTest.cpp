/*
 * Follows rendered D3D11 frames on their way to an exporter, first through a bare ring and then
 * through RenderImageBuffer, which makes its ring on the registered compose device. Frames are
 * one-colour textures whose red value works as a sequence number, so one texel read back tells
 * which frame arrived. A frame is captured, consumed together with a slot number, read, and its
 * slot released, and that release is what lets a blocked capture go on. To show that a call
 * blocks, it runs on a second thread and its future must still be pending after 50 ms.
 */
#include "render/RenderImageBuffer.h"
#include "render/U7D3D11ComposeDevice.h"
#include "render/U7D3D11GpuFrameRing.h"

#include <gmock/gmock.h>

#include <future>

using namespace std::chrono_literals;

namespace {

/// A device of its own, registered as the compose device while the test runs.
class GpuFrames : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                                    &device, nullptr, &context),
                  S_OK);
        U7D3D11SetComposeDevice(device.Get());
    }
    void TearDown() override { U7D3D11SetComposeDevice(nullptr); }

    /// A 2 x 1 texture of one colour.
    ComPtr<ID3D11Texture2D> Frame(std::uint8_t red)
    {
        const std::uint8_t pixels[] = {red, 0, 0, 255, red, 0, 0, 255};
        const D3D11_TEXTURE2D_DESC desc{
            2, 1, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 0, 0};
        // The row pitch is 8 bytes: two texels of four bytes.
        const D3D11_SUBRESOURCE_DATA data{pixels, 8, 0};
        ComPtr<ID3D11Texture2D> texture;
        EXPECT_EQ(device->CreateTexture2D(&desc, &data, &texture), S_OK);
        return texture;
    }

    // The CPU cannot map a default-usage texture, so its content goes through a staging copy.
    // CopyResource needs equal size and format, so the pointer must be a 2 x 1 RGBA8 texture of
    // this fixture's device. Map waits until the GPU has finished the copy.
    int RedOf(void* texture)
    {
        const D3D11_TEXTURE2D_DESC desc{
            2, 1, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM, {1, 0}, D3D11_USAGE_STAGING, 0, D3D11_CPU_ACCESS_READ, 0};
        ComPtr<ID3D11Texture2D> staging;
        EXPECT_EQ(device->CreateTexture2D(&desc, nullptr, &staging), S_OK);
        context->CopyResource(staging.Get(), static_cast<ID3D11Texture2D*>(texture));
        D3D11_MAPPED_SUBRESOURCE mapped{};
        EXPECT_EQ(context->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped), S_OK);
        const int red = static_cast<const std::uint8_t*>(mapped.pData)[0];
        context->Unmap(staging.Get(), 0);
        return red;
    }

    ComPtr<ID3D11Device> device;
    ComPtr<ID3D11DeviceContext> context;
};

TEST_F(GpuFrames, RingRefusesWhatItCannotHold)
{
    U7D3D11GpuFrameRing ring;
    EXPECT_FALSE(ring.Initialize(device.Get(), 2, 1, 0));
    EXPECT_FALSE(ring.Initialize(nullptr, 2, 1, 4));
    EXPECT_FALSE(ring.Initialize(device.Get(), 0, 1, 4));
    EXPECT_FALSE(ring.IsInitialized());
    EXPECT_FALSE(ring.Capture(Frame(1).Get()));
}

TEST_F(GpuFrames, RingHandsOnFramesInOrderAndHoldsTheDrawingSideWhenFull)
{
    U7D3D11GpuFrameRing ring;
    ASSERT_TRUE(ring.Initialize(device.Get(), 2, 1, 4));
    for (std::uint8_t red = 10; red < 50; red += 10)
        ASSERT_TRUE(ring.Capture(Frame(red).Get()));
    // Red 10, 20, 30 and 40 occupy the four slots, so this capture has to wait for a release.
    auto fifth = std::async(std::launch::async, [&] { return ring.Capture(Frame(50).Get()); });
    EXPECT_EQ(fifth.wait_for(50ms), std::future_status::timeout);

    void* texture = nullptr;
    int slot = -1;
    ASSERT_TRUE(ring.Consume(&texture, &slot));
    EXPECT_EQ(RedOf(texture), 10);
    // Consuming alone frees nothing, and neither does a number outside the ring's slots: the fifth
    // capture stays blocked until the slot really handed out is released.
    ring.ReleaseSlot(99);
    EXPECT_EQ(fifth.wait_for(50ms), std::future_status::timeout);
    ring.ReleaseSlot(slot);
    EXPECT_TRUE(fifth.get());
    for (const int red : {20, 30, 40, 50}) {
        ASSERT_TRUE(ring.Consume(&texture, &slot));
        EXPECT_EQ(RedOf(texture), red);
        ring.ReleaseSlot(slot);
    }

    // Shutting down releases a waiting consumer.
    auto waiting = std::async(std::launch::async, [&] { return ring.Consume(nullptr, nullptr); });
    EXPECT_EQ(waiting.wait_for(50ms), std::future_status::timeout);
    ring.Uninitialize();
    EXPECT_FALSE(waiting.get());
    EXPECT_FALSE(ring.Capture(Frame(1).Get()));
}

TEST_F(GpuFrames, AFrameThatCannotBeCapturedEndsTheWaitOfTheExport)
{
    RenderImageBuffer buffer;
    buffer.SetGpuExport(true);
    EXPECT_FALSE(buffer.HasGpuRing()) << "no size yet";
    void* texture = nullptr;
    int slot = -1;
    EXPECT_FALSE(buffer.ConsumeGpuFrame(&texture, &slot));

    buffer.Init(2, 1);
    // Init drops the ring but keeps the export setting, so the setting has to be made again, now
    // that a size is known, to get a ring.
    buffer.SetGpuExport(true);
    ASSERT_TRUE(buffer.HasGpuRing());
    auto consumer = std::async(std::launch::async, [&] { return buffer.ConsumeGpuFrame(&texture, &slot); });
    // The failed capture must still wake the consumer, which gets false instead of waiting for a
    // frame that will not come.
    EXPECT_FALSE(buffer.CaptureGpuFrame(nullptr));
    const bool woke = consumer.wait_for(30s) == std::future_status::ready;
    // Shutting the ring down lets the test end, and report, if the consumer was left waiting.
    if (!woke)
        buffer.Init(2, 1);
    // Asserted only after the ring is shut down, because the destructor of a std::async future
    // blocks until its task ends.
    ASSERT_TRUE(woke);
    EXPECT_FALSE(consumer.get());

    // The frames after it still arrive; a new film drops the ring.
    ASSERT_TRUE(buffer.CaptureGpuFrame(Frame(70).Get()));
    ASSERT_TRUE(buffer.ConsumeGpuFrame(&texture, &slot));
    EXPECT_EQ(RedOf(texture), 70);
    buffer.ReleaseGpuSlot(slot);
    buffer.Init(2, 1);
    EXPECT_FALSE(buffer.HasGpuRing());
    EXPECT_TRUE(buffer.IsGpuExport());
}

TEST_F(GpuFrames, WithoutAComposeDeviceTexturesQueueAsTheyAre)
{
    U7D3D11SetComposeDevice(nullptr);
    RenderImageBuffer buffer;
    buffer.Init(2, 1);
    buffer.SetGpuExport(true);
    EXPECT_FALSE(buffer.HasGpuRing());
    int first = 0;
    int second = 0;
    // The addresses of two ints are enough here, since the queue hands back the very pointers it
    // was given, oldest first, and then answers false.
    buffer.PushGpuTexture(U7Time(), &first);
    buffer.PushGpuTexture(U7Time(), &second);
    void* texture = nullptr;
    ASSERT_TRUE(buffer.PopGpuTexture(&texture));
    EXPECT_EQ(texture, &first);
    ASSERT_TRUE(buffer.PopGpuTexture(&texture));
    EXPECT_EQ(texture, &second);
    EXPECT_FALSE(buffer.PopGpuTexture(&texture));
}

} // namespace
