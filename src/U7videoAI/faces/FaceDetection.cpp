#include "aimodels/U7ModelStore.h"
#include "faces/U7FacePrivacyEngine.h"

#include "aimodels/MissingModelLook.h"
#include "faces/FaceDetectionYuNet.h"
#include "onnx/U7OnnxSession.h"

#include <QDateTime>
#include <QFileInfo>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <stdexcept>

namespace {

constexpr int kDetectionSide = 960;
constexpr int kAlignedSize = 112;
constexpr int kThumbSize = 48;

/// Where the eyes, the nose tip and the mouth corners of an upright face lie in a 112 x 112 aligned picture, the
/// image-left one of each pair first.
const std::array<cv::Point2f, 5> kAlignedPoints = {{
    {38.2946f, 51.6963f},
    {73.5318f, 51.5014f},
    {56.0252f, 71.7366f},
    {41.5493f, 92.3655f},
    {70.7299f, 92.2041f},
}};

cv::Mat RgbaFrameToBgr(const std::uint8_t* rgba, int width, int height, int stride)
{
    if (!rgba || width <= 0 || height <= 0)
        return {};
    const auto step = static_cast<std::size_t>(stride > 0 ? stride : width * 4);
    const cv::Mat view(height, width, CV_8UC4, const_cast<std::uint8_t*>(rgba), step);
    cv::Mat bgr;
    cv::cvtColor(view, bgr, cv::COLOR_RGBA2BGR);
    return bgr;
}

bool PointNearBox(cv::Point2f p, const cv::Rect2f& box, float margin)
{
    return p.x >= box.x - margin * box.width && p.x <= box.x + (1 + margin) * box.width &&
           p.y >= box.y - margin * box.height && p.y <= box.y + (1 + margin) * box.height;
}

cv::Point2f Landmark(const U7FacePrivacyEngine::Detection& face, int index)
{
    return {face.landmarks[static_cast<std::size_t>(index) * 2],
            face.landmarks[static_cast<std::size_t>(index) * 2 + 1]};
}

/// The face's points in the template's order. The detector names the eyes and the mouth corners without saying which
/// is on the image's left, so each pair is put in order of x: pairing them the other way round would ask for a mirror
/// image, which a similarity cannot give.
std::vector<cv::Point2f> TemplateOrderedPoints(const U7FacePrivacyEngine::Detection& face)
{
    auto ordered = [&](int a, int b) {
        const cv::Point2f pa = Landmark(face, a);
        const cv::Point2f pb = Landmark(face, b);
        return pa.x <= pb.x ? std::pair(pa, pb) : std::pair(pb, pa);
    };
    const auto [leftEye, rightEye] = ordered(0, 1);
    const auto [leftMouth, rightMouth] = ordered(3, 4);
    return {leftEye, rightEye, Landmark(face, 2), leftMouth, rightMouth};
}

/// The face turned upright at 112 x 112, in BGR. Only the aligned picture is converted: a frame with several faces
/// is not converted again for each.
cv::Mat AlignFace112(const cv::Mat& rgba, const U7FacePrivacyEngine::Detection& face)
{
    const std::vector<cv::Point2f> source = TemplateOrderedPoints(face);
    const std::vector<cv::Point2f> target(kAlignedPoints.begin(), kAlignedPoints.end());
    constexpr double kThreshold = 3;
    constexpr std::size_t kIterations = 2000;
    constexpr double kConfidence = 0.99;
    constexpr std::size_t kRefine = 10;
    cv::Mat transform = cv::estimateAffinePartial2D(source, target, cv::noArray(), cv::LMEDS, kThreshold, kIterations,
                                                    kConfidence, kRefine);
    if (transform.empty())
        transform = cv::estimateAffinePartial2D(source, target, cv::noArray(), cv::RANSAC, kThreshold, kIterations,
                                                kConfidence, kRefine);
    if (transform.empty())
        return {};
    cv::Mat aligned;
    cv::warpAffine(rgba, aligned, transform, cv::Size(kAlignedSize, kAlignedSize), cv::INTER_LINEAR,
                   cv::BORDER_CONSTANT, cv::Scalar());
    cv::cvtColor(aligned, aligned, cv::COLOR_RGBA2BGR);
    return aligned;
}

/// A file's name and state, to try a file again only once it has changed.
QString FileStamp(const QString& path)
{
    const QFileInfo file(path);
    return QStringLiteral("%1|%2|%3")
        .arg(path, QString::number(file.lastModified().toMSecsSinceEpoch()), QString::number(file.size()));
}

} // namespace

