#pragma once

#include "aimodels/U7BeautyRetouchState.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

/// The beauty retouch of the process: turns the four beauty models into sessions when a frame first needs them, and
/// retouches video frames with a clip's evaluated beauty state. One frame at a time for the whole process: every call
/// may come from any thread (play threads, export) and waits for the one before it.
class U7BeautyRetouchEngine {
public:
    static constexpr const char* kLandmarkerFile = "face_landmarker_478.onnx";
    static constexpr const char* kParserFile = "face_parsing_resnet18.onnx";
    static constexpr const char* kPersonDetectorFile = "yolox_tiny_person.onnx";
    static constexpr const char* kPoseFile = "rtmpose_t_256x192.onnx";

    static U7BeautyRetouchEngine& Instance();

    /// Loads the face pair and the body pair where they are not loaded yet; true when at least one is. A pair whose
    /// files failed to load is tried again only once a file has changed.
    bool EnsureLoaded(std::string* error = nullptr);
    bool HasFaceModels() const;
    bool HasBodyModels() const;
    /// Whether every stage that a frame in that state asks for has its models loaded; asks nothing of a retouch under
    /// way.
    bool HasAllModelsFor(const U7BeautyRetouchState& state) const;
    /// Whether `ApplyRgba` would retouch a frame in that state: it asks for a stage whose models are loaded (loading
    /// them when due, unless `mayLoad` is false). When not, a frame is drawn as it would be with the retouch off.
    bool WouldRetouch(const U7BeautyRetouchState& state, bool mayLoad = true);
    /// Whether `WouldRetouch` would now load or look for models that a frame in that state asks for: a stage asked for
    /// lacks its models and a look for them is due, or a load is under way. Loads nothing and waits for nothing, so
    /// that a frame gathered under its scene's lock can ask its work, done without the lock, for the load.
    bool LoadDue(const U7BeautyRetouchState& state) const;
    /// Why a frame in that state would be drawn without a stage that it asks for (loading the models when due, unless
    /// `mayLoad` is false), a pair of models each: the face pair's for the face, the body pair's for the body. Empty
    /// when every stage asked for would run, or when, without loading, its models were never looked for.
    std::string Shortfall(const U7BeautyRetouchState& state, bool mayLoad = true);
    /// Grows by one each time a pair is loaded: frames retouched before then are retouched again.
    std::uint32_t LoadGeneration() const;

    /// Retouches RGBA pixels in place (alpha untouched). `cacheKey` names the clip whose faces and body are followed
    /// between the frames of it that the calling thread retouches. False, with the pixels unchanged, when there is
    /// nothing to do or no model can be loaded.
    bool ApplyRgba(std::uint8_t* rgba, int width, int height, int stride, const U7BeautyRetouchState& state,
                   const std::string& cacheKey);

    /// For tests, which need a retouch that takes long: from now on each retouch lasts at least this much longer,
    /// spent as it runs, and `RetouchesUnderWay` counts those running. Zero, the default, ends any such wait at once.
    static void SetTestDelay(std::chrono::milliseconds delay);
    static int RetouchesUnderWay();

    U7BeautyRetouchEngine(const U7BeautyRetouchEngine&) = delete;
    U7BeautyRetouchEngine& operator=(const U7BeautyRetouchEngine&) = delete;
    ~U7BeautyRetouchEngine();

private:
    U7BeautyRetouchEngine();

    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
