/*
 * Describes ONNX Runtime's C interface by hand: opaque handles, the signature of each function
 * used, and the slot where its pointer sits. The way in is the exported symbol, which yields an
 * ApiBase; its GetApi gives the table for kApiVersion, and Api::Get then turns an entry into a
 * callable pointer. The compiler checks calls against the signature written here, but nothing
 * checks a signature or a slot number against the library. A wrong one calls some other function
 * or passes wrong arguments, so both must agree with the runtime's published C API.
 */
#pragma once

// The few types and entries of ONNX Runtime's C API that Veldra calls. The runtime ships without a header: its API is
// a versioned table of function pointers that only ever grows, so an entry keeps its slot in every later version.
// Only U7OnnxSession.cpp includes this file.

#include "onnx/U7OnnxType.h"

#include <cstddef>
#include <cstdint>

namespace ort {

/// The version of the table that is asked for: every slot below exists in it.
constexpr std::uint32_t kApiVersion = 20;

// These handles are declared and never defined, so code here can pass pointers to them but not
// look inside, copy or delete them. Being distinct types, they let the compiler refuse a Session
// where a Value is expected.
struct Env;
struct Status;
struct Session;
struct SessionOptions;
struct Value;
struct RunOptions;
struct TypeInfo;
// Reached in two ways with different ownership: the cast from a TypeInfo gives a const pointer
// into that object, which must not be released, while GetTensorTypeAndShape makes a new one that
// the caller releases.
struct TensorTypeAndShapeInfo;
struct MemoryInfo;
// The default allocator belongs to the runtime, hence no release entry for it below. Memory it
// gave out, such as a name, goes back through AllocatorFree.
struct Allocator;
struct CudaProviderOptions;

// These enums cross the C boundary by value, so the fixed int type and the numbers must stay as
// the runtime defines them.
enum LoggingLevel : int { kLogVerbose = 0, kLogInfo = 1, kLogWarning = 2, kLogError = 3, kLogFatal = 4 };
enum ExecutionMode : int { kSequential = 0, kParallel = 1 };
enum AllocatorType : int { kDeviceAllocator = 0, kArenaAllocator = 1 };
enum MemType : int { kMemTypeDefault = 0 };

/// The runtime numbers element types as the model format does.
using ElementType = U7OnnxType;

/// A returned null status means success; any other is released by the caller.
using StatusPtr = Status*;

using GetErrorMessageFn = const char* (*)(const Status*);
using CreateEnvFn = StatusPtr (*)(LoggingLevel, const char* logId, Env** out);
using CreateSessionFn = StatusPtr (*)(const Env*, const char* modelPath, const SessionOptions*, Session** out);
using RunFn = StatusPtr (*)(Session*, const RunOptions*, const char* const* inputNames, const Value* const* inputs,
                            std::size_t inputCount, const char* const* outputNames, std::size_t outputCount,
                            Value** outputs);
using CreateSessionOptionsFn = StatusPtr (*)(SessionOptions** out);
using SetExecutionModeFn = StatusPtr (*)(SessionOptions*, ExecutionMode);
using OptionsSwitchFn = StatusPtr (*)(SessionOptions*);
using SetOptimizationLevelFn = StatusPtr (*)(SessionOptions*, int level);
using SetThreadCountFn = StatusPtr (*)(SessionOptions*, int threads);
using GetCountFn = StatusPtr (*)(const Session*, std::size_t* out);
using GetTypeInfoFn = StatusPtr (*)(const Session*, std::size_t index, TypeInfo** out);
using GetNameFn = StatusPtr (*)(const Session*, std::size_t index, Allocator*, char** out);
using CreateTensorWithDataFn = StatusPtr (*)(const MemoryInfo*, void* data, std::size_t bytes,
                                             const std::int64_t* shape, std::size_t rank, ElementType, Value** out);
using IsTensorFn = StatusPtr (*)(const Value*, int* out);
using GetTensorMutableDataFn = StatusPtr (*)(Value*, void** out);
using CastTypeInfoToTensorInfoFn = StatusPtr (*)(const TypeInfo*, const TensorTypeAndShapeInfo** out);
using GetElementTypeFn = StatusPtr (*)(const TensorTypeAndShapeInfo*, ElementType* out);
using GetDimensionsCountFn = StatusPtr (*)(const TensorTypeAndShapeInfo*, std::size_t* out);
using GetDimensionsFn = StatusPtr (*)(const TensorTypeAndShapeInfo*, std::int64_t* out, std::size_t count);
using GetTensorTypeAndShapeFn = StatusPtr (*)(const Value*, TensorTypeAndShapeInfo** out);
using CreateCpuMemoryInfoFn = StatusPtr (*)(AllocatorType, MemType, MemoryInfo** out);
using AllocatorFreeFn = StatusPtr (*)(Allocator*, void*);
using GetDefaultAllocatorFn = StatusPtr (*)(Allocator** out);
using AddConfigEntryFn = StatusPtr (*)(SessionOptions*, const char* key, const char* value);
using AppendCudaFn = StatusPtr (*)(SessionOptions*, const CudaProviderOptions*);
using CreateCudaOptionsFn = StatusPtr (*)(CudaProviderOptions** out);
using UpdateCudaOptionsFn = StatusPtr (*)(CudaProviderOptions*, const char* const* keys, const char* const* values,
                                          std::size_t count);
// Release entries return no status, so a release has no failure to handle.
template <typename T>
using ReleaseFn = void (*)(T*);

/// The slot of each entry in the table, and its type.
template <std::size_t Slot, typename Fn>
struct Entry {
    // Counts pointers from zero, not bytes: slot 7 lies 56 bytes into the table where pointers
    // take 8 bytes.
    static constexpr std::size_t kSlot = Slot;
    using Type = Fn;
};

using GetErrorMessage = Entry<2, GetErrorMessageFn>;
using CreateEnv = Entry<3, CreateEnvFn>;
using CreateSession = Entry<7, CreateSessionFn>;
using Run = Entry<9, RunFn>;
using CreateSessionOptions = Entry<10, CreateSessionOptionsFn>;
using SetSessionExecutionMode = Entry<13, SetExecutionModeFn>;
using EnableMemPattern = Entry<16, OptionsSwitchFn>;
using EnableCpuMemArena = Entry<18, OptionsSwitchFn>;
using SetSessionGraphOptimizationLevel = Entry<23, SetOptimizationLevelFn>;
using SetIntraOpNumThreads = Entry<24, SetThreadCountFn>;
using SetInterOpNumThreads = Entry<25, SetThreadCountFn>;
using SessionGetInputCount = Entry<30, GetCountFn>;
using SessionGetOutputCount = Entry<31, GetCountFn>;
using SessionGetInputTypeInfo = Entry<33, GetTypeInfoFn>;
using SessionGetOutputTypeInfo = Entry<34, GetTypeInfoFn>;
using SessionGetInputName = Entry<36, GetNameFn>;
using SessionGetOutputName = Entry<37, GetNameFn>;
using CreateTensorWithDataAsOrtValue = Entry<49, CreateTensorWithDataFn>;
using IsTensor = Entry<50, IsTensorFn>;
using GetTensorMutableData = Entry<51, GetTensorMutableDataFn>;
using CastTypeInfoToTensorInfo = Entry<55, CastTypeInfoToTensorInfoFn>;
using GetTensorElementType = Entry<60, GetElementTypeFn>;
using GetDimensionsCount = Entry<61, GetDimensionsCountFn>;
using GetDimensions = Entry<62, GetDimensionsFn>;
using GetTensorTypeAndShape = Entry<65, GetTensorTypeAndShapeFn>;
using CreateCpuMemoryInfo = Entry<69, CreateCpuMemoryInfoFn>;
using AllocatorFree = Entry<76, AllocatorFreeFn>;
using GetAllocatorWithDefaultOptions = Entry<78, GetDefaultAllocatorFn>;
using ReleaseEnv = Entry<92, ReleaseFn<Env>>;
using ReleaseStatus = Entry<93, ReleaseFn<Status>>;
using ReleaseMemoryInfo = Entry<94, ReleaseFn<MemoryInfo>>;
using ReleaseSession = Entry<95, ReleaseFn<Session>>;
using ReleaseValue = Entry<96, ReleaseFn<Value>>;
using ReleaseTypeInfo = Entry<98, ReleaseFn<TypeInfo>>;
using ReleaseTensorTypeAndShapeInfo = Entry<99, ReleaseFn<TensorTypeAndShapeInfo>>;
using ReleaseSessionOptions = Entry<100, ReleaseFn<SessionOptions>>;
using AddSessionConfigEntry = Entry<130, AddConfigEntryFn>;
using SessionOptionsAppendExecutionProvider_CUDA_V2 = Entry<204, AppendCudaFn>;
using CreateCUDAProviderOptions = Entry<205, CreateCudaOptionsFn>;
using UpdateCUDAProviderOptions = Entry<206, UpdateCudaOptionsFn>;
using ReleaseCUDAProviderOptions = Entry<208, ReleaseFn<CudaProviderOptions>>;

/// The table itself: slots of function pointers, read through the entries above.
struct Api {
    // Borrowed from the library, which must stay loaded while this is used. It is null until the
    // table has been fetched, and Get must not be called before then.
    const void* const* slots;

    // Get<CreateSession>() reads slots[7] and returns it as a CreateSessionFn, ready to be called.
    // The entry carries both slot and type, so a caller cannot pair one function's slot with
    // another's signature.
    template <typename E>
    typename E::Type Get() const
    {
        // The const has to be removed first, because reinterpret_cast may not drop it.
        return reinterpret_cast<typename E::Type>(const_cast<void*>(slots[E::kSlot]));
    }
};

/// What the library's one exported function returns.
struct ApiBase {
    // Gives null when the library does not know the version asked for, so the result must be
    // tested before it is used as a table.
    const void* (*GetApi)(std::uint32_t version);
    const char* (*GetVersionString)();
};
using GetApiBaseFn = const ApiBase* (*)();
// Looked up by this exact name at run time, which is why the program does not need the library at
// link time.
constexpr char kGetApiBaseSymbol[] = "OrtGetApiBase";

} // namespace ort