struct U7FacePrivacyEngine::Impl {
    std::mutex mutex;
    bool loaded = false;
    std::atomic<bool> hasEmbedder = false;
    FaceDetectionYuNet detector;
    U7OnnxSession embedder;
    /// The length of the embedder's vectors as its file declares it; 0 when the file leaves it free.
    std::size_t embeddingSize = 0;
    std::vector<float> embedderInput;
    /// The embedder file that could not be read, as `FileStamp` gives it.
    QString failedEmbedder;
    MissingModelLook detectorLook;
    /// Why the detector could not be had at the last look.
    std::string detectorFailure;
    MissingModelLook embedderLook;

    /// Looks for the embedder while it is missing, so that one downloaded after the detector was loaded (for
    /// another feature) is taken up at once.
    void LoadEmbedder()
    {
        if (!embedderLook.Due())
            return;
        const QString path = U7ModelStore::FindModelFile(kEmbedderFile);
        if (path.isEmpty())
            return;
        const QString stamp = FileStamp(path);
        if (stamp == failedEmbedder)
            return;
        if (LoadEmbedderFile(path)) {
            hasEmbedder = true;
            embedderLook.Found();
            return;
        }
        failedEmbedder = stamp;
    }

    /// Loads the embedder when it takes one aligned face and gives one vector. Its length is whatever the file
    /// declares: networks of this contract give 128 or 512 values.
    bool LoadEmbedderFile(const QString& path)
    {
        if (!embedder.Load(path, U7OnnxSessionOptions{}, nullptr))
            return false;
        const auto& inputs = embedder.Inputs();
        const auto& outputs = embedder.Outputs();
        const std::vector<std::int64_t> wanted = {1, 3, kAlignedSize, kAlignedSize};
        const bool inputFits =
            inputs.size() == 1 && inputs[0].type == U7OnnxType::Float && inputs[0].shape.size() == wanted.size() &&
            std::ranges::equal(inputs[0].shape, wanted,
                               [](std::int64_t declared, std::int64_t w) { return declared <= 0 || declared == w; });
        if (!inputFits || outputs.empty() || outputs[0].shape.empty()) {
            embedder.Unload();
            return false;
        }
        embeddingSize = 1;
        for (std::size_t i = 1; i < outputs[0].shape.size(); ++i)
            embeddingSize = outputs[0].shape[i] > 0 ? embeddingSize * static_cast<std::size_t>(outputs[0].shape[i]) : 0;
        return true;
    }
};

U7FacePrivacyEngine::U7FacePrivacyEngine() : m_impl(std::make_unique<Impl>()) {}

U7FacePrivacyEngine::~U7FacePrivacyEngine() = default;

U7FacePrivacyEngine& U7FacePrivacyEngine::Instance()
{
    // Never destroyed: the inference library tears its own state down as the process ends, before this would release
    // its sessions, whose thread pools may then wait for ever; and a worker may still ask for it meanwhile.
    static auto* engine = new U7FacePrivacyEngine;
    return *engine;
}

bool U7FacePrivacyEngine::EnsureLoaded(std::string* error)
{
    const std::scoped_lock lock(m_impl->mutex);
    if (m_impl->loaded) {
        if (!m_impl->hasEmbedder)
            m_impl->LoadEmbedder();
        return true;
    }
    auto fail = [&](std::string reason) {
        m_impl->detectorFailure = reason;
        if (error)
            *error = std::move(reason);
        return false;
    };
    // Every frame that wants faces asks: the folders are searched again only when that may find the file.
    if (!m_impl->detectorLook.Due())
        return fail(m_impl->detectorFailure);
    const QString path = U7ModelStore::FindModelFile(kDetectorFile);
    if (path.isEmpty())
        return fail(std::string("YuNet model not found (") + kDetectorFile + ").");
    std::string reason;
    if (!m_impl->detector.Load(path, &reason))
        return fail(reason);
    m_impl->detectorLook.Found();
    m_impl->LoadEmbedder();
    m_impl->loaded = true;
    return true;
}

