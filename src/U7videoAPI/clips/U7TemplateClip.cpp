// U7TemplateClip on the timeline, and its slots. Its records have a file of their own.

#include "clips/U7TemplateClip.h"

#include "clipmodel/ArrivedMedia.h"
#include "clipmodel/ClipMaker.h"
#include "clipmodel/CloudMediaManager.h"
#include "clipmodel/DraftLookups.h"
#include "clipmodel/SceneDocument.h"
#include "clipmodel/U7SceneLoadContext.h"
#include "clipmodel/U7Track.h"
#include "clips/TemplateContainer.h"
#include "clips/VisualClip.h"
#include "foundation/U7FileUtility.h"
#include "foundation/U7TempFileManager.h"

namespace {

void TakeSlotImage(VideoImageInfo& slot, U7TrackClip* clip)
{
    if (auto* picture = dynamic_cast<U7ImageInterface*>(clip))
        slot.image = U7TemplateUtil::SlotImage(picture->GetFirstFrame().ToQImage());
}

} // namespace

struct U7TemplateClip::TemplateFile {
    SceneDocument document;
    U7TemplateUtil::ResourceMap resources;
    std::vector<VideoImageInfo> slots;
    /// What was asked ahead for the cloud media that its clips name by id; none where nothing was to be asked.
    std::optional<U7NetWorkResourceUtil::LookupAnswers> answers;
};

U7TemplateClip::U7TemplateClip(const U7Material* material)
    : U7TrackClip(material), m_scene(std::make_unique<TemplateContainer>(this))
{
}

U7TemplateClip::~U7TemplateClip() = default;

std::vector<U7NetWorkResourceUtil::Lookup> U7TemplateClip::CloudLookups(const QString& templateFile)
{
    U7TemplateUtil::ResourceMap packed;
    const auto document = U7TemplateUtil::ReadTemplateDocument(templateFile, packed);
    return document ? DraftLookups::OfTemplate(*document, packed) : std::vector<U7NetWorkResourceUtil::Lookup>();
}

bool U7TemplateClip::Initialize(const U7PreviewSetting& setting)
{
    if (m_scene->GetTrackCount() > 0)
        return true;
    m_fetch.Drop();
    m_arrived.reset();
    if (ArrivedMedia::WaitsHere())
        return ReadTemplateFile(TryGetLocalFilePath(true), setting, true);

    // The window goes on while a cloud file comes, and the clip stays lost until it is there.
    const auto local = m_fetch.Fetch(
        m_material,
        [this, setting](const QString&) {
            const std::unique_ptr<TemplateFile> file = std::move(m_arrived);
            // A copy's record may have filled it meanwhile, and that is the newer content.
            if (!file || m_scene->GetTrackCount() > 0)
                return;
            const U7Time position = GetTrackPos();
            if (Build(*file, setting))
                SetTrackPos(position);
        },
        [this](const QString& arrived, QObject* context, std::function<void()> ready) {
            PrepareArrived(arrived, context, ready);
        });
    if (local)
        return ReadTemplateFile(*local, setting, false);
    m_materialLost = true;
    return true;
}

void U7TemplateClip::PrepareArrived(const QString& local, QObject* context, const std::function<void()>& ready)
{
    m_arrived = m_scene->GetTrackCount() > 0 ? nullptr : ReadFile(local, false);
    auto lookups = m_arrived ? DraftLookups::OfTemplate(m_arrived->document, m_arrived->resources)
                             : std::vector<U7NetWorkResourceUtil::Lookup>();
    if (lookups.empty())
        return ready();
    // The window's thread does not wait for the service: what the clips name is asked for on a worker, and the clip
    // stays lost until the answers are there.
    CloudMediaManager::GetInstance().AskAhead(std::move(lookups), context,
                                              [this, ready](U7NetWorkResourceUtil::LookupAnswers answers) {
                                                  if (m_arrived)
                                                      m_arrived->answers = std::move(answers);
                                                  ready();
                                              });
}

bool U7TemplateClip::ReadTemplateFile(const QString& source, const U7PreviewSetting& setting, bool mayDownload)
{
    m_materialLost = true;
    const std::unique_ptr<TemplateFile> file = ReadFile(source, mayDownload);
    return file && Build(*file, setting);
}

