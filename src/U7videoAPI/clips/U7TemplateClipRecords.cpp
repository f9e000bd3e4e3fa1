// The parameter keys, the scene record and the stream record of U7TemplateClip.

#include "clips/U7TemplateClip.h"

#include "clipmodel/ParamTable.h"
#include "clipmodel/PlacementParams.h"
#include "clipmodel/StreamIO.h"
#include "clipmodel/U7SceneLoadContext.h"
#include "clipmodel/U7SceneSaveContext.h"
#include "clipmodel/U7Track.h"
#include "clips/TemplateContainer.h"
#include "clips/TemplateParams.h"
#include "foundation/U7TempFileManager.h"

#include <QDir>

#include <array>
#include <vector>

namespace {

constexpr const char* kReplacedKey = "video_replaced";
constexpr const char* kSlotsKey = "video_info";

const ParamTable<TemplateContainer>& VolumeTable()
{
    static const ParamTable<TemplateContainer> table = {
        Param(TemplateParam::kTemplateVolume.key, &TemplateContainer::GetTplVolume, &TemplateContainer::SetTplVolume,
              1.0f),
        Param(TemplateParam::kMusicVolume.key, &TemplateContainer::GetMusicVolume, &TemplateContainer::SetMusicVolume,
              1.0f),
    };
    return table;
}

constexpr std::array kVolumeSpecs = {&TemplateParam::kTemplateVolume, &TemplateParam::kMusicVolume};

void AppendField(std::string& list, int value)
{
    list += (list.empty() ? "" : ",") + std::to_string(value);
}

/// True for the media unpacked from any template, and for whatever else does not outlast the process.
bool IsTemporaryFile(const QString& path)
{
    return QDir::cleanPath(path).startsWith(QDir::cleanPath(U7TempFileManager::GetInstance().GetTempDir(".")) + '/');
}

} // namespace

void U7TemplateClip::GetParameters(ParamMap& params, bool onlyIfChanged) const
{
    std::string replaced;
    for (const bool flag : m_replaced)
        AppendField(replaced, flag);
    std::string places;
    for (const VideoImageInfo& slot : m_slots) {
        AppendField(places, slot.trackIndex);
        AppendField(places, slot.clipIndex);
    }
    params.emplace(kReplacedKey, replaced);
    params.emplace(kSlotsKey, places);
    VolumeTable().Write(*m_scene, params, onlyIfChanged);
    SaveScaleSameRatio(params, onlyIfChanged);
    U7TrackClip::GetParameters(params, onlyIfChanged);
}

void U7TemplateClip::SetParameters(const ParamMap& params)
{
    if (const std::string* text = U7DraftParam::Find(params, kReplacedKey)) {
        m_replaced.clear();
        for (const std::string_view flag : U7DraftParam::SplitFields(*text, ','))
            m_replaced.push_back(flag == "1");
    }
    if (const std::string* text = U7DraftParam::Find(params, kSlotsKey)) {
        const auto fields = U7DraftParam::SplitFields(*text, ',');
        m_slots.resize(fields.size() / 2);
        for (std::size_t i = 0; i < m_slots.size(); ++i) {
            m_slots[i].trackIndex = U7DraftParam::FromText<int>(fields[2 * i]);
            m_slots[i].clipIndex = U7DraftParam::FromText<int>(fields[2 * i + 1]);
        }
    }
    VolumeTable().Read(*m_scene, params);
    LoadScaleSameRatio(params);
    U7TrackClip::SetParameters(params);
}

// Undoing a replacement puts the template's own unpacked file back, and leaves the slot marked as replaced.
bool U7TemplateClip::RefersToUserFile(const VideoImageInfo& slot) const
{
    return HasReplaced(slot.trackIndex, slot.clipIndex) &&
           !IsTemporaryFile(GetResourceFile(slot.trackIndex, slot.clipIndex));
}

ClipData U7TemplateClip::SaveScene(U7SceneSaveContext& context) const
{
    U7SceneSaveContext inner;
    inner.templateSave = true;
    for (const VideoImageInfo& slot : m_slots) {
        if (RefersToUserFile(slot))
            inner.keptSlots.emplace_back(slot.trackIndex, slot.clipIndex);
    }
    SceneDocument document = m_scene->SaveScene(inner);
    if (const U7Track* track = GetTrack()) {
        context.templateClipContents.push_back(
            {track->GetIndex(), track->GetClipIndex(this), std::move(document), std::move(inner.resourceMap)});
    }
    return U7TrackClip::SaveScene(context);
}

bool U7TemplateClip::LoadScene(const ClipData& record, U7SceneLoadContext& context)
{
    if (m_scene->GetTrackCount() > 0)
        return false;

    // The clip is not listed yet, so the track's count is the index that it will get.
    const U7Track* track = GetTrack();
    const auto content = std::ranges::find_if(context.templateClipContents, [track](const auto& each) {
        return track && each.trackIndex == track->GetIndex() && each.clipIndex == track->GetClipCount();
    });
    if (content != context.templateClipContents.end()) {
        Initialize(content->document, content->resourceMap, context.rootContainer, context.previewSetting);
        const QString file = QStringLiteral("tpl_%1_%2.cpl").arg(content->trackIndex).arg(content->clipIndex);
        m_material = U7Material(GetType(), file, GetLabel(), GetSubType(), GetResourceId());
    }
    const bool loaded = U7TrackClip::LoadScene(record, context);
    UpdateVideoFirstImage();
    return loaded;
}

void U7TemplateClip::serialize(QDataStream& stream) const
{
    m_scene->serialize(stream);
    U7TrackClip::serialize(stream);
    StreamWriter write(stream);
    write(m_replaced);
    write.Count(m_slots.size());
    for (const VideoImageInfo& slot : m_slots)
        write(slot.trackIndex, slot.clipIndex);
    write(m_scaleSameRatio);
    VolumeTable().Stream(*m_scene, write);
}

void U7TemplateClip::deserialize(QDataStream& stream)
{
    m_scene->deserialize(stream);
    U7TrackClip::deserialize(stream);
    StreamReader read(stream);
    read(m_replaced);
    m_slots.resize(static_cast<std::size_t>(read.Count(2 * sizeof(std::int32_t))));
    for (VideoImageInfo& slot : m_slots)
        read(slot.trackIndex, slot.clipIndex);
    read(m_scaleSameRatio);
    VolumeTable().Stream(*m_scene, read);
    // The slots' pictures are those of the scene just read, such as the template's own after a replacement is undone.
    UpdateVideoFirstImage();
}

bool U7TemplateClip::Duplicate(QDataStream& stream, const U7PreviewSetting&)
{
    deserialize(stream);
    return stream.status() == QDataStream::Ok;
}

bool U7TemplateClip::Duplicate(U7TrackClip* target, const U7PreviewSetting& setting)
{
    auto* copy = dynamic_cast<U7TemplateClip*>(target);
    if (!copy)
        return false;
    QByteArray record;
    RecordStream out(&record);
    serialize(out);
    RecordStream in(std::as_const(record));
    if (out.status() != QDataStream::Ok || !copy->Duplicate(in, setting))
        return false;
    if (m_scene->GetParentContainer())
        copy->SetParentSceneContainer(m_scene->GetRootContainer());
    return true;
}

std::span<const ParamSpec* const> U7TemplateClip::ParamSpecs() const
{
    static const std::vector<const ParamSpec*> specs = [] {
        std::vector<const ParamSpec*> all(kVolumeSpecs.begin(), kVolumeSpecs.end());
        all.insert(all.end(), PlacementParam::Specs().begin(), PlacementParam::Specs().end());
        return all;
    }();
    return specs;
}