bool U7FacePrivacyEngine::HasEmbedder() const
{
    return m_impl->hasEmbedder;
}

bool U7FacePrivacyEngine::IsPlausibleFace(const Detection& face)
{
    const float imageWidth = static_cast<float>(std::max(1, face.imageWidth));
    const float imageHeight = static_cast<float>(std::max(1, face.imageHeight));
    const cv::Rect2f box(imageWidth * face.x, imageHeight * face.y, imageWidth * face.w, imageHeight * face.h);
    const cv::Point2f eye0 = Landmark(face, 0);
    const cv::Point2f eye1 = Landmark(face, 1);
    const cv::Point2f nose = Landmark(face, 2);
    const cv::Point2f mouth0 = Landmark(face, 3);
    const cv::Point2f mouth1 = Landmark(face, 4);
    constexpr float kMinScore = 0.78f;
    constexpr float kMinSide = 24;
    constexpr float kEyeMargin = 0.28f;
    constexpr float kMouthMargin = 0.32f;

    if (face.score < kMinScore || box.width < kMinSide || box.height < kMinSide)
        return false;
    const float aspect = box.width / std::max(1.0f, box.height);
    if (aspect < 0.48f || aspect > 1.7f)
        return false;
    if (!PointNearBox(eye0, box, kEyeMargin) || !PointNearBox(eye1, box, kEyeMargin) ||
        !PointNearBox(nose, box, kEyeMargin) || !PointNearBox(mouth0, box, kMouthMargin) ||
        !PointNearBox(mouth1, box, kMouthMargin))
        return false;
    const float eyeDistance = static_cast<float>(cv::norm(eye1 - eye0));
    if (eyeDistance < 6 || eyeDistance < 0.15f * box.width || eyeDistance > 1.02f * box.width)
        return false;
    const float mouthWidth = static_cast<float>(cv::norm(mouth1 - mouth0));
    if (mouthWidth < 3 || mouthWidth > 1.12f * box.width)
        return false;
    const float eyeY = (eye0.y + eye1.y) / 2;
    const float mouthY = (mouth0.y + mouth1.y) / 2;
    if (eyeY + 2 >= mouthY)
        return false;
    if (nose.y < eyeY - 0.06f * box.height || nose.y > mouthY + 0.06f * box.height)
        return false;
    if (eyeY > box.y + 0.8f * box.height || mouthY < box.y + 0.22f * box.height)
        return false;
    return std::abs(nose.x - (eye0.x + eye1.x) / 2) <= 0.5f * box.width;
}

std::vector<U7FacePrivacyEngine::Detection> U7FacePrivacyEngine::DetectRgba(const std::uint8_t* rgba, int width,
                                                                            int height, int stride)
{
    if (!EnsureLoaded(nullptr) || !rgba || width <= 0 || height <= 0)
        return {};
    const std::scoped_lock lock(m_impl->mutex);
    if (!m_impl->detector.IsLoaded())
        return {};
    cv::Mat image = RgbaFrameToBgr(rgba, width, height, stride);
    if (image.empty())
        return {};
    // Faces are looked for at no more than this on the long side, which keeps a small face big enough to be found.
    const int longSide = std::max(width, height);
    const float scale = longSide > kDetectionSide ? static_cast<float>(kDetectionSide) / longSide : 1.0f;
    if (scale < 1)
        cv::resize(image, image, {}, scale, scale, cv::INTER_AREA);
    const float inverse = 1 / scale;
    std::vector<Detection> faces;
    for (const FaceDetectionYuNet::Face& found : m_impl->detector.Detect(image)) {
        Detection face;
        face.x = found.box.x * inverse / static_cast<float>(width);
        face.y = found.box.y * inverse / static_cast<float>(height);
        face.w = found.box.width * inverse / static_cast<float>(width);
        face.h = found.box.height * inverse / static_cast<float>(height);
        for (std::size_t i = 0; i < found.points.size(); ++i) {
            face.landmarks[i * 2] = found.points[i].x * inverse;
            face.landmarks[i * 2 + 1] = found.points[i].y * inverse;
        }
        face.score = found.score;
        face.imageWidth = width;
        face.imageHeight = height;
        if (IsPlausibleFace(face))
            faces.push_back(face);
    }
    return faces;
}

