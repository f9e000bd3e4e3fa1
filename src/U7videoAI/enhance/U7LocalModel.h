#pragma once

#include <opencv2/core/mat.hpp>

#include <string>
#include <vector>

struct U7OnnxOutput;

/// What a local image model offers its callers: loading from a file, then running on pictures.
class U7LocalModel {
public:
    virtual ~U7LocalModel() = default;
    virtual int inference(cv::Mat& image) = 0;
    /// 0 when ready; a negative status otherwise, which the model defines.
    virtual int initialize(std::string modelPath, bool useCuda) = 0;

protected:
    virtual void preprocess(cv::Mat& image) = 0;
    virtual void postprocess(std::vector<U7OnnxOutput>& outputs) = 0;
};
