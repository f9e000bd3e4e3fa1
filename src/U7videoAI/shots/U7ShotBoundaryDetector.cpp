/*
 * Scores windows of frames for shot starts with one ONNX session shared by the process.
 * `InferCenter` takes the lock, loads the model if needed, feeds it the window and has
 * `ParseShotOutput` turn the output chosen by `OutputIndex` into probabilities. Loading tries CUDA
 * first, then the CPU; a CUDA session that fails while running is replaced by a CPU one and the
 * window is run again. The helpers that touch the session take no lock themselves, so their
 * callers must hold it.
 */
#include "shots/U7ShotBoundaryDetector.h"

#include "aimodels/U7ModelStore.h"
#include "onnx/U7OnnxSession.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

// The frames left out on either side of the centre: (100 - 50) / 2 = 25, so the first score read
// is that of frame 25.
constexpr int kCentreOffset = (U7ShotBoundaryDetector::kWindowFrames - U7ShotBoundaryDetector::kCenterFrames) / 2;
constexpr int kCpuThreads = 2;
constexpr int kCudaThreads = 1;

/// The process's one session of the model, with what was read of it. Guarded by `ModelLock`.
struct ShotModelState {
    U7OnnxSession session;
    std::size_t outputIndex = 0;
    bool usesCuda = false;
    // Input buffers kept between windows, so that their storage is reused; the model's input type
    // decides which one is filled.
    std::vector<std::uint8_t> bytes;
    std::vector<float> floats;
};

std::mutex& ModelLock()
{
    static std::mutex lock;
    return lock;
}

/// Never destroyed: a worker may still hold the lock while the process ends.
ShotModelState& State()
{
    static auto* state = new ShotModelState;
    return *state;
}

void SetError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

/// Picks the output to read; a model without inputs or outputs cannot serve.
bool ReadShotModelIo(std::string* error)
{
    ShotModelState& state = State();
    if (!state.session.IsLoaded()) {
        SetError(error, "session missing");
        return false;
    }
    if (state.session.Inputs().empty() || state.session.Outputs().empty()) {
        SetError(error, "model has no input or output");
        return false;
    }
    state.outputIndex = U7ShotBoundaryDetector::OutputIndex(state.session.Outputs());
    return true;
}

bool CreateShotSession(const QString& path, bool useCuda, std::string* error)
{
    ShotModelState& state = State();
    U7OnnxSessionOptions options;
    options.intraOpThreads = useCuda ? kCudaThreads : kCpuThreads;
    options.useCuda = useCuda;
    if (!state.session.Load(path, options, error))
        return false;
    state.usesCuda = useCuda;
    if (ReadShotModelIo(error))
        return true;
    // Unloaded again, so that a session that counts as loaded has inputs, outputs and a valid
    // `outputIndex`.
    state.session.Unload();
    return false;
}

/// The caller holds the lock.
bool LoadShotModel(std::string* error)
{
    const QString path = U7ModelStore::FindModelFile(U7ShotBoundaryDetector::kModelFile);
    if (path.isEmpty()) {
        SetError(error, std::string(U7ShotBoundaryDetector::kModelFile) + " not found");
        return false;
    }
    // The CUDA error is dropped, as the CPU is tried next; the caller learns only why the CPU
    // failed.
    return CreateShotSession(path, true, nullptr) || CreateShotSession(path, false, error);
}

bool RunShotModel(const std::uint8_t* frames, float* centre, std::string* error)
{
    ShotModelState& state = State();
    if (!state.session.IsLoaded()) {
        SetError(error, "shot model is not loaded");
        return false;
    }
    const std::vector<std::int64_t> shape{1, U7ShotBoundaryDetector::kWindowFrames, U7ShotBoundaryDetector::kHeight,
                                          U7ShotBoundaryDetector::kWidth, 3};
    const std::size_t size = U7ShotBoundaryDetector::kWindowBytes;
    U7OnnxInput input;
    if (state.session.Inputs()[0].type == U7OnnxType::UInt8) {
        state.bytes.assign(frames, frames + size);
        input = U7OnnxInput::UInt8(shape, state.bytes);
    } else {
        // Other input types get the raw byte values as floats, unscaled: 255 becomes 255.0.
        state.floats.resize(size);
        std::copy(frames, frames + size, state.floats.begin());
        input = U7OnnxInput::Float(shape, state.floats);
    }
    std::vector<U7OnnxOutput> outputs;
    if (!state.session.Run({input}, outputs, error, {state.outputIndex}))
        return false;
    if (outputs.empty()) {
        SetError(error, "shot model returned no output");
        return false;
    }
    return U7ShotBoundaryDetector::ParseShotOutput(outputs[0], centre, error);
}

} // namespace

