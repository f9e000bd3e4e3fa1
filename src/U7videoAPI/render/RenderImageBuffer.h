#pragma once

#include "foundation/U7Time.h"

#include <QRect>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

class U7TrackClip;
class U7D3D11GpuFrameRing;

/// Carries rendered frames from the play thread to the export driver. The driver and each request queued for it own
/// it together, so that a request still queued when the driver has stopped waiting finds it. Frames are RGBA.
/// Each has storage of its own, so the next frame can be drawn while the last one is being encoded.
///
/// The driver asks for one frame at a time and waits for the answer to each request before it makes the next. An
/// answer may bring the frame drawn at the request before instead of this one, or no frame: software GL then draws a
/// frame while the one before it is read back. A request that only hands over what was drawn ends a film.
class RenderImageBuffer {
public:
    enum class RowOrder { TopFirst, BottomFirst };

    /// A frame taken from the buffer. Null pixels report a frame that could not be rendered.
    struct Image {
        const std::uint8_t* rgba = nullptr;
        RowOrder rows = RowOrder::TopFirst;
        /// Where set, the frame is transparent black outside this rectangle (top row first, whatever the order of the
        /// rows), and its bytes there are not written.
        std::optional<QRect> within;
    };

    /// The frame to render next. The driver writes these before its queued request and the play thread reads them.
    U7Time time;
    std::vector<U7TrackClip*> clips;
    /// The ids of `clips`, read when they were gathered: a thread that held the scene since may have deleted one, and
    /// made another at its address.
    std::vector<QString> clipIds;
    /// Draws nothing: hands over the frame still held from the request before.
    bool handOverOnly = false;
    /// The frame starts transparent instead of black, so that it holds premultiplied colour over its coverage.
    bool transparent = false;
    /// Where not empty, the lowest picture is drawn only within this rectangle of the frame, top row first, over the
    /// transparent frame: what the clips above it blend with lies there, and the rest of it is laid in its samples.
    QRect lowestWithin;
    /// The clips were gathered where slow work under the scene's lock is meant (see `scene_waits::SlowWorkAllowed`),
    /// as the last gathering of a frame that edits kept unsettled is: what they left undone is done as they are drawn.
    bool slowWorkMeant = false;
    /// The scene's lock's `Turns` under the hold that gathered the clips, whose driver holds the scene only itself
    /// until the frame is drawn: a thread that held it between may have changed the clips so that they need work that
    /// was not done ahead.
    std::uint64_t sceneTurns = 0;

    /// Sets the frame size, discards whatever is queued and begins another film.
    void Init(int width, int height);
    /// Tells the films that Init begins apart, so that a frame held over from an abandoned one is never handed over.
    std::uint64_t Film() const;

    /// Answers with a copy of a frame, top row first. Null reports a frame that could not be rendered.
    void PushImageData(const void* rgba);
    /// Answers with a frame that `fill` writes into storage of the frame's size; false from `fill` reports a failure.
    /// With `within`, `fill` writes only that rectangle and the frame is transparent black elsewhere.
    void PushImageData(const std::function<bool(std::span<std::uint8_t> rgba)>& fill, RowOrder rows,
                       const std::optional<QRect>& within = std::nullopt);
    /// Answers without a frame.
    void PushNothing();
    /// Waits until an answer is queued; false when the time ran out.
    bool WaitForImageData(std::chrono::milliseconds timeout);
    /// Said by a driver that waits for no more answers (it has given up on a frame, or is going): a request still
    /// queued then draws nothing, as the clips that it names may be gone by the time it runs.
    void GiveUp() { m_givenUp = true; }
    bool GivenUp() const { return m_givenUp; }
    /// The oldest answer's frame, valid until the next PopImageData or Init. None when nothing is queued or the
    /// answer brought no frame.
    std::optional<Image> PopImageData();

    /// Frames travel as Direct3D 11 textures, for an encoder that takes them: with a size set and a compose device,
    /// through a ring of four copies on that device, otherwise as a queue of the composed textures themselves. Init
    /// drops the ring, and this must follow it again.
    void SetGpuExport(bool on);
    bool IsGpuExport() const;
    bool HasGpuRing() const;
    /// The queue of textures, which it does not own.
    void PushGpuTexture(const U7Time& time, void* texture);
    /// The oldest texture; false when none is queued.
    bool PopGpuTexture(void** texture);
    /// Copies a composed texture into a free slot of the ring, waiting for one. A frame that cannot be captured is
    /// handed on as lost, so that the consumer learns of it instead of waiting for it.
    bool CaptureGpuFrame(void* texture);
    /// Waits for the next captured frame and keeps its slot for the caller. False for a lost frame, and at once
    /// without a ring.
    bool ConsumeGpuFrame(void** texture, int* slot);
    void ReleaseGpuSlot(int slot);

private:
    using Frame = std::vector<std::uint8_t>;
    enum class Outcome { Frame, Failed, Nothing };
    struct Answer {
        Frame pixels;
        Outcome outcome;
        RowOrder rows;
        std::optional<QRect> within;
    };

    void Queue(Answer answer);

    mutable std::mutex m_mutex;
    std::condition_variable m_pushed;
    std::atomic<bool> m_givenUp = false;
    std::size_t m_frameBytes = 0;
    std::uint64_t m_film = 0;
    std::deque<Answer> m_queue;
    Frame m_popped;
    Frame m_spare;
    int m_width = 0;
    int m_height = 0;
    bool m_gpuExport = false;
    std::deque<std::pair<U7Time, void*>> m_textures;
    /// Shared with a caller that waits in it outside the lock; shut down before it is let go, which wakes that caller.
    std::shared_ptr<U7D3D11GpuFrameRing> m_ring;
};
