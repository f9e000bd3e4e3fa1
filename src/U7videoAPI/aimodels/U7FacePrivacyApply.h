#pragma once

#include "aimodels/U7FacePrivacyAnalysis.h"
#include "aimodels/U7FacePrivacyParams.h"
#include "clipmodel/U7Image.h"

#include <QString>

#include <cstdint>

/// Hides the faces of a clip's frame as its settings and its analysis say. Called by the work of a frame, without the
/// scene's lock, on the thread that makes the clip's frames or an export's.
class U7FacePrivacyApply {
public:
    /// The very same image when nothing is to be covered at that time; else a covered copy, the input untouched. Only
    /// the clip id chooses the analysis.
    static U7Image ApplyIfNeeded(U7Image frame, std::int64_t time, const U7FacePrivacyParams& settings,
                                 const QString& clipId, bool staticImage);
    /// The same with the analysis given, which may be null; it reads nothing of a clip.
    static U7Image ApplyIfNeeded(U7Image frame, std::int64_t time, const U7FacePrivacyParams& settings,
                                 const U7FacePrivacyAnalysis* analysis, bool staticImage);
};
