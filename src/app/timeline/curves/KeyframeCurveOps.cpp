/*
 * Edits the keyframes named by a target, which is a clip id with pairs of property id and frame
 * offset, and builds the menu that offers these edits. An edit of a target takes one path:
 * EditKeys looks the clip up by id, EditWithUndo takes a snapshot before and after the change, and
 * ForEachKey applies the step to the keys in between. Menu entries hold a copy of the target and
 * look the clip up again when chosen, so they keep no clip pointer while the menu is open.
 */
#include "timeline/curves/KeyframeCurveOps.h"

#include "clipmodel/U7AnimPropertyInterface.h"
#include "clipmodel/U7TrackClip.h"
#include "editing/SceneEditScope.h"
#include "editing/commands/U7AnimPropSnapshotCommand.h"
#include "kit/RoundMenu.h"
#include "kit/Translations.h"
#include "timeline/TimelineCalls.h"
#include "timeline/TimelineScene.h"

#include <QGraphicsView>
#include <QKeyEvent>
#include <QPointer>
#include <QShortcut>

#include <algorithm>
#include <map>
#include <optional>

using namespace timeline;

namespace KeyframeCurveOps {

namespace {

struct PresetEntry {
    const char* text;
    AnimEasePreset preset;
};

constexpr PresetEntry kPresetEntries[] = {
    {QT_TR_NOOP("缓入"), AnimEasePreset::EaseIn},    {QT_TR_NOOP("缓出"), AnimEasePreset::EaseOut},
    {QT_TR_NOOP("缓动"), AnimEasePreset::EaseInOut}, {QT_TR_NOOP("线性"), AnimEasePreset::Linear},
    {QT_TR_NOOP("定格"), AnimEasePreset::Hold},
};

// The position is cast to KeyframeTangentAction in ExecMenu, so the order must be that of the
// enum; a moved label would run another action.
constexpr const char* kTangentEntries[] = {QT_TR_NOOP("自动"), QT_TR_NOOP("平滑"), QT_TR_NOOP("断开"),
                                           QT_TR_NOOP("平直"), QT_TR_NOOP("线性")};

/// Names by property id, where they depend on the kind of clip.
const std::map<int, const char*> kAudioNames = {{4, QT_TR_NOOP("音量")}};
const std::map<int, const char*> kTextNames = {{4, QT_TR_NOOP("字号")}, {31, QT_TR_NOOP("不透明度")}};
// Id 4 is opacity here, but font size for text and volume for audio, so a name needs the clip's
// type as well as the id.
const std::map<int, const char*> kPictureNames = {
    {4, QT_TR_NOOP("不透明度")},  {21, QT_TR_NOOP("蒙版位置")}, {22, QT_TR_NOOP("蒙版旋转")},
    {23, QT_TR_NOOP("蒙版大小")}, {49, QT_TR_NOOP("蒙版羽化")}, {57, QT_TR_NOOP("音量")},
};
// Indexed by property id, 0 to 3, whatever the kind of clip. PropertyName tries these before the
// maps, so a map entry below 4 would not be reached.
constexpr const char* kCommonNames[] = {QT_TR_NOOP("位置"), QT_TR_NOOP("旋转"), QT_TR_NOOP("缩放 X"),
                                        QT_TR_NOOP("缩放 Y")};

const std::map<int, const char*>& NamesOf(ResourceType type)
{
    switch (type) {
    case ResourceType::Audio: return kAudioNames;
    case ResourceType::Text:
    case ResourceType::TextTemplate: return kTextNames;
    default: return kPictureNames;
    }
}

/// Runs `step` for each key of the target whose property the clip has; true when some step reported a change.
bool ForEachKey(U7TrackClip* clip, const KeyframeCurveTarget& target,
                const std::function<bool(U7AnimPropertyInterface&, int)>& step)
{
    bool changed = false;
    for (const auto& [id, offset] : target.keys) {
        // The step stands left of ||, so it runs for the remaining keys too; the other way round,
        // the first change would end the work.
        if (U7AnimPropertyInterface* property = clip->GetAnimProperty(id))
            changed = step(*property, offset) || changed;
    }
    return changed;
}

/// The shared frame of the edits of a target.
bool EditKeys(const KeyframeCurveTarget& target, const std::function<bool(U7AnimPropertyInterface&, int)>& step)
{
    U7TrackClip* clip = ResolveClip(target.clipId);
    if (!clip || target.keys.empty())
        return false;
    return EditWithUndo(clip, UniquePropIds(target), [&] { return ForEachKey(clip, target, step); });
}

bool ApplyTangentTo(U7AnimPropertyInterface& property, int offset, KeyframeTangentAction action)
{
    using enum KeyframeTangentAction;
    if (!property.HasKey(offset))
        return false;
    // Linear sides leave the key broken or joined as it was.
    if (action != Linear)
        property.SetKeyBroken(offset, action == Break);
    if (action == Break)
        return true;
    // Smooth and Flat fall to Free, as the loop below sets their slopes by hand.
    const AnimTangentMode mode = action == Auto     ? AnimTangentMode::Auto
                                 : action == Linear ? AnimTangentMode::Linear
                                                    : AnimTangentMode::Free;
    property.SetKeyTangentMode(offset, true, mode);
    property.SetKeyTangentMode(offset, false, mode);
    if (action != Smooth && action != Flat)
        return true;
    for (int channel = 0; channel < property.GetChannelCount(); ++channel) {
        AnimChannelTangent tangent = property.GetKeyTangent(offset, channel);
        // Smooth meets in the middle: an in slope of 1 and an out slope of 3 both become 2. Flat
        // gives 0.
        const float slope = action == Smooth ? (tangent.inSlope + tangent.outSlope) * 0.5f : 0.0f;
        tangent.inSlope = tangent.outSlope = slope;
        property.SetKeyTangent(offset, channel, tangent);
    }
    return true;
}

/// Keeps a menu open when Alt goes down, which would close it before the rest of a key such as Alt+K arrives.
class AltKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Alt)
            return true;
        return QObject::eventFilter(watched, event);
    }
};

