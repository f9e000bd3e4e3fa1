// The document and stream forms of a scene container.

#include "clipmodel/SceneBaseContainer.h"
#include "clipmodel/StreamIO.h"
#include "clipmodel/U7SceneLoadContext.h"
#include "clipmodel/U7Track.h"
#include "clipmodel/U7TrackClip.h"
#include "editing/MaterialRecord.h"
#include "project/ClipFactory.h"
#include "project/ClipRecordSource.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <limits>

namespace {

/// Templates hold templates, so a hostile stream could nest until the stack runs out.
constexpr int kMaxNesting = 16;

// Reads what `serialize` writes for one track: type, clip count, then a material and a clip record
// for each clip. After a failure it returns the clips read so far, and the failed stream is what
// ends the caller's loop.
std::unique_ptr<U7Track> ReadTrack(QDataStream& stream, const U7PreviewSetting& canvas)
{
    StreamReader read(stream);
    auto track = std::make_unique<U7Track>(read.Next(U7Track::TrackType::None));
    for (int left = read.Count(); left > 0 && read.Ok(); --left) {
        const U7Material material = MaterialRecord::Read(stream);
        std::unique_ptr<U7TrackClip> clip = read.Ok() ? GenerateTrackClip(&material) : nullptr;
        // Only a clip's own kind knows where its record ends, so nothing can be skipped.
        if (!clip || !clip->Duplicate(stream, canvas)) {
            read.Fail();
            break;
        }
        // Fetched before the call, because the move may already have emptied `clip` when the other
        // argument is evaluated.
        const U7Time position = clip->GetTrackPos();
        track->InsertClip(std::move(clip), position);
    }
    return track;
}

} // namespace

bool SceneBaseContainer::LoadScene(SceneDocument document, const QString& token, U7SceneLoadContext& context)
{
    return LoadScene(std::move(document), nullptr, token, context);
}

// Adds the document's tracks behind those the scene already has. With `records` the clips of each
// track are pulled from that source, otherwise they come from the document itself. Either all
// tracks are added or the scene goes back to its former tracks and size.
bool SceneBaseContainer::LoadScene(SceneDocument document, ClipRecordSource* records, const QString& token,
                                   U7SceneLoadContext& context)
{
    const std::lock_guard lock(Mutex());
    // Checked before anything changes, so a document without a valid size leaves the scene
    // untouched.
    if (document.preview_settings.width < 1 || document.preview_settings.height < 1)
        return false;
    const auto [oldWidth, oldHeight] =
        AdaptToResolution(document.preview_settings.width, document.preview_settings.height);
    context.previewSetting = m_previewSettings;
    // These two counts mark where the new entries begin; a failed load cuts both lists back to
    // them.
    const std::size_t tracksBefore = m_tracks.size();
    const std::size_t unreadBefore = m_unreadTracks.size();
    for (std::size_t index = 0; index < document.tracks.size(); ++index) {
        TrackData& record = document.tracks[index];
        auto track = std::make_unique<U7Track>(static_cast<ResourceType>(record.type));
        // The source is asked for failure only after the track has drawn its records, since a
        // track may load well from a source that broke off early.
        const bool loaded = records ? track->LoadScene(
                                          record, [&] { return records->Next(index); }, token, context) &&
                                          !records->Failed()
                                    : track->LoadScene(std::move(record), token, context);
        // One failed track undoes the tracks loaded before it as well. `made` keeps them alive
        // until the function returns, when the lists and the size are already restored.
        if (!loaded) {
            // The tracks leave the list before their clips die, as in Clear().
            const std::vector made(std::make_move_iterator(m_tracks.begin() + tracksBefore),
                                   std::make_move_iterator(m_tracks.end()));
            m_tracks.resize(tracksBefore);
            m_unreadTracks.resize(unreadBefore);
            AdaptToResolution(oldWidth, oldHeight);
            return false;
        }
        if (track->GetClipCount() > 0) {
            AppendTrack(std::move(track));
        } else if (std::optional<TrackData> unread = track->TakeUnreadRecords()) {
            // Nothing of it can be shown or edited; what it holds is written back as it was read.
            m_unreadTracks.emplace_back(m_tracks.size(), std::move(*unread));
        }
    }
    LinkSubScenes();
    CountTimeLength();
    return true;
}

