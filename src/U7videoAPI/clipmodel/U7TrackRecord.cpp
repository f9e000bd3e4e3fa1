// U7Track: its record in the scene file.

#include "clipmodel/U7Track.h"

#include "clipmodel/ClipMaker.h"
#include "clipmodel/CloudMediaManager.h"
#include "clipmodel/DraftLookups.h"
#include "clipmodel/U7DraftResourceMgr.h"
#include "clipmodel/U7NetWorkResourceUtil.h"
#include "clipmodel/U7SceneLoadContext.h"
#include "clipmodel/U7SceneSaveContext.h"
#include "clipmodel/U7TrackClip.h"
#include "foundation/U7FileUtility.h"
#include "plugins/U7TransitionLocal.h"

#include <QDir>

#include <algorithm>
#include <limits>
#include <numeric>

namespace {

/// Whether a stored path is the name of a built-in resource or plug-in rather than a file.
bool IsResourceName(ResourceType type, const QString& path)
{
    return type == ResourceType::Filter || type == ResourceType::Effect ||
           (type == ResourceType::TextTemplate && QDir::isRelativePath(path));
}

QString ResolveMediaPath(const ClipData& data, const QString& token, const U7SceneLoadContext& context)
{
    const auto type = static_cast<ResourceType>(data.type);
    const QString stored = QString::fromStdString(data.media_path);
    if (const auto unpacked = context.resourceMap.find(stored);
        context.useResourceMap && unpacked != context.resourceMap.end())
        return unpacked->second;
    const auto lookup = DraftLookups::Of(data, context);
    if (!lookup)
        return IsResourceName(type, stored) ? stored : U7DraftResourceMgr::GetInstance().RelativeToAbsolutePath(stored);

    const QString address =
        U7NetWorkResourceUtil::GetNetworkResourceFromId(lookup->type, lookup->subType, lookup->resourceId, token);
    // Saving stores the id alone, so the next load tries again.
    return address.isEmpty() ? CloudMediaManager::NoAddressPath(data.resource_id) : address;
}

U7Material MaterialOf(const ClipData& data, const QString& path)
{
    auto type = static_cast<ResourceType>(data.type);
    auto subType = static_cast<ResourceSubType>(data.subType);
    if (subType == ResourceSubType::Unspecified) {
        const bool isLocal = data.resource_id < 0 && U7FileUtility::IsLocalPath(path);
        subType = isLocal ? ResourceSubType::Local : ResourceSubType::Network;
    }
    if (type == ResourceType::Filter && subType == ResourceSubType::LocalPlugin)
        type = ResourceType::Effect;
    return {type, path, QString::fromStdString(data.media_label), subType, data.resource_id};
}

std::unique_ptr<U7Transition> MakeTransition(const TransitionData& data)
{
    if (data.transitionName.empty())
        return std::make_unique<U7TransitionLocal>(static_cast<TransitionType>(data.transitionType), nullptr, nullptr);
    const QString name = QString::fromStdString(data.transitionName);
    const bool builtIn = data.transitionType == static_cast<std::int32_t>(U7Transition::TransitionLabel::Local);
    const U7Material material(ResourceType::Transition, name, name,
                              builtIn ? ResourceSubType::Local : ResourceSubType::LocalPlugin);
    return GenerateTransition(&material);
}

} // namespace

