/*
 * Runs models on ONNX Runtime, which is opened at run time and called through a table of function
 * pointers. TheRuntime loads the library once for the process; Load builds options and a session,
 * reads the names, types and shapes the model declares, and stores them in State; Run wraps the
 * caller's buffers as tensors, runs the session and copies the results out as floats. Calls that
 * give a status pass through a Checker, which turns it into a bool and an error text, while Owned
 * releases runtime objects on each way out. A model must be loaded before Run, and Run takes
 * default names from what Load stored.
 */
#include "onnx/U7OnnxSession.h"

#include "PlatformPaths.h"
#include "aimodels/U7LocalAi.h"
#include "onnx/OrtCApi.h"

#include <QFileInfo>

#include <dlfcn.h>

#include <mutex>
#include <new>

namespace {

constexpr char kLibraryName[] = "libonnxruntime.so.1";

/// The library, its table and the process's one environment. Made on first use and never freed: sessions of worker
/// threads may still be released while the process ends.
struct Runtime {
    ort::Api api{};
    // Doubles as the sign of success: it is set only when all steps of loading went well.
    ort::Env* env = nullptr;
    std::string version;
    std::string error;

    bool Ready() const { return env != nullptr; }
};

// The static is initialised once, even when several threads arrive together. A failure is kept
// just the same: a library installed later is not noticed until the process starts again.
const Runtime& TheRuntime()
{
    static const Runtime* runtime = [] {
        auto* made = new Runtime;
        const QString besideEngine = platform::ProgramFolder() + '/' + kLibraryName;
        // A copy beside the program wins over the system's search path. If that copy exists but
        // cannot be loaded, the system's is not tried.
        void* library = QFileInfo::exists(besideEngine) ? dlopen(besideEngine.toUtf8().constData(), RTLD_NOW)
                                                        : dlopen(kLibraryName, RTLD_NOW);
        if (!library) {
            // dlerror may return null, and building a std::string from null is undefined, so the
            // library name stands in.
            const char* reason = dlerror();
            made->error = std::string("ONNX Runtime cannot be loaded: ") + (reason ? reason : kLibraryName);
            return made;
        }
        // Each step passes null on to the next, so one test of `table` covers them all.
        const auto getBase = reinterpret_cast<ort::GetApiBaseFn>(dlsym(library, ort::kGetApiBaseSymbol));
        const ort::ApiBase* base = getBase ? getBase() : nullptr;
        const void* table = base ? base->GetApi(ort::kApiVersion) : nullptr;
        if (!table) {
            made->error = "ONNX Runtime is too old: it has no API version " + std::to_string(ort::kApiVersion);
            return made;
        }
        made->version = base->GetVersionString();
        // Must come before the first Get, which reads through this pointer.
        made->api.slots = static_cast<const void* const*>(table);
        ort::Status* status = made->api.Get<ort::CreateEnv>()(ort::kLogWarning, "veldra", &made->env);
        if (status) {
            // The text belongs to the status, so it is copied before the status is released.
            made->error = made->api.Get<ort::GetErrorMessage>()(status);
            made->api.Get<ort::ReleaseStatus>()(status);
            made->env = nullptr;
        }
        return made;
    }();
    return *runtime;
}

/// Turns a status into a result, keeping its text; releases it.
class Checker {
public:
    // Keeps references only: the table and the error string must outlive the checker. `error` may
    // be null when nobody wants the text.
    Checker(const ort::Api& api, std::string* error) : m_api(api), m_error(error) {}

    // Used as `if (!check(call)) return false;`. Success leaves the error string untouched, so a
    // caller must go by the returned bool and not by whether the string is empty.
    bool operator()(ort::Status* status) const
    {
        if (!status)
            return true;
        if (m_error)
            *m_error = m_api.Get<ort::GetErrorMessage>()(status);
        m_api.Get<ort::ReleaseStatus>()(status);
        return false;
    }

    // Always false, so that callers can write `return check.Fail(...)`. It does not read the table
    // and therefore works when the runtime could not be loaded.
    bool Fail(const std::string& text) const
    {
        if (m_error)
            *m_error = text;
        return false;
    }

private:
    const ort::Api& m_api;
    std::string* m_error;
};

/// Owns one object of the runtime and releases it through its entry.
template <typename T, typename ReleaseEntry>
class Owned {
public:
    explicit Owned(const ort::Api& api) : m_api(api) {}
    ~Owned() { Reset(); }
    // Two copies would release the same object twice.
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;