std::unique_ptr<U7TemplateClip::TemplateFile> U7TemplateClip::ReadFile(const QString& source, bool mayDownload) const
{
    const bool isLocal = U7FileUtility::IsLocalPath(source);
    const QString name = isLocal ? source : U7FileUtility::GetFileNameFromUrl(source);
    if (!name.endsWith(".tpl") || (!isLocal && !mayDownload))
        return nullptr;

    QString folder = U7TempFileManager::GetInstance().GetTempDir(GetIDString() + "_templateclip");
    auto file = std::make_unique<TemplateFile>();
    auto document = U7TemplateUtil::ReadTemplate(U7FileUtility::ToLocalFile(source, folder, DownloadKind::CloudMedium),
                                                 file->resources, file->slots, folder);
    if (!document)
        return nullptr;
    file->document = std::move(*document);
    return file;
}

bool U7TemplateClip::Build(TemplateFile& file, const U7PreviewSetting& setting)
{
    // The clips find the addresses that were asked ahead; elsewhere the caller's batch, if any, answers.
    std::optional<U7NetWorkResourceUtil::LookupBatch> askedAhead;
    if (file.answers)
        askedAhead.emplace(std::move(*file.answers));
    if (!Initialize(file.document, file.resources, nullptr, setting))
        return false;
    SetVideoFirstImages(std::move(file.slots));
    m_materialLost = false;
    return true;
}

bool U7TemplateClip::Initialize(const SceneDocument& document, const U7TemplateUtil::ResourceMap& resources,
                                SceneBaseContainer* parent, const U7PreviewSetting& setting)
{
    U7SceneLoadContext context;
    context.resourceMap = resources;
    context.useResourceMap = true;
    context.rootContainer = m_scene.get();
    m_scene->LoadScene(document, {}, context);
    if (parent)
        m_scene->SetParent(parent);

    const std::vector<U7TrackClip*> clips = m_scene->GetClips();
    m_hasAudio = std::ranges::any_of(clips, &U7TrackClip::HasAudio);
    m_hasImage = std::ranges::any_of(clips, [](U7TrackClip* clip) { return dynamic_cast<U7ImageInterface*>(clip); });
    m_hasPreview = true;

    m_materialStartPos = m_minMaterialStartPos = 0;
    m_maxDuration = m_scene->CountTimeLength().toNormalTime();
    SetRawDuration(m_maxDuration);
    SetTrackPos({});

    const U7PreviewSetting& ownCanvas = m_scene->GetPreviewSettings();
    const U7PreviewSetting& canvas = parent ? parent->GetPreviewSettings() : (m_isFirstVideo ? ownCanvas : setting);
    SetImageParam(GetDefaultParam(canvas.width, canvas.height), 0);
    return true;
}

void U7TemplateClip::SetTrackPos(const U7Time& time)
{
    U7TrackClip::SetTrackPos(time);
    m_scene->SetStartTime(time);
}

U7TrackClip* U7TemplateClip::HitTest(int x, int y, const U7Time& time, const MonitorGeometry* output)
{
    return time < m_trackPos ? nullptr : U7TrackClip::HitTest(x, y, time, output);
}

void U7TemplateClip::SetPlayPos(const U7Time& time)
{
    m_scene->SetPlayPos(time < m_trackPos ? U7Time() : ToLocalTime(time));
}

void U7TemplateClip::Play(std::int64_t ms, PlayContent content)
{
    if (ms >= m_trackPos.toNormalTime())
        m_scene->Play(ToLocalTime(ms), content);
}

void U7TemplateClip::PlayAudio(std::int64_t ms)
{
    if (ms >= m_trackPos.toNormalTime())
        m_scene->Play(ConvertToClipTime(ms), PlayContent::Audio);
}

void U7TemplateClip::Preview(const U7Time& time)
{
    if (time >= m_trackPos)
        m_scene->PreviewClip(ToLocalTime(time));
}

std::vector<U7TrackClip*> U7TemplateClip::GetPreviewClips(const U7Time& time)
{
    return time >= m_trackPos ? m_scene->GetClipPreview(ToLocalTime(time)) : std::vector<U7TrackClip*>();
}

std::vector<U7TrackClip*> U7TemplateClip::GetPlayTrackClips()
{
    return m_scene->GetPlayClips();
}

std::pair<int, int> U7TemplateClip::GetImageSize(int canvasWidth, int canvasHeight)
{
    const ImageParam param = GetDefaultParam(canvasWidth, canvasHeight);
    return {param.width, param.height};
}