TrackData U7Track::SaveScene(U7SceneSaveContext& context) const
{
    TrackData data;
    data.index = m_index;
    data.type = m_unreadType.value_or(static_cast<std::int32_t>(toResourceType(m_type)));
    data.curPos = m_savedPlayPos.toNormalTime();
    data.enable = m_enable;
    data.enableVideo = m_enableVideo;
    data.enableAudio = m_enableAudio;
    // The records that this build could not read go back among the clips in time order: each ahead of the first clip
    // that starts after it. Where the clips were not moved since, that is where it was read. A clip may have been put
    // over such a record since, as it is not shown: the record then goes after the two clips of a transition rather
    // than between them, where it would part them.
    std::vector<TransitionData> transitions;
    std::vector<bool> joinedToPrevious(m_clips.size());
    for (const auto& transition : m_transitions) {
        const TransitionData& record = transitions.emplace_back(transition->SaveScene());
        if (record.secClipIndex == record.firstClipIndex + 1 && record.secClipIndex > 0 &&
            record.secClipIndex < std::ssize(m_clips))
            joinedToPrevious[static_cast<std::size_t>(record.secClipIndex)] = true;
    }
    std::vector<int> unreadInTimeOrder(m_unreadClips.size());
    std::iota(unreadInTimeOrder.begin(), unreadInTimeOrder.end(), 0);
    std::ranges::stable_sort(unreadInTimeOrder, {}, [this](int at) { return m_unreadClips[at].trackPos; });
    std::vector<int> placeOfClip(m_clips.size());
    std::vector<int> placeOfUnread(m_unreadClips.size());
    auto unread = unreadInTimeOrder.begin();
    const auto writeUnreadUpTo = [&](std::int64_t before) {
        for (; unread != unreadInTimeOrder.end() && m_unreadClips[*unread].trackPos < before; ++unread) {
            placeOfUnread[*unread] = static_cast<int>(data.clips.size());
            data.clips.push_back(m_unreadClips[*unread]);
        }
    };
    for (std::size_t at = 0; at < m_clips.size(); ++at) {
        if (!joinedToPrevious[at])
            writeUnreadUpTo(m_clips[at]->GetTrackPos().toNormalTime());
        placeOfClip[at] = static_cast<int>(data.clips.size());
        data.clips.push_back(m_clips[at]->SaveScene(context));
    }
    writeUnreadUpTo(std::numeric_limits<std::int64_t>::max());

    const auto placeOfClipAt = [&](std::int32_t index) {
        return index >= 0 && index < std::ssize(placeOfClip) ? placeOfClip[index] : index;
    };
    for (TransitionData& record : transitions) {
        record.firstClipIndex = placeOfClipAt(record.firstClipIndex);
        record.secClipIndex = placeOfClipAt(record.secClipIndex);
        data.transitions.push_back(std::move(record));
    }
    // A transition that names an unread clip is written while its two clips are still neighbours.
    const auto placeOf = [&](const UnreadEnd& end) -> std::optional<int> {
        if (end.unread >= 0)
            return placeOfUnread[end.unread];
        for (std::size_t at = 0; at < m_clips.size(); ++at) {
            if (m_clips[at]->GetIDString() == end.clipId)
                return placeOfClip[at];
        }
        return std::nullopt;
    };
    for (const UnreadTransition& transition : m_unreadTransitions) {
        const std::optional<int> first = placeOf(transition.first);
        const std::optional<int> second = placeOf(transition.second);
        if (!first || !second || *second != *first + 1)
            continue;
        TransitionData record = transition.data;
        record.firstClipIndex = *first;
        record.secClipIndex = *second;
        data.transitions.push_back(std::move(record));
    }
    return data;
}

std::optional<TrackData> U7Track::TakeUnreadRecords()
{
    if (!m_clips.empty() || !HoldsUnreadRecords())
        return std::nullopt;
    // Without clips, the record holds the unread ones alone, with the transitions between them.
    U7SceneSaveContext unused;
    TrackData data = SaveScene(unused);
    m_unreadType.reset();
    m_unreadClips.clear();
    m_unreadTransitions.clear();
    return data;
}

bool U7Track::LoadScene(TrackData data, const QString& token, U7SceneLoadContext& context)
{
    auto record = data.clips.begin();
    const auto nextRecord = [&]() -> ClipData* {
        // The record before is freed as soon as its clip is made, while it is still in the cache: the next clip is
        // then made in its memory.
        if (record != data.clips.begin())
            *std::prev(record) = {};
        return record == data.clips.end() ? nullptr : &*record++;
    };
    return LoadScene(data, nextRecord, token, context);
}

bool U7Track::LoadScene(const TrackData& data, const std::function<ClipData*()>& nextRecord, const QString& token,
                        U7SceneLoadContext& context)
{
    const auto damaged = [&](const char* what) {
        qWarning("U7Track: a %s of track %d lies beyond what a draft can hold", what, data.index);
        return false;
    };
    if (!FitsADraft(data.curPos))
        return damaged("play position");
    m_index = data.index;
    // Rounded, or every load and save would move it back by a frame.
    m_savedPlayPos = U7Time(data.curPos, true);
    m_enable = data.enable;
    m_enableVideo = data.enableVideo;
    m_enableAudio = data.enableAudio;
    if (m_type == TrackType::None) {
        m_unreadType = data.type;
        qWarning("U7Track: track %d is of a kind (%d) that this build cannot read; it is kept as it is", data.index,
                 data.type);
    }

    std::vector<U7TrackClip*> clipsByRecord;
    // For each record, its place among the unread ones, or -1.
    std::vector<int> unreadByRecord;
    while (ClipData* record = nextRecord()) {
        if (!FitsADraft(*record))
            return damaged("clip");
        const std::size_t unreadBefore = m_unreadClips.size();
        clipsByRecord.push_back(LoadClip(*record, token, context));
        unreadByRecord.push_back(m_unreadClips.size() > unreadBefore ? static_cast<int>(unreadBefore) : -1);
    }
    if (!std::ranges::all_of(data.transitions,
                             [](const TransitionData& transition) { return FitsADraft(transition.timeLength); }))
        return damaged("transition");
    // A track keeps its clips in order and apart. A record written by hand may list them in any order: sort them, as
    // that loses nothing. Only a clip that starts before the end of the clip ahead of it, which would be drawn over
    // that one, is moved, to where that one ends.
    std::stable_sort(m_clips.begin(), m_clips.end(),
                     [](const auto& a, const auto& b) { return a->GetTrackPos() < b->GetTrackPos(); });
    U7Time free;
    for (const std::unique_ptr<U7TrackClip>& clip : m_clips) {
        if (clip->GetTrackPos() < free)
            clip->SetTrackPos(free);
        free = clip->GetEndPos();
    }
    for (const TransitionData& transition : data.transitions) {
        LoadTransition(transition, clipsByRecord);
        KeepUnreadTransition(transition, clipsByRecord, unreadByRecord);
    }
    return true;
}

