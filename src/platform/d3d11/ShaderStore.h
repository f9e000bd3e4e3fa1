#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace d3d11_detail {

/// What the compiler made of one source: the byte code and its messages.
struct StoredShader {
    std::vector<std::uint8_t> code;
    std::string messages;
};

/// Compiled shaders kept on disk between processes, one file per key in one folder, so that a fresh process takes
/// what the process before it translated instead of translating every shader again. A file whose bytes do not match
/// their digest is treated as absent and removed; the oldest files go once the folder holds more than its bound, which
/// it looks at on the first file it keeps and then on every eighth of the bound kept.
/// Any thread, any process: files are written under a temporary name and renamed, so a reader never sees a part of one.
class ShaderStore {
public:
    static constexpr std::size_t kMostFiles = 1024;

    /// Keeps nothing when `folder` is empty.
    explicit ShaderStore(QString folder, std::size_t mostFiles = kMostFiles);

    /// The store in the user's cache folder (that of the current HOME, which a test may change).
    static std::shared_ptr<ShaderStore> OfUser();
    /// A stamp of this build of the compiler (the build id of the library that holds it), which every key should take
    /// in: a new build may translate the same source otherwise. The same in every process of that library, and in the
    /// program that translates the engine's built-in programs while it is built.
    static const QByteArray& CompilerStamp();

    std::optional<StoredShader> Find(const QByteArray& key) const;
    void Keep(const QByteArray& key, const StoredShader& shader);
    const QString& Folder() const { return m_folder; }

private:
    QString PathOf(const QByteArray& key) const;
    void Prune();

    const QString m_folder;
    const std::size_t m_mostFiles;
    std::mutex m_pruning;
    std::size_t m_keptSincePrune = 0;
    bool m_pruned = false;
};

} // namespace d3d11_detail
