#pragma once

#include "aimodels/U7BeautyRetouchState.h"
#include "clipmodel/U7Image.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class FrameDecodes;

/// What a picture that effects work on the processor (beauty retouch, hidden faces) was made from: the picture it
/// starts from (a decoder, or a sticker's pixels), which one of it (a time, a generation), and the effects' key, which
/// changes with their settings and the face analysis. A result is used only for what it was made from.
struct CpuEffectsSource {
    const void* picture = nullptr;
    std::int64_t time = -1;
    std::uint64_t key = 0;
    /// Where given, what `picture` lives in: a result is not kept alive by it, and no longer counts once it has gone,
    /// so that other media that take its place in memory are not taken for it.
    std::shared_ptr<const void> owner;
    /// Where given, the face analysis that the result hides faces by, told apart as `owner` is: a later analysis that
    /// takes its place in memory is not taken for it, as the key knows an analysis by its address.
    std::shared_ptr<const void> analysis;
};

/// The picture that a video or sticker hands the compositor after effects worked on it on the processor, with the
/// last result kept: the same source under the same key is processed once, and the compositor, which knows a picture
/// by its pixels' address, uploads it once. The effects run while a frame is gathered, by the frame's work without the
/// scene's lock, into a slot that the work shares with the clip; the compositor then finds their result there. The
/// clip uses the object with its scene locked; the slot has a lock of its own.
class CpuFrameEffects {
public:
    /// Makes the result from a picture. It holds copies of what it needs and reads nothing of the clip.
    using Effects = std::function<U7Image(const U7Image&)>;
    /// The picture to start from, made without the scene's lock; nothing when its source no longer shows what was
    /// asked for, as a decoder moved on meanwhile.
    using Source = std::function<std::optional<U7Image>()>;

    CpuFrameEffects();
    /// A copy of a clip has results of its own.
    CpuFrameEffects(const CpuFrameEffects&);
    CpuFrameEffects& operator=(const CpuFrameEffects&);
    ~CpuFrameEffects();

    /// What a result is made of: the picture to start from, the effects, and what it is made from.
    struct Prepared {
        CpuEffectsSource source;
        U7Image picture;
        Effects effects;
    };
    /// Finds what to make a result of, without the scene's lock; nothing when the picture then needs no effects, or
    /// no longer shows what was asked for.
    using Prepare = std::function<std::optional<Prepared>()>;

    /// Whether the result made from `source` is there; if not, `frame`, which is being gathered, is asked to make it.
    bool Want(FrameDecodes& frame, const CpuEffectsSource& source, Source picture, Effects effects);
    /// Asks `frame`, which is being gathered and is still to decode the picture, to make the result of what `prepare`
    /// finds once it has: the frame that shows the picture then finds its effects made with its decode.
    void WantAfterDecode(FrameDecodes& frame, Prepare prepare);
    /// The result made from `source`, which `frame` shows: the one that the frame's work made, or, where none did, as
    /// in a frame gathered without asking, made here and now. Hidden faces are never left out for want of it.
    U7Image Apply(const U7Image& frame, const CpuEffectsSource& source, const Effects& effects);

    /// Asks `frame`, which is being gathered, to load what its effects need (the AI module for hiding faces, the
    /// models of a retouch in `beauty`) where that is due: a frame never loads them under its scene's lock, and shows
    /// its effects once they are there, as the frame is gathered again after its work.
    static void WantModels(FrameDecodes& frame, bool hidesFaces, std::optional<U7BeautyRetouchState> beauty);

    /// For tests, which need effects that take long: from now on each making of a result lasts at least this much
    /// longer, spent where the effects run. Zero, the default, ends any such wait at once.
    static void SetTestDelay(std::chrono::milliseconds delay);

private:
    struct Slot;

    std::shared_ptr<Slot> m_slot;
};