bool U7ShotBoundaryDetector::EnsureLoaded(std::string* error)
{
    const std::lock_guard lock(ModelLock());
    return State().session.IsLoaded() || LoadShotModel(error);
}

bool U7ShotBoundaryDetector::InferCenter(const std::uint8_t* frames, float* centre, std::string* error)
{
    if (!frames || !centre) {
        SetError(error, "empty frame window");
        return false;
    }
    const std::lock_guard lock(ModelLock());
    ShotModelState& state = State();
    if (!state.session.IsLoaded() && !LoadShotModel(error))
        return false;
    // Kept apart from `error`, since the CPU may yet make good a failed CUDA run.
    std::string runError;
    if (RunShotModel(frames, centre, &runError))
        return true;
    if (!state.usesCuda) {
        SetError(error, runError);
        return false;
    }
    // A CUDA session that fails at run time gives way to the CPU for this and every later window.
    std::string cpuError;
    const QString path = U7ModelStore::FindModelFile(kModelFile);
    if (path.isEmpty() || !CreateShotSession(path, false, &cpuError)) {
        SetError(error, cpuError.empty() ? runError : cpuError);
        return false;
    }
    // The whole window is run again; `centre` is written only once an output has passed its
    // checks, so the failed run left nothing in it.
    return RunShotModel(frames, centre, error);
}

bool U7ShotBoundaryDetector::ModelAvailable()
{
    return U7ShotSplitModelStore::ModelsReady();
}

std::size_t U7ShotBoundaryDetector::OutputIndex(const std::vector<U7OnnxTensorInfo>& outputs)
{
    std::size_t index = 0;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (outputs[i].name == "output" || outputs[i].name.find("single") != std::string::npos)
            index = i;
    }
    return index;
}

bool U7ShotBoundaryDetector::ParseShotOutput(const U7OnnxOutput& output, float* centre, std::string* error)
{
    if (output.type != U7OnnxType::Float) {
        SetError(error, "shot model output is not float");
        return false;
    }
    const auto axis = std::find(output.shape.begin(), output.shape.end(), kWindowFrames);
    if (axis == output.shape.end()) {
        SetError(error, "shot model output has no 100-frame axis");
        return false;
    }
    // The distance from one frame's score to the next: the product of the dimensions after the
    // frame axis, with any below 1 counted as 1. A shape of {1, 100, 2} gives 2, so the first
    // value of each centre frame is read, at 50, 52 and so on to 148.
    std::size_t stride = 1;
    for (auto later = output.shape.end() - 1; later != axis; --later)
        stride *= static_cast<std::size_t>(std::max<std::int64_t>(*later, 1));
    // The furthest index read, so checking it alone covers the loop below.
    const std::size_t last = (kCentreOffset + kCenterFrames - 1) * stride;
    if (output.values.empty() || last >= output.values.size()) {
        SetError(error, "empty shot model output");
        return false;
    }
    bool logits = false;
    for (int m = 0; m < kCenterFrames; ++m) {
        centre[m] = output.values[(m + kCentreOffset) * stride];
        // The margin of 0.01 allows for rounding: 1.005 still passes as a probability.
        logits |= centre[m] < -0.01f || centre[m] > 1.01f;
    }
    // One value outside is enough to convert all 50, as they share a scale: -2 becomes about 0.12
    // and 0 becomes 0.5.
    if (logits) {
        for (int m = 0; m < kCenterFrames; ++m)
            centre[m] = 1.0f / (1.0f + std::exp(-centre[m]));
    }
    return true;
}
