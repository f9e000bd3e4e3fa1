// U7Track: its record in the scene file.

#include "clipmodel/U7Track.h"

#include "clipmodel/ClipMaker.h"
#include "clipmodel/CloudMediaManager.h"
#include "clipmodel/DraftLookups.h"
#include "clipmodel/U7DraftResourceMgr.h"
#include "clipmodel/U7NetWorkResourceUtil.h"
#include "clipmodel/U7SceneLoadContext.h"
#include "clipmodel/U7TrackClip.h"
#include "foundation/U7FileUtility.h"
#include "plugins/U7TransitionLocal.h"

#include <QDir>

#include <algorithm>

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
    data.type = static_cast<std::int32_t>(toResourceType(m_type));
    data.curPos = m_savedPlayPos.toNormalTime();
    data.enable = m_enable;
    data.enableVideo = m_enableVideo;
    data.enableAudio = m_enableAudio;
    for (const auto& clip : m_clips)
        data.clips.push_back(clip->SaveScene(context));
    for (const auto& transition : m_transitions)
        data.transitions.push_back(transition->SaveScene());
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

    std::vector<U7TrackClip*> clipsByRecord;
    while (ClipData* record = nextRecord()) {
        if (!FitsADraft(*record))
            return damaged("clip");
        clipsByRecord.push_back(LoadClip(*record, token, context));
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
    for (const TransitionData& transition : data.transitions)
        LoadTransition(transition, clipsByRecord);
    return true;
}

U7TrackClip* U7Track::LoadClip(const ClipData& data, const QString& token, U7SceneLoadContext& context)
{
    const U7Material material = MaterialOf(data, ResolveMediaPath(data, token, context));
    std::unique_ptr<U7TrackClip> clip = ClipMaker::Make(&material);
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