/// Makes the keys shown beside the menu's entries work while it is open. An open popup takes the keyboard, and the
/// shortcuts of its own entries are not reached from it: they count only for menus that hang in a window's menus.
void ArmEntryKeys(QMenu* menu)
{
    menu->installEventFilter(new AltKeeper(menu));
    // Walks this menu's own entries, not those of submenus, and only the ones present now, so it
    // has to be called after the last AddEntry.
    for (QAction* entry : menu->actions()) {
        if (entry->shortcut().isEmpty())
            continue;
        auto* key = new QShortcut(entry->shortcut(), menu);
        QObject::connect(key, &QShortcut::activated, entry, [menu, entry] {
            // The shortcut has its own enabled state and would fire for a greyed entry too.
            if (!entry->isEnabled())
                return;
            menu->close();
            entry->trigger();
        });
    }
}

} // namespace

U7TrackClip* ResolveClip(const QString& clipId)
{
    return clipId.isEmpty() ? nullptr : Cutter().FindClip(clipId);
}

// Only `propIds` are captured, so the edit must change no other property. It must also return true
// when it changed anything: on false no undo step is made, though the changes stay.
bool EditWithUndo(U7TrackClip* clip, const std::vector<int>& propIds, const std::function<bool()>& edit)
{
    if (!clip || propIds.empty())
        return false;
    Cutter().StopIfPlaying();
    U7AnimPropSnapshotCommand::Snapshot before = U7AnimPropSnapshotCommand::Capture(clip, propIds);
    bool changed = false;
    {
        const SceneEditScope scope(Cutter());
        changed = edit();
    }
    U7AnimPropSnapshotCommand::Snapshot after = U7AnimPropSnapshotCommand::Capture(clip, propIds);
    // Equal snapshots count as no edit, so choosing Linear for a key that is already linear leaves
    // no undo step.
    if (!changed || U7AnimPropSnapshotCommand::SameSnapshot(before, after))
        return false;
    return Run(new U7AnimPropSnapshotCommand(&Cutter(), clip, propIds, std::move(before), std::move(after)));
}

bool ApplyPreset(const KeyframeCurveTarget& target, AnimEasePreset preset)
{
    return EditKeys(target, [preset](U7AnimPropertyInterface& property, int offset) {
        return property.ApplySegmentPreset(offset, preset);
    });
}

bool ApplyTangent(const KeyframeCurveTarget& target, KeyframeTangentAction action)
{
    return EditKeys(target, [action](U7AnimPropertyInterface& property, int offset) {
        ApplyTangentTo(property, offset, action);
        // The snapshots alone tell whether anything changed.
        return true;
    });
}

bool DeleteKeys(const KeyframeCurveTarget& target)
{
    // Keys are named by offset, not by position, so removing one leaves the other pairs of the
    // target valid.
    return EditKeys(target, [](U7AnimPropertyInterface& property, int offset) { return property.RemoveKey(offset); });
}

// The preset that the keys share, for the tick in the menu: EaseIn twice gives EaseIn, EaseIn and
// Hold give Custom. Custom is also the answer when there is no clip or no key that counts.
AnimEasePreset CurrentPreset(const KeyframeCurveTarget& target)
{
    U7TrackClip* clip = ResolveClip(target.clipId);
    if (!clip)
        return AnimEasePreset::Custom;
    std::optional<AnimEasePreset> common;
    for (const auto& [id, offset] : target.keys) {
        const U7AnimPropertyInterface* property = clip->GetAnimProperty(id);
        // A property with a single key has no segment to shape, so it has no say.
        if (!property || property->GetKeyCount() <= 1)
            continue;
        const AnimEasePreset preset = property->GetSegmentPreset(offset);
        if (common && *common != preset)
            return AnimEasePreset::Custom;
        common = preset;
    }
    return common.value_or(AnimEasePreset::Custom);
}

