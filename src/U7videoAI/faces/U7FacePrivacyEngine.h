#pragma once

#include "aimodels/U7FacePrivacyAnalysis.h"
#include "aimodels/U7FacePrivacyParams.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/// The face models of the process: finds faces in a frame, describes a face by a vector of its identity, cuts a
/// face's thumbnail, and covers chosen faces of a frame. Any thread may call it; the model runs of several threads
/// follow each other. Pixels are 8-bit RGBA, top row first. Errors of a model run pass to the caller as exceptions.
class U7FacePrivacyEngine {
public:
    static constexpr const char* kDetectorFile = "face_detection_yunet_2023mar.onnx";
    static constexpr const char* kEmbedderFile = "w600k_mbf.onnx";

    using Detection = U7FaceDetection;

    static U7FacePrivacyEngine& Instance();

    /// Loads the detector once, and the embedder as soon as its file is there. False with a reason when the detector
    /// cannot be had; the next call tries again.
    bool EnsureLoaded(std::string* error);
    bool HasEmbedder() const;

    /// The plausible faces of a frame. A stride of 0 or less means width x 4.
    std::vector<Detection> DetectRgba(const std::uint8_t* rgba, int width, int height, int stride);
    /// The face's identity as a vector of unit length, as long as the embedder's file declares (128 or 512 values
    /// for the networks of this contract). False, with an empty vector, without an embedder or when the face cannot
    /// be aligned.
    bool EmbedRgba(const std::uint8_t* rgba, int width, int height, int stride, const Detection& face,
                   std::vector<float>& embedding);
    /// The face's box at 48 x 48, RGBA; empty when the box lies outside the frame.
    void MakeThumbRgba(const std::uint8_t* rgba, int width, int height, int stride, const Detection& face,
                       std::vector<std::uint8_t>& pixels, int& thumbWidth, int& thumbHeight) const;
    /// Covers the faces of a frame in place (or all but them when inverted). Rows are packed.
    static void MosaicRgba(std::uint8_t* rgba, int width, int height, const std::vector<U7FaceBox>& boxes,
                           const U7FacePrivacyParams& params);

    /// Whether a detection looks like a face: size, shape and where its points lie.
    static bool IsPlausibleFace(const Detection& face);

    U7FacePrivacyEngine(const U7FacePrivacyEngine&) = delete;
    U7FacePrivacyEngine& operator=(const U7FacePrivacyEngine&) = delete;
    ~U7FacePrivacyEngine();

private:
    U7FacePrivacyEngine();

    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
