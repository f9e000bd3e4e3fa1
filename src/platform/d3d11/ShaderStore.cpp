#include "ShaderStore.h"

#include "PartialFile.h"
#include "PlatformOpen.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>

namespace d3d11_detail {
namespace {

constexpr char kMagic[4] = {'V', 'S', 'H', 'D'};
constexpr char kSuffix[] = ".shader";
constexpr qsizetype kDigestSize = 32;
constexpr qsizetype kHeaderSize = sizeof kMagic + 2 * sizeof(std::uint32_t);

QByteArray DigestOf(const QByteArray& key, QByteArrayView record)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(key);
    hash.addData(record);
    return hash.result();
}

void PutSize(QByteArray& out, std::size_t size)
{
    const auto value = static_cast<std::uint32_t>(size);
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

std::uint32_t SizeAt(const QByteArray& bytes, qsizetype at)
{
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.constData() + at, sizeof value);
    return value;
}

/// The GNU build id of the loaded object that holds `address`: the bytes of its NT_GNU_BUILD_ID note; empty without
/// one.
QByteArray BuildIdOf(const void* address)
{
    struct Search {
        std::uintptr_t address;
        QByteArray id;
    } search{reinterpret_cast<std::uintptr_t>(address), {}};
    dl_iterate_phdr(
        [](dl_phdr_info* object, std::size_t, void* data) {
            auto& search = *static_cast<Search*>(data);
            bool holds = false;
            for (int i = 0; i < object->dlpi_phnum; ++i) {
                const ElfW(Phdr)& segment = object->dlpi_phdr[i];
                const std::uintptr_t start = object->dlpi_addr + segment.p_vaddr;
                holds = holds || (segment.p_type == PT_LOAD && search.address >= start &&
                                  search.address < start + segment.p_memsz);
            }
            if (!holds)
                return 0;
            for (int i = 0; i < object->dlpi_phnum; ++i) {
                const ElfW(Phdr)& segment = object->dlpi_phdr[i];
                if (segment.p_type != PT_NOTE)
                    continue;
                const auto* at = reinterpret_cast<const char*>(object->dlpi_addr + segment.p_vaddr);
                const char* const end = at + segment.p_memsz;
                const auto aligned = [](std::size_t size) { return (size + 3) & ~std::size_t(3); };
                while (at + sizeof(ElfW(Nhdr)) <= end) {
                    const auto* note = reinterpret_cast<const ElfW(Nhdr)*>(at);
                    const char* name = at + sizeof(ElfW(Nhdr));
                    const char* desc = name + aligned(note->n_namesz);
                    if (desc + note->n_descsz > end)
                        break;
                    if (note->n_type == NT_GNU_BUILD_ID && note->n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
                        search.id = QByteArray(desc, qsizetype(note->n_descsz));
                        return 1;
                    }
                    at = desc + aligned(note->n_descsz);
                }
            }
            return 1;
        },
        &search);
    return search.id;
}

} // namespace

ShaderStore::ShaderStore(QString folder, std::size_t mostFiles) : m_folder(std::move(folder)), m_mostFiles(mostFiles) {}

std::shared_ptr<ShaderStore> ShaderStore::OfUser()
{
    static std::mutex mutex;
    static std::shared_ptr<ShaderStore> store;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    const QString folder = cache.isEmpty() ? QString() : cache + "/shaders";
    std::lock_guard lock(mutex);
    if (!store || store->Folder() != folder)
        store = std::make_shared<ShaderStore>(folder);
    return store;
}

const QByteArray& ShaderStore::CompilerStamp()
{
    // The compiler and the libraries it translates with are linked into the library that holds this function: the
    // linker's identity of its contents names the build, wherever the library was copied or installed, so that what
    // the build translated ahead (the engine's built-in programs) is found under the same keys as at run time. Without
    // one, the library's name, size and time of change.
    static const QByteArray stamp = [] {
        const auto* self = reinterpret_cast<const void*>(&ShaderStore::CompilerStamp);
        if (const QByteArray id = BuildIdOf(self); !id.isEmpty())
            return "build-id " + id.toHex();
        Dl_info library{};
        dladdr(self, &library);
        const QFileInfo file(QFile::decodeName(library.dli_fname ? library.dli_fname : ""));
        return file.absoluteFilePath().toUtf8() + '\0' + QByteArray::number(file.size()) + '\0' +
               QByteArray::number(file.lastModified().toMSecsSinceEpoch());
    }();
    return stamp;
}

