/*
 * Puts the face, retouch, enhancement, shot and model-file features behind one IU7LocalAi object
 * and registers it during static initialisation. Calls are forwarded with their arguments
 * unchanged. The object has no fields: face and retouch calls go to process-wide instances, so
 * whatever a load call prepares there is what later calls use, whichever caller made it.
 */
#include "aimodels/U7LocalAi.h"

#include "beauty/U7BeautyRetouchEngine.h"
#include "enhance/EnhanceJob.h"
#include "faces/U7FacePrivacyEngine.h"
#include "onnx/ModelFileCheck.h"
#include "shots/U7ShotBoundaryDetector.h"

namespace {

/// The module's features: each entry hands over to the process's model of its kind.
class LocalAiModule final : public IU7LocalAi {
public:
    bool LoadFaceModels(std::string* error) override { return Faces().EnsureLoaded(error); }
    // The answer can turn from false to true while the process runs, as a later LoadFaceModels
    // picks up an embedder file that was not there before.
    bool HasFaceEmbedder() override { return Faces().HasEmbedder(); }
    // Nothing is caught here: a failed model run reaches the caller as an exception, not as an
    // empty list. A stride of 0 stands for packed rows, so 7680 bytes at a width of 1920.
    std::vector<U7FaceDetection> DetectFaces(const std::uint8_t* rgba, int width, int height, int stride) override
    {
        return Faces().DetectRgba(rgba, width, height, stride);
    }
    // False covers both a missing embedder and a face that cannot be aligned; HasFaceEmbedder
    // tells the two apart.
    bool EmbedFace(const std::uint8_t* rgba, int width, int height, int stride, const U7FaceDetection& face,
                   std::vector<float>& embedding) override
    {
        return Faces().EmbedRgba(rgba, width, height, stride, face, embedding);
    }
    void FaceThumbnail(const std::uint8_t* rgba, int width, int height, int stride, const U7FaceDetection& face,
                       std::vector<std::uint8_t>& pixels, int& thumbWidth, int& thumbHeight) override
    {
        Faces().MakeThumbRgba(rgba, width, height, stride, face, pixels, thumbWidth, thumbHeight);
    }
    // There is no stride to pass, so a frame with padded rows must be packed to width x 4 bytes
    // first. The call is static and needs no loaded model.
    void CoverFaces(std::uint8_t* rgba, int width, int height, const std::vector<U7FaceBox>& boxes,
                    const U7FacePrivacyParams& settings) override
    {
        U7FacePrivacyEngine::MosaicRgba(rgba, width, height, boxes, settings);
    }

    bool WouldRetouch(const U7BeautyRetouchState& state, bool mayLoad) override
    {
        return Beauty().WouldRetouch(state, mayLoad);
    }
    bool RetouchModelsDue(const U7BeautyRetouchState& state) override { return Beauty().LoadDue(state); }
    std::uint32_t RetouchModelsGeneration() override { return Beauty().LoadGeneration(); }
    std::string RetouchShortfall(const U7BeautyRetouchState& state, bool mayLoad) override
    {
        return Beauty().Shortfall(state, mayLoad);
    }
    bool Retouch(std::uint8_t* rgba, int width, int height, int stride, const U7BeautyRetouchState& state,
                 const std::string& cacheKey) override
    {
        return Beauty().ApplyRgba(rgba, width, height, stride, state, cacheKey);
    }

    bool EnhanceVideo(const U7EnhanceRequest& request, QString* detail) override
    {
        return enhance::EnhanceVideo(request, detail);
    }
    bool EnhanceStill(const U7EnhanceRequest& request, QString* detail) override
    {
        return enhance::EnhanceStill(request, detail);
    }
    QImage FirstVideoFrame(const QString& path) override { return enhance::FirstVideoFrame(path); }

    bool LoadShotModel(std::string* error) override { return U7ShotBoundaryDetector().EnsureLoaded(error); }
    bool InferShotWindow(const std::uint8_t* frames, float* centre, std::string* error) override
    {
        return U7ShotBoundaryDetector().InferCenter(frames, centre, error);
    }

    QString CheckModelFile(const QString& path, const U7ModelContract& contract) override
    {
        return onnxcheck::CheckModelFile(path, contract);
    }

private:
    static U7FacePrivacyEngine& Faces() { return U7FacePrivacyEngine::Instance(); }
    static U7BeautyRetouchEngine& Beauty() { return U7BeautyRetouchEngine::Instance(); }
};

/// Hands the features to the engine as the module is loaded, before its loader returns.
[[maybe_unused]] const bool kRegistered = [] {
    // Static storage lets the object outlive this lambda, so a reference to it stays valid after
    // registration.
    static LocalAiModule features;
    U7LocalAi::Register(features);
    return true;
}();

} // namespace