    // For the runtime's out parameters: the call writes the new object straight into this owner.
    // Whatever was held is released first, so reuse does not leak.
    T** Out()
    {
        Reset();
        return &m_object;
    }
    T* Get() const { return m_object; }
    // Gives the object up without releasing it; from here on the caller must do that.
    T* Release() { return std::exchange(m_object, nullptr); }
    void Reset()
    {
        // The member is cleared before the release, so a second Reset or the destructor finds
        // nothing left to do.
        if (T* object = std::exchange(m_object, nullptr))
            m_api.Get<ReleaseEntry>()(object);
    }

private:
    const ort::Api& m_api;
    T* m_object = nullptr;
};

using OwnedOptions = Owned<ort::SessionOptions, ort::ReleaseSessionOptions>;
using OwnedSession = Owned<ort::Session, ort::ReleaseSession>;
using OwnedValue = Owned<ort::Value, ort::ReleaseValue>;
using OwnedTypeInfo = Owned<ort::TypeInfo, ort::ReleaseTypeInfo>;
using OwnedShapeInfo = Owned<ort::TensorTypeAndShapeInfo, ort::ReleaseTensorTypeAndShapeInfo>;
using OwnedMemoryInfo = Owned<ort::MemoryInfo, ort::ReleaseMemoryInfo>;
using OwnedCudaOptions = Owned<ort::CudaProviderOptions, ort::ReleaseCUDAProviderOptions>;

// Serves both the shapes a model declares and those of actual results. On failure `shape` may
// already have been changed, so callers must drop what they were filling.
bool ReadShape(const ort::Api& api, const ort::TensorTypeAndShapeInfo* info, U7OnnxType* type,
               std::vector<std::int64_t>* shape, const Checker& check)
{
    U7OnnxType element = U7OnnxType::Undefined;
    std::size_t rank = 0;
    if (!check(api.Get<ort::GetTensorElementType>()(info, &element)) ||
        !check(api.Get<ort::GetDimensionsCount>()(info, &rank)))
        return false;
    // The runtime writes into memory the caller provides, so the vector gets its full size first.
    // A scalar has rank 0: its shape stays empty and there is nothing to fetch.
    shape->assign(rank, 0);
    if (rank > 0 && !check(api.Get<ort::GetDimensions>()(info, shape->data(), rank)))
        return false;
    *type = element;
    return true;
}

// The name and type functions come in as arguments, so the same loop reads inputs and outputs. A
// failure leaves `infos` half filled.
template <typename GetName, typename GetTypeInfo>
bool ReadTensorInfos(const ort::Api& api, const ort::Session* session, std::size_t count, GetName getName,
                     GetTypeInfo getTypeInfo, std::vector<U7OnnxTensorInfo>* infos, const Checker& check)
{
    ort::Allocator* allocator = nullptr;
    if (!check(api.Get<ort::GetAllocatorWithDefaultOptions>()(&allocator)))
        return false;
    infos->assign(count, {});
    for (std::size_t index = 0; index < count; ++index) {
        U7OnnxTensorInfo& info = (*infos)[index];
        char* name = nullptr;
        if (!check(getName(session, index, allocator, &name)))
            return false;
        // Copied and then given back to the allocator it came from, before the next call that can
        // return early, so the name does not leak.
        info.name = name ? name : "";
        check(api.Get<ort::AllocatorFree>()(allocator, name));
        OwnedTypeInfo typeInfo(api);
        if (!check(getTypeInfo(session, index, typeInfo.Out())))
            return false;
        // Points into `typeInfo` and is valid only as long as that lives, which is to the end of
        // this pass.
        const ort::TensorTypeAndShapeInfo* tensorInfo = nullptr;
        if (!check(api.Get<ort::CastTypeInfoToTensorInfo>()(typeInfo.Get(), &tensorInfo)))
            return false;
        // A sequence or a map has no tensor shape; it stays of undefined type.
        if (tensorInfo && !ReadShape(api, tensorInfo, &info.type, &info.shape, check))
            return false;
    }
    return true;
}

// Fills a set of provider options by key and value, then attaches it to the session options. The
// set itself is released on return.
bool ApplyCuda(const ort::Api& api, ort::SessionOptions* options, const U7OnnxSessionOptions& wanted,
               const Checker& check)
{
    OwnedCudaOptions cuda(api);
    if (!check(api.Get<ort::CreateCUDAProviderOptions>()(cuda.Out())))
        return false;
    // The device number travels as text like all other options: device 1 becomes {"device_id",
    // "1"}.
    std::vector<std::pair<std::string, std::string>> entries{{"device_id", std::to_string(wanted.cudaDevice)}};
    entries.insert(entries.end(), wanted.cudaOptions.begin(), wanted.cudaOptions.end());
    // These point into the strings of `entries`, which must not change until the update below is
    // done.
    std::vector<const char*> keys;
    std::vector<const char*> values;
    // Bound by reference on purpose: copies would die with each pass and leave the stored pointers
    // dangling.
    for (const auto& [key, value] : entries) {
        keys.push_back(key.c_str());
        values.push_back(value.c_str());
    }
    return check(api.Get<ort::UpdateCUDAProviderOptions>()(cuda.Get(), keys.data(), values.data(), keys.size())) &&
           check(api.Get<ort::SessionOptionsAppendExecutionProvider_CUDA_V2>()(options, cuda.Get()));
}

// A failure may leave `options` holding a partly configured object, which its owner still
// releases.
bool MakeOptions(const ort::Api& api, const U7OnnxSessionOptions& wanted, OwnedOptions* options, const Checker& check)
{
    if (!check(api.Get<ort::CreateSessionOptions>()(options->Out())))
        return false;
    ort::SessionOptions* made = options->Get();
    if (!check(api.Get<ort::SetSessionExecutionMode>()(made, wanted.sequential ? ort::kSequential : ort::kParallel)) ||
        !check(api.Get<ort::SetSessionGraphOptimizationLevel>()(made, wanted.graphOptimizationLevel)))
        return false;
    // Zero or less makes no call at all, which keeps the runtime's own default.
    if (wanted.interOpThreads > 0 && !check(api.Get<ort::SetInterOpNumThreads>()(made, wanted.interOpThreads)))
        return false;
    if (wanted.intraOpThreads > 0 && !check(api.Get<ort::SetIntraOpNumThreads>()(made, wanted.intraOpThreads)))
        return false;
    if (wanted.cpuMemArena && !check(api.Get<ort::EnableCpuMemArena>()(made)))
        return false;
    if (wanted.memPattern && !check(api.Get<ort::EnableMemPattern>()(made)))
        return false;
    for (const auto& [key, value] : wanted.configEntries) {
        if (!check(api.Get<ort::AddSessionConfigEntry>()(made, key.c_str(), value.c_str())))
            return false;
    }
    // CUDA comes last, and failing to get it fails the whole set of options; there is no silent
    // fall back to the CPU at this level.
    return !wanted.useCuda || ApplyCuda(api, made, wanted, check);
}

// T must be the tensor's real element type and `data` must hold `count` of them, since nothing
// here can check either. Floats hold whole numbers exactly up to 16777216, so larger integers may
// be rounded: 16777217 becomes 16777216.
template <typename T>
void CopyAsFloats(const void* data, std::size_t count, std::vector<float>* values)
{
    const T* typed = static_cast<const T*>(data);
    values->resize(count);
    for (std::size_t index = 0; index < count; ++index)
        (*values)[index] = static_cast<float>(typed[index]);
}

bool CopyValues(U7OnnxType type, const void* data, std::size_t count, std::vector<float>* values)
{
    switch (type) {
    case U7OnnxType::Float: CopyAsFloats<float>(data, count, values); return true;
    case U7OnnxType::UInt8: CopyAsFloats<std::uint8_t>(data, count, values); return true;
    case U7OnnxType::Int8: CopyAsFloats<std::int8_t>(data, count, values); return true;
    case U7OnnxType::UInt16: CopyAsFloats<std::uint16_t>(data, count, values); return true;
    case U7OnnxType::Int16: CopyAsFloats<std::int16_t>(data, count, values); return true;
    case U7OnnxType::Int32: CopyAsFloats<std::int32_t>(data, count, values); return true;
    case U7OnnxType::Int64: CopyAsFloats<std::int64_t>(data, count, values); return true;
    case U7OnnxType::Bool: CopyAsFloats<bool>(data, count, values); return true;
    case U7OnnxType::Double: CopyAsFloats<double>(data, count, values); return true;
    case U7OnnxType::UInt32: CopyAsFloats<std::uint32_t>(data, count, values); return true;
    case U7OnnxType::UInt64: CopyAsFloats<std::uint64_t>(data, count, values); return true;
    // Types not listed above are refused, and `values` is left as it was.
    default: return false;
    }
}

// {1, 3, 2, 2} gives 12 and an empty shape gives 1, the single value of a scalar. A negative size
// means the count is unknown and gives 0, as does a size of 0.
std::size_t ElementsOf(const std::vector<std::int64_t>& shape)
{
    std::size_t count = 1;
    for (const std::int64_t dimension : shape) {
        if (dimension < 0)
            return 0;
        count *= static_cast<std::size_t>(dimension);
    }
    return count;
}

} // namespace