QString ShaderStore::PathOf(const QByteArray& key) const
{
    return m_folder + '/' + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex()) +
           kSuffix;
}

std::optional<StoredShader> ShaderStore::Find(const QByteArray& key) const
{
    if (m_folder.isEmpty())
        return std::nullopt;
    const QString path = PathOf(key);
    QFile file(path);
    // Read on the thread that draws: what is not a regular file there is no shader, and must not hold it.
    if (!platform::OpenForReading(file))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    file.close();
    const auto damaged = [&] {
        QFile::remove(path);
        return std::nullopt;
    };
    if (bytes.size() < kHeaderSize + kDigestSize || std::memcmp(bytes.constData(), kMagic, sizeof kMagic) != 0)
        return damaged();
    const qint64 codeSize = SizeAt(bytes, sizeof kMagic);
    const qint64 messageSize = SizeAt(bytes, sizeof kMagic + sizeof(std::uint32_t));
    const qint64 recordSize = kHeaderSize + codeSize + messageSize;
    if (recordSize + kDigestSize != bytes.size() ||
        DigestOf(key, QByteArrayView(bytes).first(recordSize)) != QByteArrayView(bytes).sliced(recordSize))
        return damaged();
    const auto* code = reinterpret_cast<const std::uint8_t*>(bytes.constData()) + kHeaderSize;
    StoredShader shader;
    shader.code.assign(code, code + codeSize);
    shader.messages.assign(reinterpret_cast<const char*>(code + codeSize), messageSize);
    return shader;
}

void ShaderStore::Keep(const QByteArray& key, const StoredShader& shader)
{
    if (m_folder.isEmpty() || !QDir().mkpath(m_folder))
        return;
    QByteArray record(kMagic, sizeof kMagic);
    PutSize(record, shader.code.size());
    PutSize(record, shader.messages.size());
    record.append(reinterpret_cast<const char*>(shader.code.data()), static_cast<qsizetype>(shader.code.size()));
    record.append(shader.messages.data(), static_cast<qsizetype>(shader.messages.size()));
    record.append(DigestOf(key, record));
    // Written beside the key's file and renamed over it: a reader finds the old file or the new one whole. Not flushed
    // to the disk, which cost a start more than translating: a file that a crash of the machine cuts short fails its
    // digest and is compiled again.
    PartialFile partial(PathOf(key));
    const std::unique_ptr<QFile> file = partial.Open();
    const bool written = file && file->write(record) == record.size() && file->flush();
    if (file)
        file->close();
    if (!written || !partial.Commit())
        return;
    Prune();
}

void ShaderStore::Prune()
{
    std::lock_guard lock(m_pruning);
    if (m_pruned && ++m_keptSincePrune < std::max<std::size_t>(1, m_mostFiles / 8))
        return;
    m_pruned = true;
    m_keptSincePrune = 0;
    const QFileInfoList files =
        QDir(m_folder).entryInfoList({QString("*") + kSuffix}, QDir::Files | QDir::Hidden, QDir::Time);
    for (qsizetype i = static_cast<qsizetype>(m_mostFiles); i < files.size(); ++i)
        QFile::remove(files[i].absoluteFilePath());
    // What writers of versions before the record of part files left; one that still writes has changed its file within
    // the hour.
    const QDateTime written = QDateTime::currentDateTimeUtc().addSecs(-3600);
    for (const QFileInfo& partial : QDir(m_folder).entryInfoList({"*.part"}, QDir::Files | QDir::Hidden)) {
        if (partial.lastModified() < written)
            QFile::remove(partial.absoluteFilePath());
    }
}

} // namespace d3d11_detail
