#include "beauty/U7BeautyRetouchEngine.h"

#include "aimodels/MissingModelLook.h"
#include "aimodels/U7ModelStore.h"
#include "beauty/BeautyInference.h"
#include "beauty/BeautyPasses.h"
#include "faces/U7FacePrivacyEngine.h"
#include "foundation/StandInDelay.h"

#include <opencv2/imgproc.hpp>

#include <QDateTime>
#include <QFileInfo>
#include <QtDebug>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

using namespace beauty;

namespace {

/// Work is done at no more than this many pixels on the longer side.
constexpr int kWorkingSide = 1280;
constexpr std::size_t kMaxCacheEntries = 8;
/// How often, in frames of one clip, faces are looked for, landmarks run and faces parsed.
constexpr int kDetectCadence = 6;
constexpr int kLandmarkCadence = 2;
constexpr int kParseCadence = 8;
constexpr int kLandmarkCrop = 256;
constexpr int kParseCrop = 512;
/// How much of a new landmark run a face takes; the rest is its last run, so the mesh does not tremble.
constexpr float kLandmarkBlend = 0.45f;

enum class CudaState { Unknown, Works, Failed };
/// Shared by every session of the process, written under the engine's lock.
CudaState g_cuda = CudaState::Unknown;

/// The identity of a model file as it is now: a re-downloaded or replaced file has another.
QString ModelFileSignature(const QString& path)
{
    const QFileInfo file(path);
    if (path.isEmpty() || !file.exists())
        return {};
    return path + "|" + QString::number(file.size()) + "|" + QString::number(file.lastModified().toMSecsSinceEpoch());
}

U7OnnxSessionOptions SessionOptions(bool cuda)
{
    U7OnnxSessionOptions options;
    options.graphOptimizationLevel = 99;
    options.sequential = true;
    options.interOpThreads = 1;
    const unsigned cores = std::thread::hardware_concurrency();
    options.intraOpThreads = cuda ? 1 : (cores >= 1 && cores <= 4 ? static_cast<int>(cores) : 4);
    options.cpuMemArena = true;
    options.memPattern = true;
    options.configEntries = {{"session.set_denormal_as_zero", "1"}};
    options.useCuda = cuda;
    return options;
}

bool CreateModelSession(const QString& path, bool useCuda, ModelSlot& slot, std::string& error)
{
    if (path.isEmpty()) {
        error = "model path empty";
        return false;
    }
    bool loaded = false;
    if (useCuda && g_cuda != CudaState::Failed) {
        loaded = slot.session.Load(path, SessionOptions(true));
        if (loaded)
            g_cuda = CudaState::Works;
        else if (g_cuda != CudaState::Works)
            g_cuda = CudaState::Failed;
    }
    if (!loaded && !slot.session.Load(path, SessionOptions(false), &error))
        return false;
    slot.firstInputShape =
        slot.session.Inputs().empty() ? std::vector<std::int64_t>{} : slot.session.Inputs().front().shape;
    return slot.session.IsLoaded();
}

struct ModelPair {
    const char* firstFile;
    const char* secondFile;
    const char* errorPrefix;
};

constexpr const char* kUnchangedText = "model failed to load previously; files unchanged";
constexpr ModelPair kFacePair{U7BeautyRetouchEngine::kLandmarkerFile, U7BeautyRetouchEngine::kParserFile,
                              "Beauty face models: "};
constexpr ModelPair kBodyPair{U7BeautyRetouchEngine::kPersonDetectorFile, U7BeautyRetouchEngine::kPoseFile,
                              "Beauty body models: "};

/// Runs one step of a frame; an error inside it leaves that step out for this frame instead of ending the process.
template <typename Step>
void Guarded(const char* what, Step&& step)
{
    try {
        step();
    } catch (const std::exception& failure) {
        qWarning().noquote() << "Beauty retouch:" << what << "skipped for this frame:" << failure.what();
    }
}

struct TestDelay {
    StandInDelay delay;
    std::atomic<int> underWay{0};
};

TestDelay& Delay()
{
    static TestDelay delay;
    return delay;
}

} // namespace

