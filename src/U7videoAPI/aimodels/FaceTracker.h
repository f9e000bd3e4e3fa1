#pragma once

#include "aimodels/U7FacePrivacyAnalysis.h"
#include "aimodels/U7LocalAi.h"

#include <cstdint>
#include <functional>
#include <vector>

/// Follows faces through the sampled pictures of one analysis: links each picture's faces to the tracks by position,
/// motion and appearance, then joins the tracks of one person seen again after a gap. Pictures are given one at a
/// time, in time order, and none is kept. Owned by one analysis, on its thread.
class FaceTracker {
public:
    /// As long as the engine's embedder gives; vectors of different lengths are unlike.
    using Embedding = std::vector<float>;

    /// One face of a picture as the engine described it.
    struct Face {
        U7FaceDetection detection;
        /// Unit length; meaningful only when `described`.
        Embedding embedding{};
        bool described = false;
    };

    /// Finds and describes the faces of one picture with the face models and tracks them. Their errors pass through.
    void AddPicture(IU7LocalAi& features, std::int64_t time, const std::uint8_t* rgba, int width, int height);
    /// Tracks faces found elsewhere; `thumbnail` cuts the picture of the given face.
    void AddFaces(std::int64_t time, const std::vector<Face>& faces,
                  const std::function<void(const Face&, U7FacePrivacyTrack&)>& thumbnail);

    int SampleCount() const { return m_samples; }
    /// The joined tracks seen at least twice (all of them for a single picture), numbered in order of appearance.
    std::vector<U7FacePrivacyTrack> Finish() const;

    static float Cosine(const Embedding& a, const Embedding& b);
    static float Overlap(const U7FaceBox& a, const U7FaceBox& b);

private:
    struct WorkTrack {
        U7FacePrivacyTrack track;
        Embedding mean{};
        std::vector<Embedding> gallery;
        bool hasAppearance = false;
        U7FaceBox box;
        float velocityX = 0;
        float velocityY = 0;
        std::int64_t lastTime = 0;
        float thumbnailArea = 0;

        float Similarity(const Embedding& e) const;
        void UpdateAppearance(const Embedding& e);
    };

    std::vector<WorkTrack> m_tracks;
    int m_samples = 0;
};
