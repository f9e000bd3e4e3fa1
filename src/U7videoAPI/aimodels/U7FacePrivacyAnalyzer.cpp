#include "aimodels/U7FacePrivacyAnalyzer.h"

#include "aimodels/U7FacePrivacyParams.h"
#include "clipmodel/StreamIO.h"
#include "clipmodel/U7DraftParam.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <optional>

namespace {

constexpr std::int32_t kRecordVersion = 2;
/// Records of version 1 hold no interval.
constexpr std::int64_t kVersion1SampleIntervalMs = 160;
constexpr int kBytesPerPixel = 4;

void WriteAnalysis(QDataStream& stream, const U7FacePrivacyAnalysis& analysis)
{
    StreamWriter write(stream);
    write(kRecordVersion, analysis.ok, analysis.error.empty() ? QString() : QString::fromStdString(analysis.error),
          analysis.sampleInterval);
    write.Count(analysis.tracks.size());
    for (const U7FacePrivacyTrack& track : analysis.tracks) {
        write(track.id, track.thumbnailWidth, track.thumbnailHeight,
              QByteArray(reinterpret_cast<const char*>(track.thumbnail.data()), std::ssize(track.thumbnail)));
        write.Count(track.keys.size());
        for (const auto& [time, box] : track.keys)
            write(time, box.x, box.y, box.width, box.height);
    }
}

bool HasWholeThumbnail(const U7FacePrivacyTrack& track)
{
    return track.thumbnailWidth >= 0 && track.thumbnailHeight >= 0 && track.thumbnail.size() % kBytesPerPixel == 0 &&
           std::int64_t{track.thumbnailWidth} * track.thumbnailHeight == std::ssize(track.thumbnail) / kBytesPerPixel;
}

U7FacePrivacyTrack ReadTrack(StreamReader& read)
{
    U7FacePrivacyTrack track;
    QByteArray thumbnail;
    read(track.id, track.thumbnailWidth, track.thumbnailHeight, thumbnail);
    track.thumbnail.assign(thumbnail.cbegin(), thumbnail.cend());
    for (int left = read.Count(); left > 0 && read.Ok(); --left) {
        auto& [time, box] = track.keys.emplace_back();
        read(time, box.x, box.y, box.width, box.height);
    }
    return track;
}

std::optional<U7FacePrivacyAnalysis> ReadAnalysis(QDataStream& stream)
{
    StreamReader read(stream);
    const auto version = read.HasMore() ? read.Next<std::int32_t>() : 0;
    if (version == 0)
        return std::nullopt;

    U7FacePrivacyAnalysis analysis;
    read(analysis.ok);
    analysis.error = read.Next<QString>().toStdString();
    analysis.sampleInterval = version == 1 ? kVersion1SampleIntervalMs : read.Next<std::int64_t>();
    for (int left = read.Count(); left > 0 && read.Ok(); --left)
        analysis.tracks.push_back(ReadTrack(read));
    if (!read.Ok() || !std::ranges::all_of(analysis.tracks, HasWholeThumbnail))
        return std::nullopt;
    return analysis;
}

} // namespace

U7FacePrivacyAnalyzer* U7FacePrivacyAnalyzer::Instance()
{
    static U7FacePrivacyAnalyzer instance;
    return &instance;
}

QString U7FacePrivacyAnalyzer::MakeCacheKey(const QString& mediaPath, std::int64_t start, std::int64_t duration)
{
    const QFileInfo file(mediaPath);
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(QDir::cleanPath(mediaPath), QString::number(file.lastModified().toMSecsSinceEpoch()),
             QString::number(file.size()), QString::number(start), QString::number(duration));
}

std::shared_ptr<const U7FacePrivacyAnalysis> U7FacePrivacyAnalyzer::GetResult(const QString& clipId) const
{
    const std::scoped_lock lock(m_mutex);
    const auto key = m_cacheKeyOfClip.find(clipId);
    return key == m_cacheKeyOfClip.end() ? nullptr : m_results.at(key->second);
}

bool U7FacePrivacyAnalyzer::HasReadyResult(const QString& clipId) const
{
    const auto result = GetResult(clipId);
    return result && result->ok;
}

void U7FacePrivacyAnalyzer::InstallResult(const QString& clipId, const QString& cacheKey,
                                          U7FacePrivacyAnalysis analysis)
{
    const std::scoped_lock lock(m_mutex);
    m_cacheKeyOfClip[clipId] = cacheKey;
    m_results[cacheKey] = std::make_shared<const U7FacePrivacyAnalysis>(std::move(analysis));
}

void U7FacePrivacyAnalyzer::SerializeResult(QDataStream& stream, const QString& clipId) const
{
    const auto result = GetResult(clipId);
    WriteAnalysis(stream, result && result->ok ? *result : U7FacePrivacyAnalysis());
}

bool U7FacePrivacyAnalyzer::DeserializeResult(QDataStream& stream, const QString& clipId, const QString& mediaPath,
                                              std::int64_t start, std::int64_t duration)
{
    auto analysis = ReadAnalysis(stream);
    if (!analysis || !analysis->ok || clipId.isEmpty())
        return false;
    InstallResult(clipId, MakeCacheKey(mediaPath, start, duration), std::move(*analysis));
    return true;
}

void U7FacePrivacyAnalyzer::SaveResultToParams(const QString& clipId, ParamMap& params) const
{
    if (!HasReadyResult(clipId))
        return;
    QByteArray record;
    RecordStream stream(&record);
    SerializeResult(stream, clipId);
    params[U7FacePrivacyParams::kAnalysis] = record.toBase64().toStdString();
}

bool U7FacePrivacyAnalyzer::RestoreResultFromParams(const QString& clipId, const QString& mediaPath, std::int64_t start,
                                                    std::int64_t duration, const ParamMap& params)
{
    const std::string* text = U7DraftParam::Find(params, U7FacePrivacyParams::kAnalysis);
    if (!text)
        return false;
    const QByteArray record = QByteArray::fromBase64(QByteArray::fromStdString(*text));
    RecordStream stream(record);
    return DeserializeResult(stream, clipId, mediaPath, start, duration);
}
