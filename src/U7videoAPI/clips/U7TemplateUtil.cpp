/*
 * Reads and writes two tagged binary files that hold a scene document together with its media.
 * Both start with the same 26-byte header. A template goes on with a summary, the document, one or
 * two text blocks that are skipped, the media block and the first-frame block; a CPL file goes
 * from its document straight to the media block. There is no index, so control follows the stream:
 * a reader leaves the device where the next part begins, and calls must come in file order. The
 * writers emit single blocks, and their caller has to keep that same order.
 */
#include "clips/U7TemplateUtil.h"

#include "PlatformOpen.h"

#include "clipmodel/SceneDocument.h"
#include "foundation/U7FileUtility.h"
#include "foundation/U7TempFileManager.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <QtEndian>

#include <limits>

namespace U7TemplateUtil {
namespace {

// Both the magic and the version take this many bytes, so a header is 3 + 3 + 20 = 26 bytes long.
constexpr qint64 kTagSize = 3;
constexpr qint64 kReservedSize = 20;
// Versions are compared as text, byte by byte, which orders them rightly only while they keep
// three digits: "003" > "002".
constexpr auto kTemplateVersion = "002";
/// The scene length, the resource count and the media count of a template, which no reader needs.
constexpr qint64 kSummarySize = sizeof(std::int64_t) + 2 * sizeof(std::int32_t);
// Bounds the memory that a copy needs to 1 MiB, however large the medium is.
constexpr qint64 kCopyPieceSize = 1 << 20;
// Block sizes are stored as int32, so a block ends at 2,147,483,647 bytes, one short of 2 GiB.
constexpr qint64 kMaxBlockSize = std::numeric_limits<std::int32_t>::max();
constexpr QSize kSlotImageSize(80, 80);

template <typename Int>
std::optional<Int> ReadInt(QIODevice& in)
{
    char bytes[sizeof(Int)];
    if (in.read(bytes, sizeof bytes) != sizeof bytes)
        return std::nullopt;
    return qFromLittleEndian<Int>(bytes);
}

template <typename Int>
bool WriteInt(QIODevice& out, Int value)
{
    // The bytes are laid out in a fixed order whatever the machine's own is: an int32 of 258 is
    // written as 02 01 00 00.
    char bytes[sizeof(Int)];
    qToLittleEndian(value, bytes);
    return out.write(bytes, sizeof bytes) == sizeof bytes;
}

/// The byte count of a text block; nothing when the file does not hold that many.
std::optional<qint64> ReadBlockSize(QIODevice& in)
{
    const auto size = ReadInt<std::int32_t>(in);
    // Checked before anything is read, so a damaged size can neither ask for a huge buffer nor go
    // negative. This needs a device that knows its remaining bytes, as a file or a buffer does.
    if (!size || *size < 0 || *size > in.bytesAvailable())
        return std::nullopt;
    return *size;
}

std::optional<std::string> ReadTextBlock(QIODevice& in)
{
    const auto size = ReadBlockSize(in);
    if (!size)
        return std::nullopt;
    return in.read(*size).toStdString();
}

bool SkipTextBlock(QIODevice& in)
{
    const auto size = ReadBlockSize(in);
    return size && in.skip(*size) == *size;
}

bool CopyBytes(QIODevice& from, QIODevice& to, qint64 count)
{
    while (count > 0) {
        const QByteArray piece = from.read(std::min(count, kCopyPieceSize));
        // A short read is fine, since the count falls by what really came; an empty one means the
        // end or an error, and without this test the loop would never finish.
        if (piece.isEmpty() || to.write(piece) != piece.size())
            return false;
        count -= piece.size();
    }
    return true;
}

/// The stored name is outside input: whatever folders it names, the file lands directly in `folder`.
QString UnpackPath(const QString& folder, const std::string& storedName)
{
    // Backslashes become slashes first, so that a Windows path is cut too: "clips\day/one.mp4"
    // gives "one.mp4". A name ending in a slash gives an empty one, caught below.
    QString name = QString::fromStdString(storedName).replace('\\', '/').section('/', -1).remove(QChar(0));
    if (name.isEmpty() || name == "." || name == "..")
        name = "media";
    const QFileInfo wanted(folder + '/' + name);
    if (!wanted.exists())
        return wanted.filePath();
    const QString suffix = wanted.suffix().isEmpty() ? QString() : '.' + wanted.suffix();
    return folder + '/' + U7FileUtility::EnsureNoDuplicatedFile(folder, name) + suffix;
}

bool UnpackEntry(QIODevice& in, const QString& folder, ResourceMap& resources)
{
    // Each read runs only if the one before it succeeded, so a single test of the size covers all
    // three.
    const auto name = ReadTextBlock(in);
    const auto fileName = name ? ReadTextBlock(in) : std::nullopt;
    const auto size = fileName ? ReadBlockSize(in) : std::nullopt;
    if (!size)
        return false;

    QFile file(UnpackPath(folder, *fileName));
    // NewOnly makes the open fail if a file of that name has appeared since UnpackPath looked,
    // rather than overwrite it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    // The flush brings out write errors that buffering would hide until the file closes. A partly
    // written file is removed, so it can't pass for the medium.
    if (!CopyBytes(in, file, *size) || !file.flush()) {
        file.remove();
        return false;
    }
    // If a name occurs twice, emplace keeps the first file in the map; the later one is still
    // unpacked to the folder.
    resources.emplace(QString::fromStdString(*name), file.fileName());
    return true;
}

bool PackEntry(const QString& path, const QString& name, QIODevice& out)
{
    const QFileInfo info(path);
    if (!WriteTextBlock(out, name.toStdString()) || !WriteTextBlock(out, info.fileName().toStdString()))
        return false;
    // The entry is still written, with a size of 0, because the count ahead of the block already
    // includes it.
    if (!info.isFile())
        return WriteInt32(out, 0);

    QFile file(path);
    if (!platform::OpenForReading(file) || file.size() > kMaxBlockSize)
        return false;
    // Taken once, so the size written and the bytes copied agree: a file that shrinks meanwhile
    // makes CopyBytes fail, and one that grows is cut at this size.
    const qint64 size = file.size();
    return WriteInt32(out, static_cast<std::int32_t>(size)) && CopyBytes(file, out, size);
}

/// Opens the file and reads past its header; gives the version. A pipe or a device is no such file: opening one may
/// wait for a writer for ever.
std::optional<QByteArray> OpenTagged(QFile& file, const char* magic)
{
    if (!QFileInfo(file.fileName()).isFile() || !platform::OpenForReading(file) || file.read(kTagSize) != magic)
        return std::nullopt;
    // A version cut short by the end of the file needs no test of its own, as the skip after it
    // then fails.
    const QByteArray version = file.read(kTagSize);
    if (file.skip(kReservedSize) != kReservedSize)
        return std::nullopt;
    return version;
}

bool WriteHeader(QIODevice& out, const char* magic, const char* version)
{
    const QByteArray header = QByteArray(magic) + version + QByteArray(kReservedSize, '\0');
    return out.write(header) == header.size();
}

std::optional<SceneDocument> ReadDocument(QIODevice& in)
{
    const auto json = ReadTextBlock(in);
    return json ? SceneDocumentFromText(*json) : std::nullopt;
}

} // namespace

std::optional<SceneDocument> ReadCPL(const QString& path, ResourceMap& resources, QString& resourceFolder)
{
    QFile file(path);
    if (!OpenTagged(file, "CPL"))
        return std::nullopt;
    auto document = ReadDocument(file);
    // The result is not used: entries unpacked before a failure stay in the map. Those after it
    // are left out, since the start of an entry is known only by reading the one before.
    if (document)
        LoadResource(file, resourceFolder, resources);
    return document;
}

namespace {

/// Reads a template up to its media block, which the file is then at.
std::optional<SceneDocument> ReadTemplateHead(QFile& file)
{
    const auto version = OpenTagged(file, "TPL");
    // With "002" as the current version, "001" and "002" pass and "003" is refused.
    if (!version || *version > kTemplateVersion || file.skip(kSummarySize) != kSummarySize)
        return std::nullopt;
    auto document = ReadDocument(file);
    const bool hasLegacyBlock = *version == "001";
    // The skips must run in this order to reach the media block: one text block in a "002" file,
    // two in a "001" file.
    const bool whole = document && SkipTextBlock(file) && (!hasLegacyBlock || SkipTextBlock(file));
    return whole ? document : std::nullopt;
}

} // namespace

std::optional<SceneDocument> ReadTemplate(const QString& path, ResourceMap& resources,
                                          std::vector<VideoImageInfo>& mediaSlots, QString& resourceFolder)
{
    QFile file(path);
    auto document = ReadTemplateHead(file);
    // The order is that of the blocks in the file. After a failure, the output arguments may
    // already hold entries from the part that was read.
    const bool whole =
        document && LoadResource(file, resourceFolder, resources) && LoadVideoFirstFrame(file, mediaSlots);
    return whole ? document : std::nullopt;
}

std::optional<SceneDocument> ReadTemplateDocument(const QString& path, ResourceMap& resourceNames)
{
    QFile file(path);
    auto document = ReadTemplateHead(file);
    const auto count = document ? ReadInt<std::int32_t>(file) : std::nullopt;
    if (!count)
        return std::nullopt;
    for (std::int32_t i = 0; i < *count; ++i) {
        const auto name = ReadTextBlock(file);
        // Steps over the file name and then the media bytes. Both are an int32 size followed by
        // that many bytes, so the same skip serves for either, and the entry layout must stay in
        // step with UnpackEntry.
        if (!name || !SkipTextBlock(file) || !SkipTextBlock(file))
            return std::nullopt;
        resourceNames.emplace(QString::fromStdString(*name), QString());
    }
    return document;
}

bool LoadResource(QIODevice& in, QString& resourceFolder, ResourceMap& resources)
{
    const auto count = ReadInt<std::int32_t>(in);
    if (!count)
        return false;
    if (resourceFolder.isEmpty()) {
        // A fresh UUID gives each load a folder of its own, so media of two files with equal names
        // don't mix.
        const QString purpose = "templateutil/" + QUuid::createUuid().toString(QUuid::Id128);
        resourceFolder = U7TempFileManager::GetInstance().GetTempDir(purpose);
    }
    if (resourceFolder.isEmpty() || !QDir().mkpath(resourceFolder))
        return false;

    for (std::int32_t i = 0; i < *count; ++i) {
        if (!UnpackEntry(in, resourceFolder, resources))
            return false;
    }
    return true;
}

bool LoadVideoFirstFrame(QIODevice& in, std::vector<VideoImageInfo>& mediaSlots)
{
    const auto count = ReadInt<std::int32_t>(in);
    // A missing count skips the loop and is reported by the return below it.
    for (std::int32_t i = 0; count && i < *count; ++i) {
        const auto track = ReadInt<std::int32_t>(in);
        const auto clip = ReadInt<std::int32_t>(in);
        const auto duration = ReadInt<std::int64_t>(in);
        const auto image = ReadTextBlock(in);
        if (!track || !clip || !duration || !image)
            return false;
        // An image that can't be decoded doesn't fail the block; its slot is kept with a null
        // image.
        mediaSlots.push_back({*track, *clip, *duration, DeserializeQImage(*image)});
    }
    return count.has_value();
}

bool SaveResources(const ResourceMap& resources, QString& downloadFolder, QIODevice& out, UnfetchedMedium* unfetched)
{
    // The count goes out before the entries, and all_of stops at the first that fails. After
    // false, the output therefore promises more entries than it holds and can't be read back
    // whole.
    return WriteInt32(out, static_cast<std::int32_t>(resources.size())) &&
           std::ranges::all_of(resources, [&](const auto& entry) {
               const QString& path = entry.first;
               QString failure;
               const QString local = U7FileUtility::ToLocalFile(path, downloadFolder, &failure);
               // Packed empty, the medium would be lost to whoever opens the file, though it still exists.
               if (!U7FileUtility::IsLocalPath(path) && !QFileInfo(local).isFile()) {
                   if (unfetched)
                       *unfetched = {path, failure};
                   return false;
               }
               return PackEntry(local, entry.second, out);
           });
}

bool SaveVideoFirstFrames(const std::vector<VideoImageInfo>& mediaSlots, QIODevice& out)
{
    return WriteInt32(out, static_cast<std::int32_t>(mediaSlots.size())) &&
           std::ranges::all_of(mediaSlots, [&](const VideoImageInfo& slot) {
               return WriteInt32(out, slot.trackIndex) && WriteInt32(out, slot.clipIndex) &&
                      WriteInt64(out, slot.duration) && WriteTextBlock(out, SerializeQImage(slot.image));
           });
}

bool IsNewerTemplate(const QString& path)
{
    QFile file(path);
    const auto version = OpenTagged(file, "TPL");
    // A missing or foreign file also gives false, so false doesn't mean that the template can be
    // read.
    return version && *version > kTemplateVersion;
}

bool WriteTemplateHeader(QIODevice& out)
{
    return WriteHeader(out, "TPL", kTemplateVersion);
}

bool WriteCPLHeader(QIODevice& out)
{
    return WriteHeader(out, "CPL", "001");
}

bool WriteInt32(QIODevice& out, std::int32_t value)
{
    return WriteInt(out, value);
}

bool WriteInt64(QIODevice& out, std::int64_t value)
{
    return WriteInt(out, value);
}

bool WriteTextBlock(QIODevice& out, const std::string& text)
{
    const auto size = static_cast<qint64>(text.size());
    // The limit is tested before the cast, which would otherwise turn a larger size into a wrong
    // int32.
    return size <= kMaxBlockSize && WriteInt32(out, static_cast<std::int32_t>(size)) &&
           out.write(text.data(), size) == size;
}

// Fits the frame into 80 x 80 with its shape kept: 1920 x 1080 becomes 80 x 45. A smaller frame is
// enlarged, 40 x 20 to 80 x 40.
QImage SlotImage(const QImage& firstFrame)
{
    if (firstFrame.isNull())
        return {};
    // A frame that already has the right size would otherwise go on sharing a decoder's pixels.
    return firstFrame.scaled(kSlotImageSize, Qt::KeepAspectRatio, Qt::SmoothTransformation).copy();
}

// Base64 makes four characters of every three PNG bytes. A null image can't be saved, so it gives
// an empty text, which DeserializeQImage turns back into a null image.
std::string SerializeQImage(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toBase64().toStdString();
}

QImage DeserializeQImage(const std::string& text)
{
    return QImage::fromData(QByteArray::fromBase64(QByteArray::fromStdString(text)));
}

} // namespace U7TemplateUtil
