#pragma once

#include "enhance/U7LocalModel.h"
#include "onnx/U7OnnxSession.h"

#include <opencv2/core/mat.hpp>

#include <string>
#include <vector>

/// Runs a super-resolution network (RGB 0..1 in, a larger RGB picture out) on one 8-bit BGR picture at a time.
/// Large pictures go through the network in overlapping tiles, so that memory stays bounded whatever the size.
/// Serves one thread at a time: the enhancement worker makes one per job.
class U7RealESRGANBridge : public U7LocalModel {
public:
    /// Pictures with more pixels on a side than this are cut into tiles.
    static constexpr int kTileSide = 256;
    /// Pixels of context each tile takes from its neighbours, so that its seams match.
    static constexpr int kTileOverlap = 16;

    enum Status { Ready = 0, CudaUnavailable = -1, NoModelFile = -2, SessionFailed = -3 };

    U7RealESRGANBridge();
    ~U7RealESRGANBridge() override;

    int inference(cv::Mat& image) override;
    /// Loads the model file (UTF-8 path); with `useCuda`, fails with `CudaUnavailable` when CUDA cannot be had.
    int initialize(std::string modelPath, bool useCuda) override;

    bool IsInitialized() const { return m_initialized; }
    bool UsesCuda() const { return m_usingCuda; }
    /// The runtime's text of the last failure.
    const std::string& LastError() const { return m_error; }

    /// The enlarged picture, 8-bit BGR; empty when not initialised, for anything but 8-bit three-channel input,
    /// or when the network fails.
    cv::Mat enhance(const cv::Mat& image);

protected:
    void preprocess(cv::Mat& image) override;
    void postprocess(std::vector<U7OnnxOutput>& outputs) override;

private:
    /// One run over a whole picture; the output's scale is whatever the network gives.
    cv::Mat RunWhole(const cv::Mat& bgr);
    cv::Mat RunTiled(const cv::Mat& bgr);

    U7OnnxSession m_session;
    bool m_initialized = false;
    bool m_usingCuda = false;
    int m_hardwareThreads = 1;
    std::vector<float> m_input;
    std::vector<U7OnnxOutput> m_outputs;
    std::string m_error;
};
