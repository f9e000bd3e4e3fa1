#pragma once

#include "aimodels/U7LocalAi.h"
#include "aimodels/U7ModelStore.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct U7OnnxOutput;
struct U7OnnxTensorInfo;

/// Runs the shot-boundary network on windows of small frames: for the 50 frames in the middle of a 100-frame window,
/// the probability that a new shot begins there. One model session serves the whole process behind one lock, so a
/// detector holds no state of its own and any worker thread may use one. Error texts are English.
class U7ShotBoundaryDetector {
public:
    static constexpr int kWidth = U7ShotWindow::kWidth;
    static constexpr int kHeight = U7ShotWindow::kHeight;
    static constexpr int kWindowFrames = U7ShotWindow::kFrames;
    static constexpr int kCenterFrames = U7ShotWindow::kCenterFrames;
    static constexpr const char* kModelFile = U7ShotSplitModelStore::kModelFile;
    /// The bytes of one frame (RGB, rows from the top) and of one window (frames in time order).
    static constexpr std::size_t kFrameBytes = U7ShotWindow::kFrameBytes;
    static constexpr std::size_t kWindowBytes = U7ShotWindow::kBytes;

    /// Loads the model unless it is loaded; true when it is.
    bool EnsureLoaded(std::string* error = nullptr);
    /// Runs one window of `kWindowBytes` and writes `kCenterFrames` probabilities, for frames 25 to 74 of the window.
    bool InferCenter(const std::uint8_t* frames, float* centre, std::string* error = nullptr);

    /// Whether the model file is installed.
    static bool ModelAvailable();

    /// Which output holds the per-frame scores: the last one named "output" or containing "single", else the first.
    static std::size_t OutputIndex(const std::vector<U7OnnxTensorInfo>& outputs);
    /// Reads the centre frames out of the scores, along the output's first axis of 100 frames; logits, found by a value
    /// outside 0..1, become probabilities.
    static bool ParseShotOutput(const U7OnnxOutput& output, float* centre, std::string* error = nullptr);
};