U7OnnxInput U7OnnxInput::Float(std::vector<std::int64_t> shape, std::span<const float> values, std::string name)
{
    // The braces follow the member order name, shape, floats, bytes. The side left empty is how
    // Run tells which kind of input it was given.
    return {std::move(name), std::move(shape), values, {}};
}

U7OnnxInput U7OnnxInput::UInt8(std::vector<std::int64_t> shape, std::span<const std::uint8_t> values, std::string name)
{
    return {std::move(name), std::move(shape), {}, values};
}

std::size_t U7OnnxOutput::ElementCount() const
{
    return ElementsOf(shape);
}

struct U7OnnxSession::State {
    // A plain pointer without a destructor behind it: Unload is what releases it, so a State must
    // not be overwritten or dropped while it holds a session.
    ort::Session* session = nullptr;
    bool usesCuda = false;
    std::vector<U7OnnxTensorInfo> inputs;
    std::vector<U7OnnxTensorInfo> outputs;
};

U7OnnxSession::U7OnnxSession() : m_state(std::make_unique<State>()) {}

U7OnnxSession::~U7OnnxSession()
{
    // Unload reads through the pointer without testing it.
    if (m_state)
        Unload();
}

U7OnnxSession::U7OnnxSession(U7OnnxSession&& other) noexcept : m_state(std::exchange(other.m_state, {}))
{
    // The other methods use m_state without a null test, so the object moved from gets a new empty
    // State and simply counts as unloaded.
    other.m_state = std::make_unique<State>();
}

