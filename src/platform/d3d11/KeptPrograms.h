#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

class QThreadPool;

namespace d3d11_detail {

class ShaderStore;

/// Linked OpenGL programs kept between processes in the driver's own binary form, so that a start loads the programs
/// that the process before it linked instead of compiling them again. A program is found by the driver's identity and
/// its sources; one that the driver refuses to load (another build of the driver, a damaged or foreign file) is to be
/// compiled from source and kept anew, so the store can cost a start time but never a program. Serves the output's
/// own programs and the Direct3D 11 layer's. Made and used on the thread where its context is current; the files are
/// the shader store's (checked on reading, written whole), written by a thread of its own, which its end waits for.
class KeptPrograms {
public:
    /// Null when the current context's driver has no binary form of programs, or `store` is null.
    static std::unique_ptr<KeptPrograms> ForCurrentContext(std::shared_ptr<ShaderStore> store);
    ~KeptPrograms();
    KeptPrograms(const KeptPrograms&) = delete;
    KeptPrograms& operator=(const KeptPrograms&) = delete;

    /// What the store files a program of these stages' sources under, for this driver, in the order they are given.
    QByteArray KeyOf(std::span<const QByteArrayView> sources) const;
    QByteArray KeyOf(std::initializer_list<QByteArrayView> sources) const
    {
        return KeyOf({sources.begin(), sources.end()});
    }
    /// The linked program kept under `key`, or 0 when there is none or the driver refuses it.
    unsigned Load(const QByteArray& key) const;
    /// Keeps a program linked with the binary-retrievable hint set; does nothing for one that has no binary.
    void Keep(const QByteArray& key, unsigned program);

    /// Whether a stage of this kind and source compiled under this driver before: a stage that did can be compiled
    /// when a program that holds it has to be linked, not sooner.
    bool Compiled(unsigned kind, QByteArrayView source) const;
    void MarkCompiled(unsigned kind, QByteArrayView source);

private:
    KeptPrograms(QByteArray driver, std::shared_ptr<ShaderStore> store);
    QByteArray StageKey(unsigned kind, QByteArrayView source) const;
    void Write(QByteArray key, std::vector<std::uint8_t> code);

    const QByteArray m_driver;
    const std::shared_ptr<ShaderStore> m_store;
    /// Made with the first file to write.
    std::unique_ptr<QThreadPool> m_writer;
};

} // namespace d3d11_detail
