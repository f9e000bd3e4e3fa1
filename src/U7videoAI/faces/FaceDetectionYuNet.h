#pragma once

#include "onnx/U7OnnxSession.h"

#include <QString>

#include <opencv2/core.hpp>

#include <array>
#include <string>
#include <vector>

/// The YuNet face detector of the 2023mar release, run on ONNX Runtime: its picture goes in at the network's own
/// size and its score, box and point heads at strides 8, 16 and 32 are decoded here. Owned by the face engine, which
/// serialises its calls.
class FaceDetectionYuNet {
public:
    /// One face in pixels of the picture given to `Detect`.
    struct Face {
        cv::Rect2f box;
        /// The two eyes, the nose tip and the two mouth corners, in the network's order.
        std::array<cv::Point2f, 5> points;
        float score = 0;
    };

    /// Loads the file and checks that it has the input and the twelve heads read here; on failure nothing is loaded
    /// and `error` says why.
    bool Load(const QString& path, std::string* error);
    bool IsLoaded() const { return m_session.IsLoaded(); }

    /// The faces of an 8-bit BGR picture, best first, after the score threshold and overlap suppression. A picture
    /// larger than the network's input is looked at in overlapping windows of that size, so that small faces keep
    /// their pixels, and once whole, shrunk to fit, for the large ones; the network runs once a view. Throws with the
    /// runtime's text when a run fails.
    std::vector<Face> Detect(const cv::Mat& bgr);

private:
    /// Runs the network on a view of at most its input's size and adds the faces above the score threshold, in pixels
    /// of the picture: the view's are multiplied by `enlarge` and moved by `offset`. A face whose box reaches outside
    /// `inner`, when that is given, is left out.
    void Candidates(const cv::Mat& view, cv::Point offset, float enlarge, const cv::Rect2f& inner,
                    std::vector<Face>& candidates);

    /// The heads of one stride, by their positions among the network's outputs.
    struct Level {
        int stride = 0;
        std::size_t cls = 0;
        std::size_t obj = 0;
        std::size_t bbox = 0;
        std::size_t kps = 0;
    };

    U7OnnxSession m_session;
    int m_inputWidth = 0;
    int m_inputHeight = 0;
    std::array<Level, 3> m_levels{};
    std::vector<std::size_t> m_outputOrder;
    std::vector<float> m_planes;
};
