#pragma once

#include "aimodels/U7BeautyRetouchState.h"
#include "aimodels/U7FacePrivacyAnalysis.h"
#include "aimodels/U7FacePrivacyParams.h"
#include "aimodels/U7ModelStoreCheck.h"

#include <QImage>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

/// The frames that the shot-boundary network looks at: windows of small RGB frames, rows from the top, frames in time
/// order. For the 50 frames in the middle of a 100-frame window it gives the probability that a new shot begins there.
struct U7ShotWindow {
    static constexpr int kWidth = 48;
    static constexpr int kHeight = 27;
    static constexpr int kFrames = 100;
    static constexpr int kCenterFrames = 50;
    static constexpr std::size_t kFrameBytes = std::size_t{kWidth} * kHeight * 3;
    static constexpr std::size_t kBytes = kFrameBytes * kFrames;
};

/// One enhancement of one file into another, at HD (level 1) or ultra HD (level 2 and above).
struct U7EnhanceRequest {
    QString source;
    QString output;
    int level = 1;
    /// Noticed between frames; may be null.
    const std::atomic<bool>* cancel = nullptr;
    /// The share of the picture done, 0 to `pictureShare`, each value once; may be empty.
    std::function<void(int)> progress;
    int pictureShare = 100;
};

/// The local AI features: face finding and covering, the beauty retouch, enhancement, the shot-boundary network and
/// the check of a model file. They live in a module of their own, with the image and inference libraries that only
/// they need, so that a draft that uses none of them never loads those. The module fills this table as it is loaded.
/// Every entry may be called from any thread; each says below what it serialises.
class IU7LocalAi {
public:
    virtual ~IU7LocalAi() = default;

    /// Faces, through the process's one detector and embedder, whose runs follow each other. Pixels are 8-bit RGBA,
    /// top row first; a stride of 0 or less means width x 4.
    /// Loads the detector once, and the embedder as soon as its file is there; false with a reason without a detector.
    virtual bool LoadFaceModels(std::string* error) = 0;
    virtual bool HasFaceEmbedder() = 0;
    /// The plausible faces of a frame. Errors of a model run pass to the caller as exceptions.
    virtual std::vector<U7FaceDetection> DetectFaces(const std::uint8_t* rgba, int width, int height, int stride) = 0;
    /// The face's identity as a vector of unit length; false, with it empty, without an embedder.
    virtual bool EmbedFace(const std::uint8_t* rgba, int width, int height, int stride, const U7FaceDetection& face,
                           std::vector<float>& embedding) = 0;
    /// The face's box at 48 x 48, RGBA; empty when the box lies outside the frame.
    virtual void FaceThumbnail(const std::uint8_t* rgba, int width, int height, int stride, const U7FaceDetection& face,
                               std::vector<std::uint8_t>& pixels, int& thumbWidth, int& thumbHeight) = 0;
    /// Covers the faces in place (or all but them when the settings invert it). Rows are packed.
    virtual void CoverFaces(std::uint8_t* rgba, int width, int height, const std::vector<U7FaceBox>& boxes,
                            const U7FacePrivacyParams& settings) = 0;

    /// The beauty retouch, one frame at a time for the whole process.
    /// Whether a frame in that state would be retouched with the models there are, loading them when due where
    /// `mayLoad` says so; otherwise with those loaded already.
    virtual bool WouldRetouch(const U7BeautyRetouchState& state, bool mayLoad) = 0;
    /// Whether `WouldRetouch` with loading would now load a model or look for a missing one that a frame in that state
    /// asks for. Answers at once: it loads nothing, and waits for no retouch or load under way.
    virtual bool RetouchModelsDue(const U7BeautyRetouchState& state) = 0;
    /// Grows by one each time a pair of beauty models is loaded.
    virtual std::uint32_t RetouchModelsGeneration() = 0;
    /// Why a frame in that state would be drawn without a stage that it asks for, loading the models when due where
    /// `mayLoad` says so: the stage's models are missing or did not load. Empty when every stage asked for would run,
    /// or, without loading, when its models were never looked for. English.
    virtual std::string RetouchShortfall(const U7BeautyRetouchState& state, bool mayLoad) = 0;
    /// Retouches RGBA pixels in place; `cacheKey` names the clip whose faces are followed between its frames. False,
    /// with the pixels unchanged, when there is nothing to do.
    virtual bool Retouch(std::uint8_t* rgba, int width, int height, int stride, const U7BeautyRetouchState& state,
                         const std::string& cacheKey) = 0;

    /// Enhancement, on the caller's thread. Writes the enhanced picture of a video (without its sound) or of a still
    /// picture; false when it cannot, or is cancelled, with the library's own words in `detail` where it said any.
    virtual bool EnhanceVideo(const U7EnhanceRequest& request, QString* detail) = 0;
    virtual bool EnhanceStill(const U7EnhanceRequest& request, QString* detail) = 0;
    /// The first frame of a video, upright; null when it has none.
    virtual QImage FirstVideoFrame(const QString& path) = 0;

    /// The shot-boundary network, one process-wide session behind one lock. Error texts are English.
    virtual bool LoadShotModel(std::string* error) = 0;
    /// Runs one window of `U7ShotWindow::kBytes` and writes its `kCenterFrames` probabilities.
    virtual bool InferShotWindow(const std::uint8_t* frames, float* centre, std::string* error) = 0;

    /// Empty when the inference runtime loads the file and it meets the contract; otherwise the reason, for the user.
    virtual QString CheckModelFile(const QString& path, const U7ModelContract& contract) = 0;
};

/// Where the local AI features are found. The module is loaded from beside the engine library the first time a
/// feature asks for it, once for the process, whichever thread asks.
namespace U7LocalAi {

/// The module's file name, beside the engine library.
inline constexpr char kModuleFile[] = "libU7videoAI.so";

/// The features, loading the module if it is not loaded yet; null, with the reason for the user in `error`, when it
/// cannot be loaded. A module that failed is not tried again in this process.
IU7LocalAi* Load(QString* error = nullptr);
/// The features when the module is loaded already; null otherwise, with the reason in `error` where loading it was
/// tried and failed. Never loads it.
IU7LocalAi* IfLoaded(QString* error = nullptr);
/// Whether loading the module was tried in this process, and so `Load` would load nothing.
bool Tried();
/// The module's part: hands over its features as it is loaded. They must live as long as the process.
void Register(IU7LocalAi& features);

/// Whether the effects of a frame (hiding faces where `hidesFaces`, a retouch where `beauty` is given) would now load
/// the module or a model, or look for a missing one. Answers at once and loads nothing, so that a frame gathered under
/// its scene's lock asks its work, done without the lock, for the load, and shows the effects once it is done.
bool EffectModelsDue(bool hidesFaces, const U7BeautyRetouchState* beauty);
/// Loads what those effects need; slow, and so not on a thread that holds a scene.
void LoadEffectModels(const U7BeautyRetouchState* beauty);

/// Called where the module is loaded and where a model file is read into an inference session: slow work, which
/// must not run on a thread that holds a scene (`scene_waits::MayWorkSlowly`). It also serves the delay of tests.
void LoadingModel();
/// For tests, which need a model that takes long to load: from now on the module's loading and each model's reading
/// lasts at least this much longer, spent as it loads. Zero, the default, ends any such wait at once.
void SetTestLoadDelay(std::chrono::milliseconds delay);
/// Whether a load is spending the delay of tests now.
bool LoadingUnderTestDelay();
} // namespace U7LocalAi