U7OnnxSession& U7OnnxSession::operator=(U7OnnxSession&& other) noexcept
{
    if (this != &other) {
        // The session held here is released first, so the swap hands `other` an empty State.
        // Without the test for self-assignment this would unload the very model being kept.
        Unload();
        std::swap(m_state, other.m_state);
    }
    return *this;
}

bool U7OnnxSession::RuntimeAvailable(std::string* versionOrError)
{
    // The first call in the process loads the library, so it can take longer than later ones.
    const Runtime& runtime = TheRuntime();
    if (versionOrError)
        *versionOrError = runtime.Ready() ? runtime.version : runtime.error;
    return runtime.Ready();
}

bool U7OnnxSession::Load(const QString& modelPath, const U7OnnxSessionOptions& options, std::string* error)
{
    return Load(modelPath.toStdString(), options, error);
}

bool U7OnnxSession::Load(const std::string& modelPath, const U7OnnxSessionOptions& options, std::string* error)
{
    U7LocalAi::LoadingModel();
    // Comes before the checks, so any failure below leaves no model loaded, and the old model's
    // memory is free before the new one needs it.
    Unload();
    const Runtime& runtime = TheRuntime();
    const ort::Api& api = runtime.api;
    const Checker check(api, error);
    // Has to precede the first use of `api`, whose table is null when the library could not be
    // loaded.
    if (!runtime.Ready())
        return check.Fail(runtime.error);
    const QFileInfo file(QString::fromStdString(modelPath));
    // isFile() is false for a folder as well as for a missing path.
    if (modelPath.empty() || !file.isFile())
        return check.Fail("model file not found: " + modelPath);
    try {
        // From here each early return releases what was made so far. The session is declared after
        // its options and so goes before them.
        OwnedOptions sessionOptions(api);
        if (!MakeOptions(api, options, &sessionOptions, check))
            return false;
        OwnedSession session(api);
        if (!check(api.Get<ort::CreateSession>()(runtime.env, modelPath.c_str(), sessionOptions.Get(), session.Out())))
            return false;
        std::size_t inputCount = 0;
        std::size_t outputCount = 0;
        if (!check(api.Get<ort::SessionGetInputCount>()(session.Get(), &inputCount)) ||
            !check(api.Get<ort::SessionGetOutputCount>()(session.Get(), &outputCount)))
            return false;
        // Collected in a local and moved into place at the end, so a failure halfway does not
        // leave a half-read model behind.
        State loaded;
        if (!ReadTensorInfos(api, session.Get(), inputCount, api.Get<ort::SessionGetInputName>(),
                             api.Get<ort::SessionGetInputTypeInfo>(), &loaded.inputs, check) ||
            !ReadTensorInfos(api, session.Get(), outputCount, api.Get<ort::SessionGetOutputName>(),
                             api.Get<ort::SessionGetOutputTypeInfo>(), &loaded.outputs, check))
            return false;
        // Only after the last step that can fail: until here the owner would release the session,
        // from here Unload has to.
        loaded.session = session.Release();
        loaded.usesCuda = options.useCuda;
        *m_state = std::move(loaded);
        return true;
    } catch (const std::bad_alloc&) {
        return check.Fail("out of memory while loading the model");
    }
}