U7TrackClip* U7Track::LoadClip(const ClipData& data, const QString& token, U7SceneLoadContext& context)
{
    const U7Material material = MaterialOf(data, ResolveMediaPath(data, token, context));
    std::unique_ptr<U7TrackClip> clip = ClipMaker::Make(&material);
    // A record of a kind that this build cannot make, perhaps from a newer one, is kept as it is for the next save:
    // skipped, it would be gone from the draft for good.
    if (!clip || m_type == TrackType::None) {
        if (!clip)
            qWarning("U7Track: clip %s is of a kind (%d/%d) that this build cannot read; it is kept as it is",
                     data.id.c_str(), data.type, data.subType);
        m_unreadClips.push_back(data);
        return nullptr;
    }
    // A damaged record may name a track of another kind, which could not hold the clip after an edit either.
    if (!CanInsertClip(clip.get()))
        return nullptr;
    clip->m_track = this;
    // Cloud media may be out of reach only for now, and a clip dropped here would be gone with the next save.
    if (!clip->IsCompositeClip() && !clip->InitializeForRecord(context.previewSetting) && data.resource_id < 0)
        return nullptr;
    clip->LoadScene(data, context);
    // A damaged record must not break the track: a clip without length can be neither seen nor picked.
    if (clip->GetDuration() <= U7Time()) {
        qWarning("U7Track: left out clip %s, which has no length", data.id.c_str());
        return nullptr;
    }
    return m_clips.emplace_back(std::move(clip)).get();
}

void U7Track::KeepUnreadTransition(const TransitionData& data, const std::vector<U7TrackClip*>& clipsByRecord,
                                   const std::vector<int>& unreadByRecord)
{
    const std::int64_t first = data.firstClipIndex;
    const std::int64_t second = data.secClipIndex;
    if (first < 0 || second != first + 1 || second >= std::ssize(clipsByRecord))
        return;
    if (unreadByRecord[first] < 0 && unreadByRecord[second] < 0)
        return;
    const auto endAt = [&](std::int64_t record) -> std::optional<UnreadEnd> {
        if (unreadByRecord[record] >= 0)
            return UnreadEnd{.unread = unreadByRecord[record], .clipId = {}};
        if (clipsByRecord[record])
            return UnreadEnd{.unread = -1, .clipId = clipsByRecord[record]->GetIDString()};
        return std::nullopt;
    };
    if (std::optional<UnreadEnd> firstEnd = endAt(first), secondEnd = endAt(second); firstEnd && secondEnd)
        m_unreadTransitions.push_back({.data = data, .first = std::move(*firstEnd), .second = std::move(*secondEnd)});
}

void U7Track::LoadTransition(const TransitionData& data, const std::vector<U7TrackClip*>& clipsByRecord)
{
    const std::int64_t first = data.firstClipIndex;
    const std::int64_t second = data.secClipIndex;
    if (first < 0 || second != first + 1 || second >= std::ssize(clipsByRecord) || !clipsByRecord[first] ||
        !clipsByRecord[second])
        return;
    // Only clips that touch can share a transition; in a damaged draft the two may be apart.
    if (clipsByRecord[first]->GetEndPos() != clipsByRecord[second]->GetTrackPos())
        return;
    if (U7Transition* transition = Link(MakeTransition(data), clipsByRecord[first], clipsByRecord[second], -1)) {
        transition->LoadScene(data);
        transition->FitToClips();
    }
}
