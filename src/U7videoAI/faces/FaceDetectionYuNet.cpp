#include "faces/FaceDetectionYuNet.h"

#include <QFileInfo>

#include <opencv2/dnn.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

constexpr float kScoreThreshold = 0.82f;
constexpr float kNmsThreshold = 0.3f;
constexpr int kTopK = 5000;
/// The release's input side, taken when the file leaves its input size free.
constexpr int kDefaultSide = 640;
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
    auto fits = [](std::int64_t declared, std::int64_t wanted) { return declared <= 0 || declared == wanted; };
    return fits(head.shape[0], 1) && fits(head.shape[1], cells) && fits(head.shape[2], values);
}

float Clamped01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

/// Farther than any box reaches: the side of a window that lies on the picture's edge, where a face may be cut.
constexpr float kUnbounded = 1e6f;

/// Where windows of `side` start along a length longer than it, spread evenly from one end to the other so that each
/// overlaps the next by at least half a side.
std::vector<int> WindowStarts(int length, int side)
{
    if (length <= side)
        return {0};
    const int step = side / 2;
    const int count = (length - side + step - 1) / step + 1;
    std::vector<int> starts;
    for (int i = 0; i < count; ++i)
        starts.push_back(static_cast<int>(std::lround(static_cast<double>(length - side) * i / (count - 1))));
    return starts;
}

} // namespace

bool FaceDetectionYuNet::Load(const QString& path, std::string* error)
{
    auto fail = [&](const std::string& reason) {
        m_session.Unload();
        if (error)
            *error = reason;
        return false;
    };
    U7OnnxSessionOptions options;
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
    if (m_inputWidth % kLargestStride != 0 || m_inputHeight % kLargestStride != 0)
        return fail(notYuNet + "its input size is not a multiple of 32.");

    const auto& outputs = m_session.Outputs();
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
    std::vector<Face> candidates;
    const cv::Size input(m_inputWidth, m_inputHeight);
    if (bgr.cols <= input.width && bgr.rows <= input.height) {
        Candidates(bgr, {0, 0}, 1, {}, candidates);
    } else {
        // A face keeps its pixels in the windows, each of the network's size, that overlap by at least half of it, so
        // that every face of up to that half lies whole in one of them. One window cuts what another holds whole: the
        // faces that reach an edge which is not the picture's are left to the others. Larger faces are found on the
        // whole picture shrunk to fit.
        const std::vector<int> lefts = WindowStarts(bgr.cols, input.width);
        const std::vector<int> tops = WindowStarts(bgr.rows, input.height);
        for (const int top : tops) {
            for (const int left : lefts) {
                const cv::Rect window = cv::Rect(left, top, input.width, input.height) & cv::Rect({}, bgr.size());
                const auto edge = [](int at, bool onPicturesEdge, float beyond) {
                    return onPicturesEdge ? beyond : static_cast<float>(at);
                };
                const cv::Point2f innerTopLeft(edge(window.x, window.x == 0, -kUnbounded),
                                               edge(window.y, window.y == 0, -kUnbounded));
                const cv::Point2f innerBottomRight(edge(window.br().x, window.br().x >= bgr.cols, kUnbounded),
                                                   edge(window.br().y, window.br().y >= bgr.rows, kUnbounded));
                Candidates(bgr(window), window.tl(), 1, cv::Rect2f(innerTopLeft, innerBottomRight), candidates);
            }
        }
        const double scale =
            std::min(static_cast<double>(input.width) / bgr.cols, static_cast<double>(input.height) / bgr.rows);
        cv::Mat fitted;
        const cv::Size size(std::clamp(static_cast<int>(std::lround(bgr.cols * scale)), 1, input.width),
                            std::clamp(static_cast<int>(std::lround(bgr.rows * scale)), 1, input.height));
        cv::resize(bgr, fitted, size, 0, 0, cv::INTER_AREA);
        Candidates(fitted, {0, 0}, static_cast<float>(1 / scale), {}, candidates);
    }

    std::vector<cv::Rect2d> boxes;
    std::vector<float> scores;
    for (const Face& face : candidates) {
        boxes.emplace_back(face.box.x, face.box.y, face.box.width, face.box.height);
        scores.push_back(face.score);
    }
    std::vector<int> kept;
    cv::dnn::NMSBoxes(boxes, scores, kScoreThreshold, kNmsThreshold, kept, 1.0f, kTopK);
    std::vector<Face> faces;
    faces.reserve(kept.size());
    for (const int index : kept)
        faces.push_back(candidates[static_cast<std::size_t>(index)]);
    return faces;
}

void FaceDetectionYuNet::Candidates(const cv::Mat& view, cv::Point offset, float enlarge, const cv::Rect2f& inner,
                                    std::vector<Face>& candidates)
{
    // The view keeps its proportions at the top left of the network's input; the rest stays black.
    const auto plane = static_cast<std::size_t>(m_inputWidth) * static_cast<std::size_t>(m_inputHeight);
    m_planes.assign(3 * plane, 0.0f);
    for (int y = 0; y < view.rows; ++y) {
        const auto* row = view.ptr<cv::Vec3b>(y);
        const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(m_inputWidth);
        for (int x = 0; x < view.cols; ++x) {
            for (std::size_t c = 0; c < 3; ++c)
                m_planes[c * plane + at + static_cast<std::size_t>(x)] = row[x][static_cast<int>(c)];
        }
    }

    std::vector<U7OnnxOutput> outputs;
    std::string error;
    if (!m_session.Run({U7OnnxInput::Float({1, 3, m_inputHeight, m_inputWidth}, m_planes)}, outputs, &error,
                       m_outputOrder))
        throw std::runtime_error("Face detection failed: " + error);

    const cv::Point2f shift(static_cast<float>(offset.x), static_cast<float>(offset.y));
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
            const float score = std::sqrt(Clamped01(cls[cell]) * Clamped01(obj[cell]));
            if (score < kScoreThreshold)
                continue;
            const auto column = static_cast<float>(cell % static_cast<std::size_t>(columns));
            const auto row = static_cast<float>(cell / static_cast<std::size_t>(columns));
            const float* b = &bbox[cell * 4];
            const float width = std::exp(b[2]) * stride * enlarge;
            const float height = std::exp(b[3]) * stride * enlarge;
            const cv::Point2f centre = cv::Point2f((column + b[0]) * stride, (row + b[1]) * stride) * enlarge + shift;
            Face face;
            face.box = {centre.x - width / 2, centre.y - height / 2, width, height};
            if (!inner.empty() && (face.box & inner) != face.box)
                continue;
            const float* k = &kps[cell * 2 * kPoints];
            for (int p = 0; p < kPoints; ++p)
                face.points[static_cast<std::size_t>(p)] =
                    cv::Point2f((k[2 * p] + column) * stride, (k[2 * p + 1] + row) * stride) * enlarge + shift;
            face.score = score;
            candidates.push_back(face);
        }
    }
}
