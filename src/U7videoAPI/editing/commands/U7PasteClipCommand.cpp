/*
 * Rebuilds copied clips from their bytes and lays them on new tracks. The whole payload is read
 * before the timeline is touched; then come the tracks, the clips in order of time, and last the
 * transitions, which find their clips by the place these were copied from.
 */
#include "editing/commands/U7PasteClipCommand.h"

#include "clipmodel/StreamIO.h"
#include "clipmodel/U7TrackClip.h"
#include "editing/ClipSnapshot.h"
#include "editing/MaterialRecord.h"
#include "editing/TextGroupsMuted.h"
#include "editing/TransitionRecord.h"
#include "editing/U7Cutter.h"
#include "project/ClipFactory.h"

#include <algorithm>
#include <map>

namespace {

constexpr int kFirstVersionWithTransitions = 2;

/// Names a copied clip: the index of its track, and its start in milliseconds, where it was copied.
using Origin = std::pair<int, std::int64_t>;

struct Payload {
    std::vector<std::unique_ptr<U7TrackClip>> clips;
    /// Each with the clip that it follows.
    std::vector<std::pair<Origin, TransitionRecord>> transitions;
};

Origin OriginOf(const U7TrackClip& clip)
{
    return {clip.GetSerializedTrackIndex(), clip.GetTrackPos().toNormalTime()};
}

std::unique_ptr<U7TrackClip> ReadClip(QDataStream& stream, int version, U7Cutter& cutter)
{
    StreamReader read(stream);
    const U7Material material = MaterialRecord::Read(stream);
    // Older data has no colour field, and reading one anyway would shift everything after it.
    const int labelColor = version >= kFirstVersionWithTransitions ? read.Next<int>() : 0;
    std::unique_ptr<U7TrackClip> clip = read.Ok() ? GenerateTrackClip(&material) : nullptr;
    if (!clip || !clip->Duplicate(stream, cutter.GetPreviewSettings())) {
        // ReadPayload stores the null clip as well, so the failure has to be flagged for it to
        // discard the payload before Apply uses the clips.
        read.Fail();
        return nullptr;
    }
    clip->SetUserLabelColor(labelColor);
    AdoptIntoScene(*clip, cutter);
    return clip;
}

std::pair<Origin, TransitionRecord> ReadTransition(QDataStream& stream)
{
    StreamReader read(stream);
    Origin origin;
    std::int64_t length = 0;
    read(origin.first, origin.second, length);
    TransitionRecord record{MaterialRecord::Read(stream), length};
    for (int left = read.Count(); left > 0 && read.Ok(); --left) {
        const std::string key = read.Next<QString>().toStdString();
        record.parameters[key] = read.Next<QString>().toStdString();
    }
    return {origin, std::move(record)};
}

/// Empty unless the data can be read to its end.
Payload ReadPayload(const QByteArray& data, int version, U7Cutter& cutter)
{
    const TextGroupsMuted muted;
    RecordStream stream(data);
    StreamReader read(stream);
    Payload payload;
    for (int left = read.Count(); left > 0 && read.Ok(); --left)
        payload.clips.push_back(ReadClip(stream, version, cutter));
    if (version >= kFirstVersionWithTransitions && read.HasMore()) {
        for (int left = read.Count(); left > 0 && read.Ok(); --left)
            payload.transitions.push_back(ReadTransition(stream));
    }
    return read.Ok() ? std::move(payload) : Payload();
}

} // namespace

// The paste time is taken here and not in Apply, so a later run ignores where the play head has
// gone.
U7PasteClipCommand::U7PasteClipCommand(U7Cutter* cutter, const QByteArray& data, int version)
    : TimelineCommand(cutter), m_data(data), m_version(version), m_time(cutter->GetCurTime())
{
}

bool U7PasteClipCommand::Apply(TimelineEditor& editor)
{
    Payload payload = ReadPayload(m_data, m_version, m_cutter);
    if (payload.clips.empty())
        return false;

    std::map<int, U7Track*> tracks;
    for (const auto& clip : payload.clips) {
        // The reference fills the map's slot, so clips from tracks 3, 3 and 5 make two new tracks.
        // This runs before the sort, so the tracks are made in payload order.
        if (U7Track*& track = tracks[clip->GetSerializedTrackIndex()]; !track)
            track = editor.InsertTrack(U7Track::toTrackType(clip->GetType()), -1);
    }

    std::stable_sort(payload.clips.begin(), payload.clips.end(),
                     [](const auto& a, const auto& b) { return a->GetTrackPos() < b->GetTrackPos(); });
    // After the sort the front clip is the earliest. With starts of 2000 and 5000 and a paste time
    // of 10000, the shift is 8000 and the clips land at 10000 and 13000.
    const U7Time shift = m_time - payload.clips.front()->GetTrackPos();
    std::map<Origin, U7TrackClip*> pasted;
    for (auto& clip : payload.clips) {
        // Taken before the clip is shifted, as the transitions name clips by their copied start.
        const Origin origin = OriginOf(*clip);
        clip->SetTrackPos(clip->GetTrackPos() + shift);
        if (U7TrackClip* added = editor.DoAddClip(tracks[origin.first], std::move(clip)))
            pasted[origin] = added;
    }

    for (const auto& [origin, record] : payload.transitions) {
        // A transition whose first clip was not added is skipped, and the paste still succeeds.
        if (const auto first = pasted.find(origin); first != pasted.end())
            editor.DoAddTransition(record, first->second);
    }
    return !pasted.empty();
}
