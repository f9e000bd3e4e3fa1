#pragma once

#include "onnx/U7OnnxType.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

/// One input or output as the model declares it. A dimension that the model leaves free is -1.
struct U7OnnxTensorInfo {
    std::string name;
    U7OnnxType type = U7OnnxType::Undefined;
    std::vector<std::int64_t> shape;
};

/// How a session is made. The defaults are the CPU road every model takes on a machine without CUDA.
struct U7OnnxSessionOptions {
    /// Threads inside one operator; 0 leaves the choice to the runtime.
    int intraOpThreads = 0;
    /// Threads across operators; 0 leaves the choice to the runtime.
    int interOpThreads = 1;
    bool sequential = true;
    /// The runtime's graph optimisation level: 0 none, 1 basic, 2 extended, 99 all.
    int graphOptimizationLevel = 99;
    bool cpuMemArena = true;
    bool memPattern = true;
    /// Session configuration entries, such as {"session.set_denormal_as_zero", "1"}.
    std::vector<std::pair<std::string, std::string>> configEntries;
    /// Asks for the CUDA execution provider on `cudaDevice`; loading fails with the runtime's text when it cannot be
    /// had, and the caller then loads again without it.
    bool useCuda = false;
    int cudaDevice = 0;
    /// Further CUDA provider options by the runtime's key names, such as {"cudnn_conv_algo_search", "HEURISTIC"}.
    std::vector<std::pair<std::string, std::string>> cudaOptions;
};

/// A tensor handed to `Run`, read in place: the data must live until `Run` returns. Exactly one of `floats` and
/// `bytes` holds the values, and its size must be the product of the shape.
struct U7OnnxInput {
    /// Empty for the model's input of the same position in the list.
    std::string name;
    std::vector<std::int64_t> shape;
    std::span<const float> floats;
    std::span<const std::uint8_t> bytes;

    static U7OnnxInput Float(std::vector<std::int64_t> shape, std::span<const float> values, std::string name = {});
    static U7OnnxInput UInt8(std::vector<std::int64_t> shape, std::span<const std::uint8_t> values,
                             std::string name = {});
};

/// A tensor that `Run` returns, copied out of the runtime. Numeric values of any element type are in `values` as
/// floats, in row-major order; `type` says what the model gave.
struct U7OnnxOutput {
    std::string name;
    U7OnnxType type = U7OnnxType::Undefined;
    std::vector<std::int64_t> shape;
    std::vector<float> values;

    /// The product of the shape; 0 for a tensor without dimensions of size 0 or more.
    std::size_t ElementCount() const;
};

/// One loaded model on ONNX Runtime, the only door to the runtime: every model of the editor runs through it. The
/// runtime library is loaded from beside the engine on first use and stays loaded, with one environment for the
/// process. A session serves one thread at a time (callers that share one hold their own lock); different sessions
/// run on different threads at once. Nothing here throws: every failure returns false with the runtime's text or our
/// own in `error`, which may be null.
class U7OnnxSession {
public:
    U7OnnxSession();
    ~U7OnnxSession();
    U7OnnxSession(U7OnnxSession&&) noexcept;
    U7OnnxSession& operator=(U7OnnxSession&&) noexcept;

    /// Whether the runtime library can be loaded, with its version ("1.20.1") or the reason it cannot.
    static bool RuntimeAvailable(std::string* versionOrError = nullptr);

    /// Loads the model file (a UTF-8 path) in place of any model loaded before; on failure none is loaded.
    bool Load(const std::string& modelPath, const U7OnnxSessionOptions& options, std::string* error = nullptr);
    bool Load(const QString& modelPath, const U7OnnxSessionOptions& options, std::string* error = nullptr);
    /// Tries CUDA first, then the CPU with the same options; only the CPU attempt's failure is reported.
    bool LoadPreferringCuda(const QString& modelPath, U7OnnxSessionOptions options, std::string* error = nullptr);
    void Unload();

    bool IsLoaded() const;
    /// Whether the loaded session runs on the CUDA execution provider.
    bool UsesCuda() const;
    const std::vector<U7OnnxTensorInfo>& Inputs() const;
    const std::vector<U7OnnxTensorInfo>& Outputs() const;

    /// Runs the model once. `outputIndices` picks outputs by position, in the order wanted; empty asks for all.
    /// On success `outputs` holds one entry for each output asked for.
    bool Run(const std::vector<U7OnnxInput>& inputs, std::vector<U7OnnxOutput>& outputs, std::string* error = nullptr,
             const std::vector<std::size_t>& outputIndices = {});

private:
    struct State;
    std::unique_ptr<State> m_state;
};