struct U7BeautyRetouchEngine::Impl {
    std::mutex mutex;
    ModelSlot landmarks;
    ModelSlot parser;
    ModelSlot personDetector;
    ModelSlot pose;
    /// Read without the lock, so that a page asking does not wait for a frame.
    std::atomic<bool> faceLoaded{false};
    std::atomic<bool> bodyLoaded{false};
    const bool useCuda = true;
    QString faceFailure;
    QString bodyFailure;
    /// A pair that is missing is looked for again only when that may find it, not on every frame.
    MissingModelLook faceLook;
    MissingModelLook bodyLook;
    /// Written with `mutex` held and under their own lock, which is all that reading them takes, so that a question
    /// asked holding a scene waits for no retouch under way.
    std::mutex reasonsMutex;
    std::string faceReason;
    std::string bodyReason;
    std::atomic<std::uint32_t> loadGeneration{0};

    std::map<std::string, FrameCache> frames;
    std::uint64_t useCounter = 0;
    /// The frame in BGR at its own size and at the working size, kept so that frames of one size reuse them.
    cv::Mat full;
    cv::Mat reduced;
    cv::Mat detectCopy;

    bool LoadModelPair(const ModelPair& pair, ModelSlot& first, ModelSlot& second, QString& failure,
                       std::string& error);
    /// Loads the pair when a look is due; the reason of the last look otherwise.
    bool LookForPair(const ModelPair& pair, ModelSlot& first, ModelSlot& second, QString& failure,
                     MissingModelLook& look, std::string& lastReason, std::string& error);
    FrameCache& CacheFor(const std::string& key);
    void DetectFaces(FrameCache& cache, const cv::Mat& working, const std::uint8_t* rgba, int width, int height,
                     int stride, bool downscaled);
    void RetouchFaces(cv::Mat& working, FrameCache& cache, int frame, const U7BeautyRetouchState& state);
    /// Loads the pairs not loaded whose look is due; with `mutex` held.
    bool LookForModels(std::string* error);
};

bool U7BeautyRetouchEngine::Impl::LoadModelPair(const ModelPair& pair, ModelSlot& first, ModelSlot& second,
                                                QString& failure, std::string& error)
{
    const QString firstPath = U7ModelStore::FindModelFile(pair.firstFile);
    const QString secondPath = U7ModelStore::FindModelFile(pair.secondFile);
    if (firstPath.isEmpty() || secondPath.isEmpty()) {
        error = std::string("model not found: ") + (firstPath.isEmpty() ? pair.firstFile : pair.secondFile);
        return false;
    }
    const QString key = ModelFileSignature(firstPath) + ";" + ModelFileSignature(secondPath);
    if (!failure.isEmpty() && failure == key) {
        error = kUnchangedText;
        return false;
    }
    std::string reason;
    if (CreateModelSession(firstPath, useCuda, first, reason) &&
        CreateModelSession(secondPath, useCuda, second, reason)) {
        failure.clear();
        return true;
    }
    first.session.Unload();
    second.session.Unload();
    failure = key;
    error = reason.empty() ? "model failed to load" : reason;
    return false;
}

bool U7BeautyRetouchEngine::Impl::LookForPair(const ModelPair& pair, ModelSlot& first, ModelSlot& second,
                                              QString& failure, MissingModelLook& look, std::string& lastReason,
                                              std::string& error)
{
    if (!look.Due()) {
        error = failure.isEmpty() ? lastReason : kUnchangedText;
        return false;
    }
    if (LoadModelPair(pair, first, second, failure, error)) {
        look.Found();
        return true;
    }
    const std::scoped_lock reasons(reasonsMutex);
    lastReason = error;
    return false;
}

FrameCache& U7BeautyRetouchEngine::Impl::CacheFor(const std::string& key)
{
    FrameCache& cache = frames[key.empty() ? std::string("_") : key];
    cache.lastUse = ++useCounter;
    if (frames.size() > kMaxCacheEntries) {
        auto oldest = frames.end();
        for (auto entry = frames.begin(); entry != frames.end(); ++entry) {
            if (&entry->second != &cache && (oldest == frames.end() || entry->second.lastUse < oldest->second.lastUse))
                oldest = entry;
        }
        frames.erase(oldest);
    }
    return cache;
}