bool SceneBaseContainer::HoldsUnreadRecords() const
{
    const auto lock = LockToRead();
    return !m_unreadTracks.empty() ||
           std::ranges::any_of(m_tracks, [](const auto& track) { return track->HoldsUnreadRecords(); });
}

// Takes over the unread records of a track that is about to go. It has to run while the track
// still has its index, because that index becomes the number of tracks ahead of the records.
void SceneBaseContainer::KeepUnreadRecordsOf(U7Track& track)
{
    const std::lock_guard lock(Mutex());
    std::optional<TrackData> unread = track.TakeUnreadRecords();
    if (!unread)
        return;
    const std::size_t tracksAhead = std::max(track.GetIndex(), 0);
    // Keeps the list sorted by the number of tracks ahead, which `SaveScene` relies on as it walks
    // the list once. Among equal numbers the new entry goes last.
    const auto place =
        std::ranges::upper_bound(m_unreadTracks, tracksAhead, {}, [](const auto& kept) { return kept.first; });
    m_unreadTracks.emplace(place, tracksAhead, std::move(*unread));
}

// Weaves the unread tracks back in between the live ones. If A and C were loaded and B between
// them could not be read, B is stored with 1 track ahead: nothing is written before A, and B is
// written at step 1, before C.
SceneDocument SceneBaseContainer::SaveScene(U7SceneSaveContext& context) const
{
    const std::lock_guard lock(Mutex());
    SceneDocument document;
    document.preview_settings.width = m_previewSettings.width;
    document.preview_settings.height = m_previewSettings.height;
    auto unread = m_unreadTracks.begin();
    const auto writeUnreadAhead = [&](std::size_t tracksAhead) {
        for (; unread != m_unreadTracks.end() && unread->first <= tracksAhead; ++unread)
            document.tracks.push_back(unread->second);
    };
    for (std::size_t at = 0; at < m_tracks.size(); ++at) {
        writeUnreadAhead(at);
        document.tracks.push_back(m_tracks[at]->SaveScene(context));
    }
    // Writes the entries that lie behind the last live track, whatever number they carry.
    writeUnreadAhead(std::numeric_limits<std::size_t>::max());
    return document;
}

// The order of values here is the format: `deserialize` reads the header and the track count,
// `ReadTrack` the rest. A change on one side needs the same change on the other.
void SceneBaseContainer::serialize(QDataStream& stream) const
{
    const std::lock_guard lock(Mutex());
    StreamWriter write(stream);
    write(m_length.load().toNormalTime(), m_previewSettings.width, m_previewSettings.height, GetTrackCount());
    for (const auto& track : m_tracks) {
        write(track->GetType(), track->GetClipCount());
        for (const U7TrackClip* clip : track->GetClips()) {
            MaterialRecord::Write(stream, clip->GetMaterial());
            clip->serialize(stream);
        }
    }
}

// Replaces the whole content of the container. A bad header is refused before `Clear`, so the old
// content survives it; a failure further on leaves the tracks read up to there.
void SceneBaseContainer::deserialize(QDataStream& stream)
{
    // Counts the containers being read inside one another on this thread. Depths 0 to 15 are
    // accepted and a container at depth 16 fails the stream.
    thread_local int nesting = 0;
    const std::lock_guard lock(Mutex());
    StreamReader read(stream);
    std::int64_t lengthMs = 0;
    int width = 0;
    int height = 0;
    if (!read(lengthMs, width, height) || width < 1 || height < 1 || nesting >= kMaxNesting)
        return read.Fail();

    Clear();
    m_length = U7Time(lengthMs, true);
    // Set before the tracks are read, because each clip is duplicated for this canvas.
    m_previewSettings = U7PreviewSetting::FromSize(width, height);
    const QScopedValueRollback nested(nesting, nesting + 1);
    for (int left = read.Count(); left > 0 && read.Ok(); --left)
        AppendTrack(ReadTrack(stream, m_previewSettings));
    LinkSubScenes();
}
