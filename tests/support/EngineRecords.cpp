/*
 * Reduces a clip to two short digests that can be compared between runs. The clip is written once
 * as a binary stream and once as lines of text; both go through `Portable`, which replaces folders
 * and the id with fixed text, and are then hashed. Any change in what a clip saves therefore
 * changes a digest.
 */
#include "support/EngineRecords.h"

#include "clipmodel/StreamIO.h"
#include "clipmodel/U7SceneSaveContext.h"
#include "clipmodel/U7TrackClip.h"
#include "foundation/U7TempFileManager.h"
#include "support/Sandbox.h"

#include <QCryptographicHash>
#include <QDir>
#include <QtEndian>

#include <iostream>
#include <utility>

namespace test {
namespace {

/// The folders' names have no fixed length, so in a stream record the length of a string that begins with one is put
/// right.
QByteArray Portable(QByteArray bytes, const U7TrackClip& clip, bool lengthsBefore)
{
    // The stream holds strings as big-endian UTF-16, so a folder is looked for in that form as
    // well as in UTF-8.
    const auto utf16 = [](const QString& text) {
        QByteArray big(text.size() * 2, '\0');
        qToBigEndian<char16_t>(text.utf16(), text.size(), big.data());
        return big;
    };
    const std::pair<QString, QString> folders[] = {
        {test::ScratchPath({}).chopped(1), "/scratch"},
        {QDir::cleanPath(U7TempFileManager::GetInstance().GetTempDir(".")), "/temporary"},
    };
    for (const auto& [folder, placeholder] : folders) {
        for (const auto& [from, to] :
             {std::pair(utf16(folder), utf16(placeholder)), std::pair(folder.toUtf8(), placeholder.toUtf8())}) {
            // The search goes on behind the placeholder just written, so replaced text is not
            // looked at again.
            for (qsizetype at = bytes.indexOf(from); at >= 0; at = bytes.indexOf(from, at + to.size())) {
                // The four bytes before a match are taken as the string's length in bytes, and a
                // value shorter than the folder is left alone. With a folder of 10 characters (20
                // bytes) in a path of 30 (60 bytes), "/scratch" takes 16 bytes, so the length
                // becomes 60 - 20 + 16 = 56.
                const auto length = at >= 4 ? qFromBigEndian<qint32>(bytes.constData() + at - 4) : 0;
                if (lengthsBefore && length >= from.size())
                    qToBigEndian<qint32>(static_cast<qint32>(length - from.size() + to.size()), bytes.data() + at - 4);
                bytes.replace(at, from.size(), to);
            }
        }
    }
    // The zeros are as many as the id's characters, so no length before it has to change.
    const QString id = clip.GetIDString();
    bytes.replace(utf16(id), utf16(QString(id.size(), '0')));
    return bytes.replace(id.toUtf8(), QByteArray(id.size(), '0'));
}

// Puts each field on a line of its own in a fixed order; reordering them would change every scene
// digest.
QByteArray SceneRecordText(const U7TrackClip& clip)
{
    U7SceneSaveContext context;
    const ClipData record = clip.SaveScene(context);
    std::string text;
    for (const auto number :
         {std::int64_t{record.type}, std::int64_t{record.subType}, record.duration, record.scaledDuration,
          record.trackPos, record.materialStartPos, std::int64_t{record.refStartPos}, record.refMaterialPos,
          std::int64_t{record.resource_id}})
        text += std::to_string(number) + '\n';
    text += record.id + '\n' + record.media_path + '\n' + record.media_label + '\n';
    for (const ParamMap* map : {&record.customizeAttrs, &record.properties}) {
        for (const auto& [key, value] : *map)
            text += key + '=' + value + '\n';
    }
    return QByteArray::fromStdString(text);
}

QByteArray StreamRecord(const U7TrackClip& clip)
{
    QByteArray record;
    RecordStream out(&record);
    clip.serialize(out);
    return record;
}

std::string Digest(const QByteArray& bytes)
{
    // Keeps the first 24 hexadecimal digits, which are 96 bits of the hash.
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(24).toStdString();
}

} // namespace

RecordDigests DigestRecords(const U7TrackClip& clip, const std::string& name)
{
    // Only the stream has lengths in front of its strings; the scene text has none to put right.
    const QByteArray stream = Portable(StreamRecord(clip), clip, true);
    const QByteArray scene = Portable(SceneRecordText(clip), clip, false);
    const RecordDigests digests{Digest(stream), Digest(scene)};
    if (qEnvironmentVariableIsSet("VELDRA_SHOW_RECORDS")) {
        std::cout << "{\"" << name << "\", {\"" << digests.stream << "\", \"" << digests.scene << "\"}},\n"
                  << scene.toStdString() << stream.toBase64().toStdString() << "\n";
    }
    return digests;
}

} // namespace test