void U7BeautyRetouchEngine::Impl::DetectFaces(FrameCache& cache, const cv::Mat& working, const std::uint8_t* rgba,
                                              int width, int height, int stride, bool downscaled)
{
    U7FacePrivacyEngine& detector = U7FacePrivacyEngine::Instance();
    if (!detector.EnsureLoaded(nullptr))
        return;
    std::vector<U7FacePrivacyEngine::Detection> found;
    if (downscaled) {
        cv::cvtColor(working, detectCopy, cv::COLOR_BGR2RGBA);
        found =
            detector.DetectRgba(detectCopy.data, detectCopy.cols, detectCopy.rows, static_cast<int>(detectCopy.step));
    } else {
        found = detector.DetectRgba(rgba, width, height, stride);
    }
    std::ranges::stable_sort(found, std::greater{}, &U7FacePrivacyEngine::Detection::score);
    if (found.size() > FrameCache::kMaxFaces)
        found.resize(FrameCache::kMaxFaces);
    if (found.empty())
        return;
    std::vector<FaceTrack> faces;
    const auto w = static_cast<float>(working.cols), h = static_cast<float>(working.rows);
    for (const U7FacePrivacyEngine::Detection& detection : found) {
        FaceTrack face;
        face.box = {detection.x * w, detection.y * h, detection.w * w, detection.h * h};
        for (std::size_t i = 0; i < face.points.size(); ++i)
            face.points[i] = {detection.landmarks[2 * i], detection.landmarks[2 * i + 1]};
        faces.push_back(std::move(face));
    }
    cache.faces = std::move(faces);
}

void U7BeautyRetouchEngine::Impl::RetouchFaces(cv::Mat& working, FrameCache& cache, int frame,
                                               const U7BeautyRetouchState& state)
{
    const bool parse = state.NeedParse();
    const bool parseNow = parse && frame % kParseCadence == 0;
    for (FaceTrack& face : cache.faces) {
        if (frame % kLandmarkCadence == 0 || !face.hasLandmarks) {
            Guarded("the face mesh", [&] {
                const AlignedCrop crop = CropAlignedFace(working, face, kLandmarkCrop);
                Landmarks found;
                if (crop.image.empty() || !RunFaceLandmarks(landmarks, crop.image, found))
                    return;
                const auto* a = crop.toImage.ptr<double>(0);
                const auto* b = crop.toImage.ptr<double>(1);
                for (std::size_t i = 0; i < found.size(); ++i) {
                    const cv::Point2f p(static_cast<float>(a[0] * found[i].x + a[1] * found[i].y + a[2]),
                                        static_cast<float>(b[0] * found[i].x + b[1] * found[i].y + b[2]));
                    face.landmarks[i] =
                        face.hasLandmarks ? p * kLandmarkBlend + face.landmarks[i] * (1 - kLandmarkBlend) : p;
                }
                face.hasLandmarks = true;
            });
        }
        if (parseNow || (parse && face.parseLabels.empty())) {
            Guarded("the face parser", [&] {
                const AlignedCrop crop = CropAlignedFace(working, face, kParseCrop);
                cv::Mat labels = RunFaceParsing(parser, crop.image);
                if (labels.empty())
                    return;
                if (labels.size() != cv::Size(kParseCrop, kParseCrop))
                    cv::resize(labels, labels, cv::Size(kParseCrop, kParseCrop), 0, 0, cv::INTER_NEAREST);
                face.parseLabels = labels;
                face.parseToImage = crop.toImage;
                ++face.parseGeneration;
            });
        }
        Guarded("the colour retouch", [&] { ApplyColorPass(working, face, state); });
    }
    if (state.NeedDeform())
        Guarded("the face reshaping", [&] { ApplyFaceDeformation(working, cache, state); });
}

U7BeautyRetouchEngine& U7BeautyRetouchEngine::Instance()
{
    // Never destroyed: the inference library tears its own state down as the process ends, before this would release
    // its sessions, whose thread pools may then wait for ever; and a worker may still ask for it meanwhile.
    static auto* engine = new U7BeautyRetouchEngine;
    return *engine;
}

U7BeautyRetouchEngine::U7BeautyRetouchEngine() : m_impl(std::make_unique<Impl>()) {}

