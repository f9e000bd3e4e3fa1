/*
 * Finds faces in a BGR picture with an ONNX network that predicts on three grids of different
 * fineness. Load checks the file's input and output shapes and records in m_levels and
 * m_outputOrder where each grid's four heads will be found. Detect depends on that table: it fits
 * the picture into the input, runs the network, turns the cells that score high enough into boxes
 * with five points, removes overlapping finds and scales the rest back to the picture. Load
 * reports trouble through its return value and text, while Detect throws when a run fails and
 * returns an empty list for an empty picture or no loaded model.
 */
#include "aimodels/FaceDetectionYuNet.h"

#include <QFileInfo>

#include <opencv2/dnn.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Compared with the root of the two clamped scores, not with either of them alone.
constexpr float kScoreThreshold = 0.82f;
constexpr float kNmsThreshold = 0.3f;
constexpr int kTopK = 5000;
/// The release's input side, taken when the file leaves its input size free.
constexpr int kDefaultSide = 640;
// Input pixels per side of one cell, in step with m_levels. An input of 640 x 640 gives grids of
// 6400, 1600 and 400 cells.
constexpr int kStrides[] = {8, 16, 32};
constexpr int kPoints = 5;

/// The position of the output called `name`, or -1.
std::ptrdiff_t OutputIndex(const std::vector<U7OnnxTensorInfo>& outputs, const std::string& name)
{
    const auto found = std::ranges::find(outputs, name, &U7OnnxTensorInfo::name);
    return found == outputs.end() ? -1 : found - outputs.begin();
}

/// Whether a head declares [1, cells, values], where the file names its sizes.
bool HeadShapeFits(const U7OnnxTensorInfo& head, std::int64_t cells, std::int64_t values)
{
    if (head.shape.size() != 3)
        return false;
    // A size of zero or less is one the file leaves open and fits anything; Detect checks the real
    // lengths after the run.
    auto fits = [](std::int64_t declared, std::int64_t wanted) { return declared <= 0 || declared == wanted; };
    return fits(head.shape[0], 1) && fits(head.shape[1], cells) && fits(head.shape[2], values);
}

float Clamped01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

} // namespace

bool FaceDetectionYuNet::Load(const QString& path, std::string* error)
{
    // A file that loads but does not fit is unloaded again, so no session stays behind with a half
    // filled level table.
    auto fail = [&](const std::string& reason) {
        m_session.Unload();
        if (error)
            *error = reason;
        return false;
    };
    U7OnnxSessionOptions options;
    // Arithmetic on denormal floats is slow on many processors; this ONNX Runtime setting treats
    // them as zero.
    options.configEntries = {{"session.set_denormal_as_zero", "1"}};
    if (!m_session.Load(path, options, error))
        return false;
    const std::string notYuNet =
        "The face detector file is not YuNet's 2023mar release (" + QFileInfo(path).fileName().toStdString() + "): ";
    const auto& inputs = m_session.Inputs();
    if (inputs.size() != 1 || inputs[0].shape.size() != 4 || (inputs[0].shape[1] > 0 && inputs[0].shape[1] != 3))
        return fail(notYuNet + "its input is not one BGR picture.");
    const auto side = [](std::int64_t declared) { return declared > 0 ? static_cast<int>(declared) : kDefaultSide; };
    m_inputHeight = side(inputs[0].shape[2]);
    m_inputWidth = side(inputs[0].shape[3]);
    constexpr int kLargestStride = 32;
    // Each stride must divide both sides, or the cell counts below would be rounded down and not
    // match the grids.
    if (m_inputWidth % kLargestStride != 0 || m_inputHeight % kLargestStride != 0)
        return fail(notYuNet + "its input size is not a multiple of 32.");

    const auto& outputs = m_session.Outputs();
    // The indices stored below count from the start of this list, so entries of an earlier Load
    // would shift them.
    m_outputOrder.clear();
    for (std::size_t i = 0; i < m_levels.size(); ++i) {
        const int stride = kStrides[i];
        const std::int64_t cells = std::int64_t{m_inputWidth / stride} * (m_inputHeight / stride);
        Level& level = m_levels[i];
        level.stride = stride;
        const struct {
            const char* head;
            std::int64_t values;
            std::size_t* index;
        } heads[] = {{"cls", 1, &level.cls}, {"obj", 1, &level.obj}, {"bbox", 4, &level.bbox}, {"kps", 10, &level.kps}};
        // The index kept in a level is the place in m_outputOrder, not in the file's own list. Run
        // is given m_outputOrder, so its results come in that order: 0 to 3 for stride 8, 4 to 7
        // for stride 16 and 8 to 11 for stride 32.
        for (const auto& [head, values, index] : heads) {
            const std::string name = std::string(head) + "_" + std::to_string(stride);
            const std::ptrdiff_t at = OutputIndex(outputs, name);
            if (at < 0 || !HeadShapeFits(outputs[static_cast<std::size_t>(at)], cells, values))
                return fail(notYuNet + "it has no output " + name + " of " + std::to_string(cells) + " x " +
                            std::to_string(values) + " values.");
            *index = m_outputOrder.size();
            m_outputOrder.push_back(static_cast<std::size_t>(at));
        }
    }
    return true;
}

