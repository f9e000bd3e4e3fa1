#pragma once

#include "d3d11/ComPtr.h"
#include "d3d11/D3D11.h"

#include <QtGlobal>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

/// A bounded ring of RGBA textures on the compose device, between the thread that draws (it copies each composed
/// frame into a free slot) and the thread that encodes (it takes ready slots and gives them back once encoded).
/// Frames arrive in the order they were captured; a frame that could not be captured arrives as a failure, so the
/// encoding side never waits for a frame that will not come. Shutting the ring down releases every waiter.
class U7D3D11GpuFrameRing {
public:
    U7D3D11GpuFrameRing() = default;
    ~U7D3D11GpuFrameRing();
    Q_DISABLE_COPY_MOVE(U7D3D11GpuFrameRing)

    /// Makes `slotCount` textures of the size on `device`, which must outlive the ring. False leaves it shut down.
    bool Initialize(ID3D11Device* device, int width, int height, int slotCount);
    /// Copies the source into a free slot, waiting for one, and hands it on. False for no source or a ring that is
    /// or becomes shut down.
    bool Capture(ID3D11Texture2D* source);
    /// Hands on the failure of a frame in place of the frame.
    void ReportLostFrame();
    /// Takes the oldest frame, waiting for one; the slot stays with the caller until ReleaseSlot. False for a frame
    /// that was lost or a ring that is or becomes shut down. Either pointer may be null.
    bool Consume(void** texture, int* slotIndex);
    /// Gives a consumed slot back; an index that is not one of the slots is ignored.
    void ReleaseSlot(int slotIndex);
    bool IsInitialized() const;
    void Uninitialize();

private:
    static constexpr int kLostFrame = -1;

    /// Takes a free slot, waiting for one; -1 once the ring is shut down.
    int AcquireFreeSlot();
    void PublishSlot(int slotIndex);

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    ID3D11Device* m_device = nullptr;
    std::vector<ComPtr<ID3D11Texture2D>> m_slots;
    std::deque<int> m_free;
    std::deque<int> m_ready;
    int m_width = 0;
    int m_height = 0;
    bool m_initialized = false;
};
