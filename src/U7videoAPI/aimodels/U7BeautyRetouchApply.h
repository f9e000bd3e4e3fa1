#pragma once

#include "aimodels/U7BeautyRetouchParams.h"
#include "clipmodel/U7Image.h"

#include <QString>

#include <cstdint>

/// Retouches a clip's frame as its beauty settings say. Called by the work of a frame, without the scene's lock, on
/// the thread that makes the clip's frames or an export's.
class U7BeautyRetouchApply {
public:
    /// Whether the settings change anything at that frame offset of the clip, with the models there are, which are
    /// loaded when due where `mayLoad` says so, and are otherwise those loaded already.
    static bool IsNeeded(const U7BeautyRetouchParams& settings, std::int64_t frame, bool mayLoad);
    /// Why the frame at that offset is drawn without a retouch that the settings ask for there, in words for the user;
    /// empty when none is asked for or all of it runs, and, without loading, when the models were never looked for.
    static QString Unavailable(const U7BeautyRetouchParams& settings, std::int64_t frame, bool mayLoad);
    /// The very same image when nothing is retouched (no change asked for, or no model loaded); else a retouched
    /// copy, the input untouched. The clip id keeps the faces and body followed from frame to frame apart from other
    /// clips'.
    static U7Image ApplyIfNeeded(U7Image frame, const U7BeautyRetouchParams& settings, std::int64_t offset,
                                 const QString& clipId);
    /// The same with the settings as they stand at the frame; it reads nothing of a clip.
    static U7Image ApplyIfNeeded(U7Image frame, const U7BeautyRetouchState& state, const QString& clipId);
    /// From now on the frames that this thread retouches follow their faces afresh, none of them from the frames it
    /// retouched before: as a film does from its first frame, whatever this thread exported or showed earlier.
    static void FollowFacesAfresh();
};
