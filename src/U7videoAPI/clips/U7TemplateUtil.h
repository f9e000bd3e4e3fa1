#pragma once

#include <QImage>
#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QIODevice;
struct SceneDocument;

/// One media slot of a video template: a clip of one of its video tracks.
struct VideoImageInfo {
    int trackIndex = 0;
    int clipIndex = 0;
    /// Milliseconds.
    std::int64_t duration = 0;
    QImage image;
};

/// The two files that embed a scene document and its media: the template (".tpl") and the template clip of a draft
/// (".cpl"). Integers are little-endian; a text block is an int32 byte count followed by the bytes. Media are copied
/// in pieces, never held whole.
namespace U7TemplateUtil {

/// After reading: resource name -> unpacked file. For writing: media file or URL -> resource name.
using ResourceMap = std::map<QString, QString>;

// Where a `resourceFolder` is passed empty, it is set to a new temporary folder.

/// Nothing for a missing or foreign file or a damaged document. A draft must open with whatever can be saved of it,
/// so media that cannot be unpacked are only left out of `resources`, and their clips load as lost.
std::optional<SceneDocument> ReadCPL(const QString& path, ResourceMap& resources, QString& resourceFolder);
/// Nothing unless the whole file could be read and unpacked.
std::optional<SceneDocument> ReadTemplate(const QString& path, ResourceMap& resources,
                                          std::vector<VideoImageInfo>& mediaSlots, QString& resourceFolder);

/// The document of a template and the names of the media that it packs, each mapped to an empty path: what its clips
/// name, read without unpacking anything. Nothing for a file that ReadTemplate refuses before its media.
std::optional<SceneDocument> ReadTemplateDocument(const QString& path, ResourceMap& resourceNames);

/// Unpacks the media block at the stream's position. No file already in the folder is replaced.
bool LoadResource(QIODevice& in, QString& resourceFolder, ResourceMap& resources);
/// Appends the entries of the first-frame block at the stream's position.
bool LoadVideoFirstFrame(QIODevice& in, std::vector<VideoImageInfo>& mediaSlots);

/// A remote medium that could not be copied for packing.
struct UnfetchedMedium {
    QString address;
    QString reason; ///< For the user.
};

/// Writes a media block; URLs are first downloaded into `downloadFolder`. A missing local file gets an entry without
/// data, which reads back as lost media. False when reading or writing fails, or when a URL cannot be downloaded: that
/// one is then named in `unfetched`, when given.
bool SaveResources(const ResourceMap& resources, QString& downloadFolder, QIODevice& out,
                   UnfetchedMedium* unfetched = nullptr);
/// Writes a first-frame block.
bool SaveVideoFirstFrames(const std::vector<VideoImageInfo>& mediaSlots, QIODevice& out);

/// Whether the file is a template in a later format than this engine writes; ReadTemplate refuses it.
bool IsNewerTemplate(const QString& path);

/// The fields that the files are made of; each is false when the write fails.
bool WriteTemplateHeader(QIODevice& out);
bool WriteCPLHeader(QIODevice& out);
bool WriteInt32(QIODevice& out, std::int32_t value);
bool WriteInt64(QIODevice& out, std::int64_t value);
bool WriteTextBlock(QIODevice& out, const std::string& text);

/// A clip's first frame made small enough for its slot.
QImage SlotImage(const QImage& firstFrame);

/// PNG in Base64, and back; an undecodable text gives a null image.
std::string SerializeQImage(const QImage& image);
QImage DeserializeQImage(const std::string& text);

} // namespace U7TemplateUtil