U7BeautyRetouchEngine::~U7BeautyRetouchEngine() = default;

bool U7BeautyRetouchEngine::EnsureLoaded(std::string* error)
{
    const std::lock_guard lock(m_impl->mutex);
    return m_impl->LookForModels(error);
}

bool U7BeautyRetouchEngine::Impl::LookForModels(std::string* error)
{
    Impl& impl = *this;
    if (!impl.faceLoaded) {
        std::string reason;
        impl.faceLoaded = impl.LookForPair(kFacePair, impl.landmarks, impl.parser, impl.faceFailure, impl.faceLook,
                                           impl.faceReason, reason);
        if (impl.faceLoaded)
            ++impl.loadGeneration;
        else if (error != nullptr)
            *error = kFacePair.errorPrefix + reason;
    }
    if (!impl.bodyLoaded) {
        std::string reason;
        impl.bodyLoaded = impl.LookForPair(kBodyPair, impl.personDetector, impl.pose, impl.bodyFailure, impl.bodyLook,
                                           impl.bodyReason, reason);
        if (impl.bodyLoaded)
            ++impl.loadGeneration;
        else if (error != nullptr && impl.faceLoaded)
            *error = kBodyPair.errorPrefix + reason;
    }
    return impl.faceLoaded || impl.bodyLoaded;
}

bool U7BeautyRetouchEngine::HasFaceModels() const
{
    return m_impl->faceLoaded;
}

bool U7BeautyRetouchEngine::HasBodyModels() const
{
    return m_impl->bodyLoaded;
}

bool U7BeautyRetouchEngine::HasAllModelsFor(const U7BeautyRetouchState& state) const
{
    return (!state.NeedFace() || HasFaceModels()) && (!state.NeedBody() || HasBodyModels());
}

bool U7BeautyRetouchEngine::WouldRetouch(const U7BeautyRetouchState& state, bool mayLoad)
{
    if (!state.ShouldApply())
        return false;
    // Asked while a frame is gathered under its scene's lock: with nothing left to load, the answer does not wait for
    // a retouch under way on another thread.
    if (HasAllModelsFor(state))
        return true;
    const auto loadedStage = [&] {
        return (state.NeedFace() && HasFaceModels()) || (state.NeedBody() && HasBodyModels());
    };
    if (!mayLoad)
        return loadedStage();
    // Before anything is loaded the answer waits for the first look, as no retouch can be under way.
    if (!HasFaceModels() && !HasBodyModels())
        return EnsureLoaded() && loadedStage();
    // The models of a stage that are missing, as when they are not installed, are looked for again when no retouch
    // holds the engine; while one does, the answer is the stages loaded, and the look waits for the next frame.
    if (const std::unique_lock lock(m_impl->mutex, std::try_to_lock); lock.owns_lock())
        m_impl->LookForModels(nullptr);
    return loadedStage();
}

bool U7BeautyRetouchEngine::LoadDue(const U7BeautyRetouchState& state) const
{
    if (!state.ShouldApply() || HasAllModelsFor(state))
        return false;
    const std::unique_lock lock(m_impl->mutex, std::try_to_lock);
    // Before anything is loaded the engine is held only by a load, which the frame's work then waits for; later by a
    // retouch too, and the look for what is still missing waits for a frame that finds the engine free, as
    // `WouldRetouch` does.
    if (!lock.owns_lock())
        return !HasFaceModels() && !HasBodyModels();
    const Impl& impl = *m_impl;
    return (state.NeedFace() && !impl.faceLoaded && impl.faceLook.WouldBeDue()) ||
           (state.NeedBody() && !impl.bodyLoaded && impl.bodyLook.WouldBeDue());
}

