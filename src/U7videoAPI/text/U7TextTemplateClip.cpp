/*
 * Builds a clip from a template folder whose JSON description lists several texts. Each entry
 * becomes a U7TextClip that is handed to the sub-scene container, while a slot here keeps a plain
 * pointer to it beside its placement and pictures. Initialize() creates the slots first, then
 * applies the layout and text overrides, prepares frame 0 and takes the default placement from the
 * composed size. The scene methods pass their calls on to the container.
 */
#include "text/U7TextTemplateClip.h"

#include "PlatformOpen.h"

#include "text/U7TextClip.h"
#include "text/U7TextTemplateContainer.h"
#include "text/template/TemplateFolder.h"
#include "text/template/TemplateJson.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <nlohmann/json.hpp>

#include <algorithm>

using namespace TextTemplate;
using Manifest::Json;
using Manifest::MemberIf;

namespace {

constexpr int kDefaultDurationMs = 2500;

// A missing scale counts as 1, and one below kMinScale is replaced by 1 rather than raised to the
// minimum.
float ReadDisplayScale(const Json& value)
{
    const float scale = Manifest::NumberOrText(value, 1);
    return scale < U7TrackClip::kMinScale ? 1 : scale;
}

} // namespace

U7TextTemplateClip::U7TextTemplateClip(const U7Material* material)
    : U7TrackClip(material), m_container(std::make_unique<U7TextTemplateContainer>(this))
{
    m_hasImage = true;
    m_hasPreview = true;
}

U7TextTemplateClip::~U7TextTemplateClip() = default;

bool U7TextTemplateClip::Initialize(const U7PreviewSetting& setting)
{
    // Existing slots mean that the clip is already set up, so a repeated call neither reads the
    // folder nor adds the texts twice.
    if (!m_slots.empty())
        return true;
    m_directory = ResolveTemplateDirectory(GetFilepath().isEmpty() ? GetLabel() : GetFilepath());
    const Json description = Manifest::ReadFile(m_directory + u'/' + kTemplateFile);
    if (!description.is_object() || description.empty())
        return false;

    // A missing, zero or negative length becomes 2500 ms. It is set before the slots are added
    // because AddSlot() gives each text the clip's duration.
    const int durationMs = Manifest::IntIf(description, "duration_ms").value_or(0);
    SetRawDuration(durationMs > 0 ? durationMs : kDefaultDurationMs);
    m_displayScaleX = ReadDisplayScale(MemberIf(MemberIf(description, "display_scale"), "x"));
    m_displayScaleY = ReadDisplayScale(MemberIf(MemberIf(description, "display_scale"), "y"));
    for (const Json& entry : Manifest::ArrayIf(description, "texts"))
        AddSlot(entry, setting);
    // Entries that could not be turned into a text were skipped, so the template fails only when
    // none is left.
    if (m_slots.empty())
        return false;

    ApplyLayoutJson(m_layoutJson);
    ApplyTextOverrides();
    m_layoutDirty = true;
    PrepareFrame(0);
    SetImageParam(GetDefaultParam(setting.width, setting.height), 0);
    // The ids from position to vertical scale are consecutive and also index kTransformKeys. A
    // property without stored keyframes is left alone.
    for (int id = kPositionId; id <= kScaleYId; ++id) {
        const QString keyframes =
            Manifest::TextIf(MemberIf(description, "transform_anims"), {kTransformKeys[id]}).value_or(QString());
        if (!keyframes.isEmpty())
            GetAnimProperty(id)->FromString(keyframes.toStdString());
    }
    return true;
}

// Adds nothing when the text cannot be initialized or the container refuses it.
void U7TextTemplateClip::AddSlot(const Json& entry, const U7PreviewSetting& setting)
{
    TextSlot slot;
    slot.id = Manifest::TextIf(entry, {"id"}).value_or(QString());
    ReadPlacement(MemberIf(entry, "placement"), slot);

    const U7Material material(ResourceType::Text, {}, slot.id);
    auto text = std::make_unique<U7TextClip>(&material);
    if (!text->Initialize(setting))
        return;
    // The pointer is taken before ownership moves to the container; moving the unique_ptr leaves
    // the clip at the same address.
    slot.textClip = text.get();
    if (const QString styleFile = Manifest::TextIf(entry, {"text_file"}).value_or(QString()); !styleFile.isEmpty())
        text->ApplyStylePresetFile(QDir::cleanPath(QDir(m_directory).filePath(styleFile)));
    // The length comes before the animations, which it bounds.
    text->SetDuration(GetDuration(), false);
    // Comes after the style file, so that the entry's own settings are applied over the preset.
    ApplySlotContent(slot, entry);
    if (m_container->AddTextClip(std::move(text)))
        m_slots.push_back(std::move(slot));
}

// The entry may be partial: without a split flag the slot keeps its present one, and without
// "images" it keeps its pictures, whereas an empty list removes them.
void U7TextTemplateClip::ApplySlotContent(TextSlot& slot, const Json& entry) const
{
    ApplyTextAnims(*slot.textClip, MemberIf(entry, "text_anims"));
    slot.backgroundSplitByLine =
        Manifest::FlagOrText(MemberIf(entry, "background_split_by_line"), slot.backgroundSplitByLine);
    // Plates per character take precedence over plates per line. The slot still remembers the wish
    // for lines.
    slot.textClip->Style().SetBackgroundPerLine(slot.backgroundSplitByLine &&
                                                !slot.textClip->Style().GetBackgroundPerChar());
    if (!entry.is_object() || !entry.contains("images"))
        return;

    const std::vector<ImageDef> previous = std::exchange(slot.images, {});
    for (const Json& object : Manifest::ArrayIf(entry, "images")) {
        const std::optional<ImageEdit> image = ReadImage(object, m_directory);
        if (!image)
            continue;
        // A picture already loaded from the same file is reused, so changing its other settings
        // does not decode it again. One that failed to load is null and is tried again.
        const auto loaded = std::ranges::find(previous, image->file, &ImageDef::file);
        slot.images.push_back({*image, loaded != previous.end() && !loaded->image.isNull()
                                           ? loaded->image
                                           : QImageReader(platform::OpenForReading(image->file).get()).read()});
    }
}

// The canvas size is ignored: the image is as large as the composed template, and the display
// scale does the rest.
ImageParam U7TextTemplateClip::GetDefaultParam(int, int)
{
    return {.width = ComposeWidth(), .height = ComposeHeight(), .scaleX = m_displayScaleX, .scaleY = m_displayScaleY};
}

void U7TextTemplateClip::SetParentSceneContainer(SceneBaseContainer* container)
{
    m_container->SetParent(container);
}

SceneBaseContainer* U7TextTemplateClip::GetSubSceneContainer()
{
    return m_container.get();
}

void U7TextTemplateClip::RemoveFromScene()
{
    m_container->RemoveFromScene();
}

void U7TextTemplateClip::AddToScene()
{
    m_container->AddOwnerToScene();
}

// Without a label the template folder's name is shown, which is empty until Initialize() has found
// the folder.
QString U7TextTemplateClip::GetDisplayName() const
{
    return GetLabel().isEmpty() ? QFileInfo(m_directory).fileName() : GetLabel();
}

// The list is a fresh copy in slot order, but the clips in it still belong to the container.
std::vector<U7TextClip*> U7TextTemplateClip::GetTextClips() const
{
    std::vector<U7TextClip*> clips;
    for (const TextSlot& slot : m_slots)
        clips.push_back(slot.textClip);
    return clips;
}
