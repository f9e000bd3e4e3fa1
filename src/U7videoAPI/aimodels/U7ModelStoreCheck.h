#pragma once

#include <QString>

#include <cstdint>
#include <optional>

/// What a feature reads of one model file, as the file declares it to ONNX Runtime: its first input's layout and
/// element type, and its outputs. A file that the runtime cannot load, or that declares something else, would leave
/// its feature broken for as long as it stays in place, so the model stores keep it out. Shapes are written
/// "1x3x416x416" with "*" for a size the feature takes whatever it is; a size that the model leaves free fits any.
struct U7ModelContract {
    const char* input;
    /// A second layout of the first input that the feature also reads, or null.
    const char* otherInput = nullptr;
    /// The first input may hold bytes instead of floats.
    bool bytesToo = false;
    /// How many outputs the feature reads, at least.
    int outputs = 1;
    /// The first output's shape, or null when the feature reads any.
    const char* output = nullptr;
};

/// Tells whether files meet their contract. Loading a model takes a while, so a verdict is kept for as long as the
/// file keeps its path, size and modification time. Safe on any thread, but a check that loads a file never runs on
/// the window's thread, which would stand still meanwhile: there it ends the process where scene waits are checked
/// (the tests), and is logged elsewhere. The window asks `Kept`, and has the check run on a worker when it has none.
namespace U7ModelStoreCheck {

/// Empty when ONNX Runtime loads the file and it meets the contract; otherwise the reason, for the user. Loads the file
/// unless its verdict is kept.
QString Check(const QString& path, const U7ModelContract& contract);

/// The verdict kept for the file as it is now (empty when it meets its contract), without loading it; none when the
/// file in its present state was never checked. Answers at once.
std::optional<QString> Kept(const QString& path);

/// Keeps the verdict of a file checked under another name and then moved to `path`, as a download is, so that the
/// first use of the file does not load it again: that may be asked on a thread that must not wait for it.
void KeepVerdict(const QString& path, const QString& reason);

/// How many files have been loaded to check them in this process; any thread.
std::uint64_t FilesLoaded();

} // namespace U7ModelStoreCheck