std::vector<FaceDetectionYuNet::Face> FaceDetectionYuNet::Detect(const cv::Mat& bgr)
{
    if (!IsLoaded() || bgr.empty())
        return {};
    // The picture keeps its proportions at the top left of the network's input; the rest stays black.
    const double scale =
        std::min({1.0, static_cast<double>(m_inputWidth) / bgr.cols, static_cast<double>(m_inputHeight) / bgr.rows});
    // The 1.0 in the minimum keeps small pictures at their size. 1920 x 1080 in a 640 x 640 input
    // gets scale 1/3 and becomes 640 x 360, while 320 x 240 goes in as it is.
    cv::Mat fitted = bgr;
    if (scale < 1) {
        // The lower bound keeps a very thin picture at least one pixel wide and high, and the
        // upper one keeps rounding from running past the input planes.
        const cv::Size size(std::clamp(static_cast<int>(std::lround(bgr.cols * scale)), 1, m_inputWidth),
                            std::clamp(static_cast<int>(std::lround(bgr.rows * scale)), 1, m_inputHeight));
        cv::resize(bgr, fitted, size, 0, 0, cv::INTER_AREA);
    }
    const auto plane = static_cast<std::size_t>(m_inputWidth) * static_cast<std::size_t>(m_inputHeight);
    // Zeroes the whole buffer, since the member still holds the previous picture, which would show
    // through beside a smaller one.
    m_planes.assign(3 * plane, 0.0f);
    for (int y = 0; y < fitted.rows; ++y) {
        const auto* row = fitted.ptr<cv::Vec3b>(y);
        const std::size_t offset = static_cast<std::size_t>(y) * static_cast<std::size_t>(m_inputWidth);
        for (int x = 0; x < fitted.cols; ++x) {
            // The picture stores B, G and R side by side, the network wants three whole planes one
            // after another. The values stay in the byte range 0 to 255.
            for (std::size_t c = 0; c < 3; ++c)
                m_planes[c * plane + offset + static_cast<std::size_t>(x)] = row[x][static_cast<int>(c)];
        }
    }

    std::vector<U7OnnxOutput> outputs;
    std::string error;
    if (!m_session.Run({U7OnnxInput::Float({1, 3, m_inputHeight, m_inputWidth}, m_planes)}, outputs, &error,
                       m_outputOrder))
        throw std::runtime_error("Face detection failed: " + error);

    std::vector<Face> candidates;
    std::vector<cv::Rect2d> boxes;
    std::vector<float> scores;
    for (const Level& level : m_levels) {
        const int columns = m_inputWidth / level.stride;
        const std::size_t cells =
            static_cast<std::size_t>(columns) * static_cast<std::size_t>(m_inputHeight / level.stride);
        const auto& cls = outputs[level.cls].values;
        const auto& obj = outputs[level.obj].values;
        const auto& bbox = outputs[level.bbox].values;
        const auto& kps = outputs[level.kps].values;
        // A file whose heads are shorter than it declared must not make us read past them.
        if (cls.size() < cells || obj.size() < cells || bbox.size() < cells * 4 || kps.size() < cells * 2 * kPoints)
            throw std::runtime_error("Face detection failed: the detector's outputs are shorter than declared.");
        const auto stride = static_cast<float>(level.stride);
        for (std::size_t cell = 0; cell < cells; ++cell) {
            // 0.9 and 0.8 give the root of 0.72, about 0.85, and pass; 0.81 twice gives 0.81 and
            // does not. Without the clamp two negative values would multiply to a positive score.
            const float score = std::sqrt(Clamped01(cls[cell]) * Clamped01(obj[cell]));
            if (score < kScoreThreshold)
                continue;
            // Cells run row by row: with 80 columns, cell 85 is column 5 of row 1.
            const auto column = static_cast<float>(cell % static_cast<std::size_t>(columns));
            const auto row = static_cast<float>(cell / static_cast<std::size_t>(columns));
            const float* b = &bbox[cell * 4];
            // Offsets are in cells from the cell's own corner. Column 5 with b[0] = 0.5 at stride
            // 8 puts the centre at 44; b[2] = 0 makes the width exp(0) * 8 = 8, so the box starts
            // at 40. The exponential keeps the size positive.
            const float centreX = (column + b[0]) * stride;
            const float centreY = (row + b[1]) * stride;
            const float width = std::exp(b[2]) * stride;
            const float height = std::exp(b[3]) * stride;
            Face& face = candidates.emplace_back();
            face.box = {centreX - width / 2, centreY - height / 2, width, height};
            // Five x, y pairs, offset from the same cell but without the exponential.
            const float* k = &kps[cell * 2 * kPoints];
            for (int p = 0; p < kPoints; ++p)
                face.points[static_cast<std::size_t>(p)] = {(k[2 * p] + column) * stride,
                                                            (k[2 * p + 1] + row) * stride};
            face.score = score;
            // candidates, boxes and scores grow together, so an index that the suppression returns
            // fits candidates as well.
            boxes.emplace_back(face.box.x, face.box.y, face.box.width, face.box.height);
            scores.push_back(score);
        }
    }
    std::vector<int> kept;
    // Runs over the three grids at once, so a face found at two strides is kept once.
    cv::dnn::NMSBoxes(boxes, scores, kScoreThreshold, kNmsThreshold, kept, 1.0f, kTopK);

    std::vector<Face> faces;
    faces.reserve(kept.size());
    // The picture sits at the top left of the input, so undoing the scale is enough and no offset
    // is needed. At scale 1/3 an x of 100 becomes 300. Boxes are not cut to the picture and may
    // reach past its edges.
    const auto inverse = static_cast<float>(1 / scale);
    for (const int index : kept) {
        Face face = candidates[static_cast<std::size_t>(index)];
        face.box = {face.box.x * inverse, face.box.y * inverse, face.box.width * inverse, face.box.height * inverse};
        for (cv::Point2f& point : face.points)
            point *= inverse;
        faces.push_back(face);
    }
    return faces;
}