// Options are taken by value, so switching CUDA on and off does not reach the caller's copy. Any
// failure of the first attempt leads to the second, so a missing file is tried twice and reported
// by the CPU attempt.
bool U7OnnxSession::LoadPreferringCuda(const QString& modelPath, U7OnnxSessionOptions options, std::string* error)
{
    options.useCuda = true;
    if (Load(modelPath, options, nullptr))
        return true;
    options.useCuda = false;
    return Load(modelPath, options, error);
}

void U7OnnxSession::Unload()
{
    // An object that never loaded a model does not touch the runtime here, so destroying it does
    // not load the library.
    if (m_state->session)
        TheRuntime().api.Get<ort::ReleaseSession>()(m_state->session);
    *m_state = {};
}

bool U7OnnxSession::IsLoaded() const
{
    return m_state->session != nullptr;
}

bool U7OnnxSession::UsesCuda() const
{
    return m_state->usesCuda;
}

// The reference looks into the current State; a later Load or Unload replaces its contents, so
// copy what must last longer.
const std::vector<U7OnnxTensorInfo>& U7OnnxSession::Inputs() const
{
    return m_state->inputs;
}

const std::vector<U7OnnxTensorInfo>& U7OnnxSession::Outputs() const
{
    return m_state->outputs;
}