// In order of first appearance: the ids 4, 4, 0 give 4, 0. EditWithUndo then captures each
// property once.
std::vector<int> UniquePropIds(const KeyframeCurveTarget& target)
{
    std::vector<int> ids;
    for (const auto& [id, offset] : target.keys) {
        if (std::ranges::find(ids, id) == ids.end())
            ids.push_back(id);
    }
    return ids;
}

// Null gives an empty target, which EditKeys refuses. The order of the keys shows in ExecMenu,
// which opens the curve on the first one.
KeyframeCurveTarget CollectClipKeysAt(U7TrackClip* clip, int offset)
{
    KeyframeCurveTarget target;
    if (!clip)
        return target;
    target.clipId = clip->GetIDString();
    clip->ForEachAnimProperty([&](const U7AnimPropertyInterface* property) {
        if (property->SupportsCurveEditing() && property->HasKey(offset))
            target.keys.emplace_back(property->GetId(), offset);
    });
    return target;
}

bool ClipHasAnimationKeyframes(const U7TrackClip* clip)
{
    bool found = false;
    if (clip)
        clip->ForEachAnimProperty(
            [&found](const U7AnimPropertyInterface* property) { found = found || property->GetKeyCount() > 0; });
    return found;
}

// True as soon as the clip has an animatable property at all, with or without keys;
// ClipHasAnimationKeyframes asks for a key.
bool ClipSupportsKeyframes(const U7TrackClip* clip)
{
    bool found = false;
    if (clip)
        clip->ForEachAnimProperty([&found](const U7AnimPropertyInterface*) { found = true; });
    return found;
}

QString PropertyName(const U7TrackClip* clip, int propId, int channel, int channelCount)
{
    // The fallback for an unknown id. Before translation, id 4 of an audio clip becomes 音量, but
    // with a null clip it stays 参数 4; id 0 with channel 1 of 2 becomes 位置 Y.
    QString name = Tr("参数 %1").arg(propId);
    if (propId >= 0 && propId < static_cast<int>(std::size(kCommonNames))) {
        name = Tr(kCommonNames[propId]);
    } else if (clip) {
        const auto& names = NamesOf(clip->GetType());
        if (const auto found = names.find(propId); found != names.end())
            name = Tr(found->second);
    }
    if (channelCount > 1)
        name += channel == 0 ? " X" : " Y";
    return name;
}

void ExecMenu(TimelineScene* scene, const KeyframeCurveTarget& target, const QPoint& screenPos)
{
    QGraphicsView* view = scene ? scene->views().value(0) : nullptr;
    auto* menu = new RoundMenu(view);
    U7TrackClip* clip = ResolveClip(target.clipId);
    const bool hasKeys = !target.keys.empty();
    // Presets shape the segment between keys, so one property with two keys or more is enough; the
    // tangent and delete entries need only a key.
    const bool presetsAllowed = hasKeys && clip && std::ranges::any_of(target.keys, [clip](const auto& key) {
                                    const U7AnimPropertyInterface* property = clip->GetAnimProperty(key.first);
                                    return property && property->GetKeyCount() > 1;
                                });
    const AnimEasePreset common = CurrentPreset(target);

    for (const PresetEntry& entry : kPresetEntries) {
        QAction* action = AddEntry(
            menu, Tr(entry.text), menu, [target, preset = entry.preset] { ApplyPreset(target, preset); },
            presetsAllowed);
        action->setCheckable(true);
        // Custom matches no entry, so mixed presets leave them all unticked.
        action->setChecked(presetsAllowed && common == entry.preset);
    }
    RoundMenu* tangents = menu->AddSubMenu(Tr("切线"));
    for (int index = 0; index < static_cast<int>(std::size(kTangentEntries)); ++index) {
        AddEntry(
            tangents, Tr(kTangentEntries[index]), menu,
            [target, action = static_cast<KeyframeTangentAction>(index)] { ApplyTangent(target, action); }, hasKeys);
    }
    menu->addSeparator();

    // Settled once, so that the label and the action agree even if the panel changes while the
    // menu is open.
    const bool shown = scene && scene->IsKeyframeCurveShownFor(target.clipId);
    const auto key = hasKeys ? target.keys.front() : std::pair(-1, -1);
    // Turns null if the scene is destroyed while the menu is open.
    QPointer<TimelineScene> guarded(scene);
    AddEntry(
        menu, shown ? Tr("隐藏关键帧曲线") : Tr("显示关键帧曲线"), menu,
        [guarded, shown, id = target.clipId, key] {
            if (!guarded)
                return;
            if (shown)
                guarded->HideKeyframeCurve();
            else if (U7TrackClip* found = ResolveClip(id))
                guarded->ShowKeyframeCurve(found, key.first, key.second);
        },
        true, "Alt+K");
    menu->addSeparator();
    AddEntry(
        menu, Tr("删除关键帧"), menu, [target] { DeleteKeys(target); }, hasKeys, "Delete");
    DisableDeadSubMenus(menu);
    ArmEntryKeys(menu);
    menu->ExecAndDelete(screenPos);
}

} // namespace KeyframeCurveOps