bool U7FacePrivacyEngine::EmbedRgba(const std::uint8_t* rgba, int width, int height, int stride, const Detection& face,
                                    std::vector<float>& embedding)
{
    embedding.clear();
    if (!EnsureLoaded(nullptr) || !m_impl->hasEmbedder)
        return false;
    const std::scoped_lock lock(m_impl->mutex);
    if (!rgba || width <= 0 || height <= 0)
        return false;
    const auto step = static_cast<std::size_t>(stride > 0 ? stride : width * 4);
    const cv::Mat view(height, width, CV_8UC4, const_cast<std::uint8_t*>(rgba), step);
    const cv::Mat aligned = AlignFace112(view, face);
    if (aligned.empty())
        return false;
    // The network takes RGB planes, each value (v - 127.5) / 127.5.
    constexpr auto kPlane = static_cast<std::size_t>(kAlignedSize) * kAlignedSize;
    std::vector<float>& planes = m_impl->embedderInput;
    planes.resize(3 * kPlane);
    for (int y = 0; y < kAlignedSize; ++y) {
        const auto* row = aligned.ptr<cv::Vec3b>(y);
        for (int x = 0; x < kAlignedSize; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * kAlignedSize + static_cast<std::size_t>(x);
            for (int c = 0; c < 3; ++c)
                planes[static_cast<std::size_t>(c) * kPlane + at] = (row[x][2 - c] - 127.5f) / 127.5f;
        }
    }
    std::vector<U7OnnxOutput> outputs;
    std::string error;
    if (!m_impl->embedder.Run({U7OnnxInput::Float({1, 3, kAlignedSize, kAlignedSize}, planes)}, outputs, &error, {0}))
        throw std::runtime_error("Face description failed: " + error);
    std::vector<float>& values = outputs[0].values;
    if (values.empty() || (m_impl->embeddingSize > 0 && values.size() != m_impl->embeddingSize))
        return false;
    double squared = 0;
    for (const float v : values)
        squared += double{v} * v;
    if (squared > 0) {
        const double length = std::sqrt(squared);
        for (float& v : values)
            v = static_cast<float>(v / length);
    }
    embedding = std::move(values);
    return true;
}

void U7FacePrivacyEngine::MakeThumbRgba(const std::uint8_t* rgba, int width, int height, int stride,
                                        const Detection& face, std::vector<std::uint8_t>& pixels, int& thumbWidth,
                                        int& thumbHeight) const
{
    pixels.clear();
    thumbWidth = thumbHeight = 0;
    if (!rgba || width <= 0 || height <= 0)
        return;
    const int left = std::max(0, static_cast<int>(std::floor(static_cast<float>(width) * face.x)));
    const int top = std::max(0, static_cast<int>(std::floor(static_cast<float>(height) * face.y)));
    const int cropWidth =
        std::min(std::max(1, static_cast<int>(std::ceil(static_cast<float>(width) * face.w))), width - left);
    const int cropHeight =
        std::min(std::max(1, static_cast<int>(std::ceil(static_cast<float>(height) * face.h))), height - top);
    if (cropWidth <= 0 || cropHeight <= 0)
        return;
    // Only the face's box is read and converted, not the whole frame.
    const auto step = static_cast<std::size_t>(stride > 0 ? stride : width * 4);
    const cv::Mat view(height, width, CV_8UC4, const_cast<std::uint8_t*>(rgba), step);
    cv::Mat thumb(kThumbSize, kThumbSize, CV_8UC4);
    cv::resize(view(cv::Rect(left, top, cropWidth, cropHeight)), thumb, thumb.size(), 0, 0, cv::INTER_AREA);
    pixels.assign(thumb.datastart, thumb.dataend);
    // A thumbnail is opaque, as the face list shows it on its own background.
    for (std::size_t alpha = 3; alpha < pixels.size(); alpha += 4)
        pixels[alpha] = 255;
    thumbWidth = kThumbSize;
    thumbHeight = kThumbSize;
}