std::string U7BeautyRetouchEngine::Shortfall(const U7BeautyRetouchState& state, bool mayLoad)
{
    if (!state.ShouldApply() || HasAllModelsFor(state))
        return {};
    if (mayLoad)
        EnsureLoaded();
    Impl& impl = *m_impl;
    const std::scoped_lock lock(impl.reasonsMutex);
    std::string shortfall;
    const auto add = [&shortfall](const ModelPair& pair, const std::string& reason) {
        // Never looked for, which only a question that may not load leaves.
        if (reason.empty())
            return;
        shortfall += (shortfall.empty() ? "" : "; ") + std::string(pair.errorPrefix) + reason;
    };
    if (state.NeedFace() && !impl.faceLoaded)
        add(kFacePair, impl.faceReason);
    if (state.NeedBody() && !impl.bodyLoaded)
        add(kBodyPair, impl.bodyReason);
    return shortfall;
}

void U7BeautyRetouchEngine::SetTestDelay(std::chrono::milliseconds delay)
{
    Delay().delay.Set(delay);
}

int U7BeautyRetouchEngine::RetouchesUnderWay()
{
    return Delay().underWay;
}

std::uint32_t U7BeautyRetouchEngine::LoadGeneration() const
{
    return m_impl->loadGeneration.load();
}

bool U7BeautyRetouchEngine::ApplyRgba(std::uint8_t* rgba, int width, int height, int stride,
                                      const U7BeautyRetouchState& state, const std::string& cacheKey)
{
    // Without the models of any stage asked for, the frame would only go through the working copy and back.
    if (rgba == nullptr || width <= 0 || height <= 0 || !WouldRetouch(state))
        return false;
    if (stride <= 0)
        stride = width * 4;
    const std::lock_guard lock(m_impl->mutex);
    ++Delay().underWay;
    Delay().delay.Serve();
    struct Done {
        ~Done() { --Delay().underWay; }
    } const done;
    Impl& impl = *m_impl;

    const cv::Mat pixels(height, width, CV_8UC4, rgba, static_cast<std::size_t>(stride));
    cv::cvtColor(pixels, impl.full, cv::COLOR_RGBA2BGR);
    if (impl.full.empty())
        return false;
    const int longer = std::max(width, height);
    const bool downscaled = longer > kWorkingSide;
    if (downscaled) {
        const auto fit = [&](int side) {
            return std::clamp(static_cast<int>(std::lround(static_cast<double>(side) * kWorkingSide / longer)), 2,
                              side);
        };
        cv::resize(impl.full, impl.reduced, cv::Size(fit(width), fit(height)), 0, 0, cv::INTER_AREA);
    }
    cv::Mat& working = downscaled ? impl.reduced : impl.full;

    // Each thread follows the faces through the frames it retouches: the play thread and an export may retouch one
    // clip at once, at other times of it, and the frames of one must not be followed from the other's.
    std::ostringstream threadKey;
    threadKey << cacheKey << '@' << std::this_thread::get_id();
    FrameCache& cache = impl.CacheFor(threadKey.str());
    if (cache.workingSize != working.size()) {
        cache.faces.clear();
        cache.body.valid = false;
        cache.faceWarp.Reset();
        cache.bodyWarp.Reset();
        cache.workingSize = working.size();
    }
    const int frame = cache.frameCounter++;

    if (state.NeedFace() && impl.faceLoaded) {
        if (frame % kDetectCadence == 0 || cache.faces.empty())
            Guarded("face detection",
                    [&] { impl.DetectFaces(cache, working, rgba, width, height, stride, downscaled); });
        impl.RetouchFaces(working, cache, frame, state);
    }
    if (state.NeedBody() && impl.bodyLoaded) {
        Guarded("the body reshaping", [&] {
            ApplyBodyReshape(working, cache, frame, state, [&](const cv::Mat& image, BodyPose& pose) {
                bool found = false;
                Guarded("body detection", [&] { found = RunBodyPose(impl.personDetector, impl.pose, image, pose); });
                return found;
            });
        });
    }

    if (downscaled)
        cv::resize(impl.reduced, impl.full, cv::Size(width, height), 0, 0, cv::INTER_LINEAR);
    if (impl.full.empty() || impl.full.size() != pixels.size() || impl.full.type() != CV_8UC3)
        return true;
    for (int y = 0; y < height; ++y) {
        const auto* from = impl.full.ptr<cv::Vec3b>(y);
        auto* to = rgba + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            to[4 * x] = from[x][2];
            to[4 * x + 1] = from[x][1];
            to[4 * x + 2] = from[x][0];
        }
    }
    return true;
}