ImageParam U7TemplateClip::GetDefaultParam(int canvasWidth, int canvasHeight)
{
    const U7PreviewSetting& own = m_scene->GetPreviewSettings();
    return GetDefaultImageParam(canvasWidth, canvasHeight, own.width, own.height);
}

void U7TemplateClip::SetParentSceneContainer(SceneBaseContainer* container)
{
    m_scene->SetParent(container);
}

SceneBaseContainer* U7TemplateClip::GetSubSceneContainer()
{
    return m_scene.get();
}

void U7TemplateClip::RemoveFromScene()
{
    m_scene->RemoveFromScene();
}

void U7TemplateClip::AddToScene()
{
    if (const U7Track* track = GetTrack())
        m_scene->AddToScene(track->GetIndex(), track->GetClipIndex(this));
}

bool U7TemplateClip::IsMaterialLost() const
{
    // A record read since fills the sub-scene too.
    return m_materialLost && m_scene->GetTrackCount() == 0;
}

float U7TemplateClip::GetTplVolume() const
{
    return m_scene->GetTplVolume();
}

float U7TemplateClip::GetMusicVolume() const
{
    return m_scene->GetMusicVolume();
}

U7TrackClip* U7TemplateClip::GetTemplateClip(int trackIndex, int clipIndex) const
{
    const U7Track* track = m_scene->GetTrack(trackIndex);
    return track ? track->GetClipByIndex(clipIndex) : nullptr;
}

QString U7TemplateClip::GetResourceFile(int trackIndex, int clipIndex) const
{
    const U7TrackClip* clip = GetTemplateClip(trackIndex, clipIndex);
    return clip ? clip->GetFilepath() : QString();
}

std::vector<U7TrackClip*> U7TemplateClip::GetTextClips() const
{
    return m_scene->GetClipsByType(ResourceType::Text);
}

void U7TemplateClip::SetVideoFirstImages(std::vector<VideoImageInfo> mediaSlots)
{
    m_slots = std::move(mediaSlots);
    m_replaced.resize(m_slots.size());
}

std::optional<std::size_t> U7TemplateClip::FindSlot(int trackIndex, int clipIndex) const
{
    for (std::size_t index = 0; index < m_slots.size(); ++index) {
        if (m_slots[index].trackIndex == trackIndex && m_slots[index].clipIndex == clipIndex)
            return index;
    }
    return std::nullopt;
}

bool U7TemplateClip::HasReplaced(int trackIndex, int clipIndex) const
{
    const auto slot = FindSlot(trackIndex, clipIndex);
    return slot && *slot < m_replaced.size() && m_replaced[*slot];
}

int U7TemplateClip::Replace(int trackIndex, int clipIndex, const QString& path, ResourceType type)
{
    if (type != ResourceType::Video && type != ResourceType::Decal)
        return kWrongMediaType;
    U7TrackClip* old = GetTemplateClip(trackIndex, clipIndex);
    if (!old)
        return kReplaceFailed;

    const U7Material material(type, path, GetMediaName(path));
    std::unique_ptr<U7TrackClip> clip = ClipMaker::Make(&material);
    clip->Initialize(m_scene->GetPreviewSettings());
    if (static_cast<const VisualClip&>(*clip).IsMaterialLost())
        return kReplaceFailed;
    if (clip->GetMaxDuration() < old->GetDuration().toNormalTime())
        return kMediaTooShort;

    U7TrackClip* placed = old->GetTrack()->ReplaceClip(old, std::move(clip));
    if (!placed)
        return kReplaceFailed;
    m_scene->ClearSelectClip();
    m_hasAudio = std::ranges::any_of(m_scene->GetClips(), &U7TrackClip::HasAudio);
    m_scene->SetTplVolume(GetTplVolume());
    if (const auto slot = FindSlot(trackIndex, clipIndex)) {
        m_replaced.resize(std::max(m_replaced.size(), m_slots.size()));
        m_replaced[*slot] = true;
        TakeSlotImage(m_slots[*slot], placed);
    }
    return kReplaced;
}

void U7TemplateClip::UpdateVideoFirstImage()
{
    for (VideoImageInfo& slot : m_slots) {
        if (U7TrackClip* clip = GetTemplateClip(slot.trackIndex, slot.clipIndex)) {
            slot.duration = clip->GetDuration().toNormalTime();
            TakeSlotImage(slot, clip);
        }
    }
}