bool U7OnnxSession::Run(const std::vector<U7OnnxInput>& inputs, std::vector<U7OnnxOutput>& outputs, std::string* error,
                        const std::vector<std::size_t>& outputIndices)
{
    // Emptied first and filled only at the very end, so a failed run does not leave old or partial
    // results.
    outputs.clear();
    const ort::Api& api = TheRuntime().api;
    const Checker check(api, error);
    if (!m_state->session)
        return check.Fail("no model is loaded");
    if (inputs.size() != m_state->inputs.size())
        return check.Fail("the model takes " + std::to_string(m_state->inputs.size()) + " inputs, not " +
                          std::to_string(inputs.size()));
    // With three outputs, an empty list becomes {0, 1, 2}; {2, 0} returns the third output and
    // then the first.
    std::vector<std::size_t> wanted = outputIndices;
    if (wanted.empty()) {
        for (std::size_t index = 0; index < m_state->outputs.size(); ++index)
            wanted.push_back(index);
    }
    try {
        // Tells the runtime that the wrapped input buffers lie in ordinary CPU memory.
        OwnedMemoryInfo memory(api);
        if (!check(api.Get<ort::CreateCpuMemoryInfo>()(ort::kArenaAllocator, ort::kMemTypeDefault, memory.Out())))
            return false;
        // Held by pointer because Owned can be neither copied nor moved. The list keeps the
        // tensors alive until the run is over; `inputPointers` merely borrows them.
        std::vector<std::unique_ptr<OwnedValue>> inputValues;
        std::vector<const ort::Value*> inputPointers;
        std::vector<const char*> inputNames;
        for (std::size_t index = 0; index < inputs.size(); ++index) {
            const U7OnnxInput& input = inputs[index];
            const bool isFloat = !input.floats.empty();
            // True when both spans are filled or both are empty. An input without any values is
            // therefore refused too.
            if (isFloat == !input.bytes.empty())
                return check.Fail("input " + std::to_string(index) + " must hold either floats or bytes");
            const std::size_t count = isFloat ? input.floats.size() : input.bytes.size();
            // Floats of shape {1, 3, 2, 2} must number 12. An empty shape is refused on its own,
            // since ElementsOf would count it as 1 and let a single value through.
            if (input.shape.empty() || ElementsOf(input.shape) != count)
                return check.Fail("input " + std::to_string(index) + " holds " + std::to_string(count) +
                                  " values, which its shape does not");
            // The runtime takes a mutable pointer but does not write into an input.
            void* data = isFloat ? static_cast<void*>(const_cast<float*>(input.floats.data()))
                                 : static_cast<void*>(const_cast<std::uint8_t*>(input.bytes.data()));
            auto value = std::make_unique<OwnedValue>(api);
            // The tensor refers to the caller's buffer instead of copying it. The size is in
            // bytes: 12 floats make 48, 12 bytes stay 12.
            if (!check(api.Get<ort::CreateTensorWithDataAsOrtValue>()(
                    memory.Get(), data, count * (isFloat ? sizeof(float) : 1), input.shape.data(), input.shape.size(),
                    isFloat ? U7OnnxType::Float : U7OnnxType::UInt8, value->Out())))
                return false;
            inputPointers.push_back(value->Get());
            inputValues.push_back(std::move(value));
            // The pointers reach into `inputs` or the stored model description, neither of which
            // changes during the run.
            inputNames.push_back(input.name.empty() ? m_state->inputs[index].name.c_str() : input.name.c_str());
        }
        std::vector<const char*> outputNames;
        for (const std::size_t index : wanted) {
            if (index >= m_state->outputs.size())
                return check.Fail("the model has no output " + std::to_string(index));
            outputNames.push_back(m_state->outputs[index].name.c_str());
        }
        // A null entry asks the runtime to allocate that output itself, which makes us responsible
        // for releasing it.
        std::vector<ort::Value*> results(outputNames.size(), nullptr);
        const bool ran =
            check(api.Get<ort::Run>()(m_state->session, nullptr, inputNames.data(), inputPointers.data(),
                                      inputPointers.size(), outputNames.data(), outputNames.size(), results.data()));
        // Ownership is taken before looking at `ran`, so values are released even if the run
        // failed after producing some of them.
        std::vector<std::unique_ptr<OwnedValue>> owned;
        for (ort::Value* result : results) {
            owned.push_back(std::make_unique<OwnedValue>(api));
            *owned.back()->Out() = result;
        }
        if (!ran)
            return false;
        std::vector<U7OnnxOutput> copied(results.size());
        for (std::size_t index = 0; index < results.size(); ++index) {
            U7OnnxOutput& output = copied[index];
            output.name = outputNames[index];
            ort::Value* result = results[index];
            int isTensor = 0;
            // A failed check has already stored the runtime's text, so only a missing value needs
            // a message of our own.
            if (!result || !check(api.Get<ort::IsTensor>()(result, &isTensor)))
                return result ? false : check.Fail("the model gave no value for output " + output.name);
            if (!isTensor)
                return check.Fail("output " + output.name + " is not a tensor");
            OwnedShapeInfo shape(api);
            if (!check(api.Get<ort::GetTensorTypeAndShape>()(result, shape.Out())) ||
                !ReadShape(api, shape.Get(), &output.type, &output.shape, check))
                return false;
            void* data = nullptr;
            // Relies on the shape just read by ReadShape, which for a result holds actual sizes.
            const std::size_t count = output.ElementCount();
            if (!check(api.Get<ort::GetTensorMutableData>()(result, &data)))
                return false;
            // A tensor with no elements may come without data. It is returned with its name, type
            // and shape and an empty `values`, and its type is not tested for being numeric.
            if (count > 0 && !data)
                return check.Fail("output " + output.name + " has no data");
            if (count > 0 && !CopyValues(output.type, data, count, &output.values))
                return check.Fail("output " + output.name + " is not numeric");
        }
        // Everything has been copied by now, so the runtime's values can go when the function
        // returns.
        outputs = std::move(copied);
        return true;
    } catch (const std::bad_alloc&) {
        outputs.clear();
        return check.Fail("out of memory while running the model");
    }
}
