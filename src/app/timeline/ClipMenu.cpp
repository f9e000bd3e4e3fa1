/*
 * Builds the context menu of a timeline clip, deciding by the clip's type and state which entries
 * appear and which are greyed out. Copy, cut, delete and the label colours work on the whole
 * selection, the other clip entries on the clip of the item passed in. Ticks, labels and greying
 * are settled while the menu is filled, whereas the play head and the selection are read when an
 * entry is clicked. Edits go through Run as commands, while longer jobs such as reversing or shot
 * splitting are handed to their own request functions.
 */
#include "timeline/ClipMenu.h"

#include "clips/U7VideoClip.h"
#include "editing/U7CompositeCommand.h"
#include "editing/commands/U7AnimPropChangeCommand.h"
#include "editing/commands/U7ClipPropertyChangeCommand.h"
#include "editing/commands/U7MirrorClipCommand.h"
#include "editing/commands/U7SplitAudioFromVideoClipCommand.h"
#include "editing/commands/U7VideoFrameFreezeCommand.h"
#include "foundation/U7FileUtility.h"
#include "kit/RoundMenu.h"
#include "kit/Theme.h"
#include "kit/Translations.h"
#include "kit/U7UIUtility.h"
#include "resources/dialogs/MediaLinkDialog.h"
#include "shell/Features.h"
#include "shell/PageSubType.h"
#include "shell/U7FileTimeUtil.h"
#include "timeline/ClipboardManager.h"
#include "timeline/ReversePlay.h"
#include "timeline/ShotSplit.h"
#include "timeline/TimelineCalls.h"
#include "timeline/TimelineColors.h"
#include "timeline/TimelineScene.h"
#include "timeline/curves/KeyframeCurveOps.h"
#include "timeline/dialogs/VideoSizeAdjustDialog.h"
#include "timeline/items/ClipKindItems.h"

#include <QMainWindow>
#include <QPainter>

namespace timeline {

namespace {

// The index of a name is the label colour's number, with 0 for no colour. ColorIcon uses the same
// index in TimelineColors::kLabels, so both tables must keep the same order. The names are only
// marked for translation here; Tr looks them up when the menu is built.
constexpr const char* kColorNames[] = {QT_TR_NOOP("无"), QT_TR_NOOP("红"), QT_TR_NOOP("橙"),
                                       QT_TR_NOOP("黄"), QT_TR_NOOP("绿"), QT_TR_NOOP("青"),
                                       QT_TR_NOOP("蓝"), QT_TR_NOOP("紫"), QT_TR_NOOP("粉")};

void CopySelection()
{
    ClipboardManager::GetInstance()->copyObjects(Cutter().GetSelectTrackClips(), Cutter().GetSelectTransitions());
}

/// The colour in use has a ring around it.
QIcon ColorIcon(int index, bool inUse)
{
    QPixmap icon(32, 32);
    // A new pixmap has undefined contents, so it is cleared before anything is drawn on it.
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    // The order of the tests matters: the colour in use gets the thick ring even when it is index
    // 0. Otherwise index 0 gets a thin grey ring, since without a fill it would show no circle,
    // and the rest have no outline.
    painter.setPen(inUse ? QPen(Theme::kText, 4) : index == 0 ? QPen(Theme::kMutedText, 2) : QPen(Qt::NoPen));
    if (index == 0)
        painter.drawLine(8, 24, 24, 8);
    else
        painter.setBrush(TimelineColors::kLabels[index]);
    // The circle spans 4 to 28, so a ring 4 wide reaches from 2 to 30 and is not clipped by the 32
    // pixel icon.
    painter.drawEllipse(4, 4, 24, 24);
    painter.end();
    return icon;
}

void LabelSelection(int color)
{
    std::vector<U7TrackClip*> clips = Cutter().GetSelectTrackClips();
    // Clips that already have the colour are dropped, and when none is left no command is run.
    std::erase_if(clips, [color](const U7TrackClip* clip) { return clip->GetUserLabelColor() == color; });
    if (clips.empty())
        return;
    auto* all = new U7CompositeCommand;
    for (U7TrackClip* clip : clips) {
        auto* command = new U7ClipPropertyChangeCommand(&Cutter(), clip);
        command->SetProperty(U7TrackClip::kUserLabelColorKey, std::to_string(color));
        command->refreshScene = true;
    }
    Run(all);
}

void AddColorEntries(RoundMenu* menu, const TimelineItem& item)
{
    U7TrackClip* clip = item.GetTrackClip();
    const int current = clip->GetUserLabelColor();
    RoundMenu* colors = menu->AddSubMenu(Tr("颜色"));
    for (int color = 0; color < std::ssize(kColorNames); ++color) {
        // The number is captured by value because the loop variable is gone by the time the entry
        // is clicked.
        QAction* entry = AddEntry(colors, Tr(kColorNames[color]), &item, [color] { LabelSelection(color); });
        entry->setIcon(ColorIcon(color, color == current));
        entry->setCheckable(true);
        // Tick and ring show the colour of this item's clip alone, even when other selected clips
        // have different ones.
        entry->setChecked(color == current);
    }
    // Greyed out for a clip without a label colour, so colour 0 is never searched for.
    AddEntry(
        menu, Tr("选择相同颜色"), &item, [=] { Cutter().SelectClipsByLabelColor(current, clip); }, current != 0);
}

void Rotate(U7TrackClip* clip)
{
    // Read once, so that the rotation is looked up at the same time as the one given to the
    // command.
    const U7Time now = Cutter().GetCurTime();
    // Adds a quarter turn to the rotation at the play head without wrapping it: 300 becomes 390,
    // not 30.
    Run(new U7AnimPropChangeCommand(&Cutter(), clip, clip->GetAnimProperty(U7TrackClip::kRotationId), now,
                                    std::to_string(clip->GetImageParam(now).rotation + 90)));
}

void Freeze(U7VideoClip* video)
{
    if (!Run(new U7VideoFrameFreezeCommand(&Cutter(), video, Cutter().GetCurTime())))
        Prompt(Tr("定格失败"));
}

void AddPictureEntries(RoundMenu* menu, TimelineScene& scene, const TimelineItem& item)
{
    U7TrackClip* clip = item.GetTrackClip();
    // Null for a clip that is no video; such a clip gets only crop, mirror and rotate.
    auto* video = dynamic_cast<U7VideoClip*>(clip);
    AddEntry(menu, Tr("裁剪"), &item, [id = clip->GetIDString()] { CropClip(id); });
    RoundMenu* basics = menu->AddSubMenu(Tr("基础编辑"));
    if (video) {
        AddEntry(
            basics, Tr("定格"), &item, [=] { Freeze(video); }, !video->IsMaterialLost());
        // One entry serves both directions, as the request checks on its own whether the clip is
        // reversed already.
        AddEntry(basics, Tr("倒放"), &item, [=] { RequestToggleVideoClipReverse(video); });
    }
    AddEntry(basics, Tr("镜像"), &item, [=] { Run(new U7MirrorClipCommand(&Cutter(), clip)); });
    AddEntry(basics, Tr("旋转"), &item, [=] { Rotate(clip); });
    if (!video)
        return;
    // The same command stands behind both labels. A clip whose audio is split off keeps the entry
    // enabled whatever HasAudio says, so that the audio can be brought back.
    AddEntry(
        menu, video->AudioSplitted() ? Tr("还原音频") : Tr("分离音频"), &item,
        [=] { Run(new U7SplitAudioFromVideoClipCommand(&Cutter(), {video})); },
        video->AudioSplitted() || video->HasAudio(), "Ctrl+Shift+S");
    // Greyed out for lost media, a speed curve or a clip shorter than two frames.
    AddEntry(
        menu, Tr("智能镜头分离"), &item, [=] { RequestSmartShotSplit(video); }, CanSmartShotSplit(*video));
    if (Features::Pages<PageSubType>::Has(PageSubType::Tool_RemoveWaterMark))
        AddEntry(menu, Tr("擦除水印字幕"), &item,
                 [&scene, clip] { Q_EMIT scene.removeWatermarker(clip->GetFilepath()); });
}

void AddFileEntries(RoundMenu* menu, const TimelineItem& item)
{
    const QString path = item.GetTrackClip()->GetFilepath();
    AddEntry(
        menu, Tr("链接媒体"), &item, [=] { ShowMediaLinkDialog(U7UIUtility::GetMainWindow(), path); },
        IsMediaLost(*item.GetTrackClip()));
    AddEntry(
        menu, Tr("打开文件所在位置"), &item,
        [=] { U7FileTimeUtil::openExplorerFile(U7UIUtility::GetMainWindow(), path); },
        U7FileUtility::IsLocalPath(path));
}

/// Opens the panel with the key at the play head selected, when there is one.
void AddCurveEntry(RoundMenu* menu, TimelineScene& scene, const TimelineItem& item)
{
    U7TrackClip* clip = item.GetTrackClip();
    // A clip that cannot have keyframes gets no entry at all; one that can but has none gets a
    // greyed one.
    if (!KeyframeCurveOps::ClipSupportsKeyframes(clip))
        return;
    // Keeps the id rather than the pointer and looks the clip up again on the click.
    const auto show = [&scene, id = clip->GetIDString()] {
        U7TrackClip* found = KeyframeCurveOps::ResolveClip(id);
        if (!found)
            return;
        // With the last key at frame 40, an offset of 40 is passed on, while 41 or a negative
        // offset becomes -1.
        const int offset = found->GetOffsetFrame(Cutter().GetCurTime());
        scene.ShowKeyframeCurve(found, -1, offset >= 0 && offset <= found->GetLastKeyFrameOffset() ? offset : -1);
    };
    AddEntry(menu, Tr("显示关键帧曲线"), &item, show, KeyframeCurveOps::ClipHasAnimationKeyframes(clip), "Alt+K");
}

} // namespace

void FillClipMenu(RoundMenu* menu, TimelineScene& scene, TimelineItem& item)
{
    // Copying must come first, because the selection it reads is what gets removed.
    const auto cut = [&scene] {
        CopySelection();
        scene.RemoveItem();
    };
    AddEntry(menu, Tr("复制"), &item, CopySelection, true, "Ctrl+C");
    AddEntry(menu, Tr("剪切"), &item, cut, true, "Ctrl+X");
    AddEntry(
        menu, Tr("删除"), &item, [&scene] { scene.RemoveItem(); }, true, "Delete");
    menu->addSeparator();
    AddCurveEntry(menu, scene, item);
    AddColorEntries(menu, item);
    if (item.Marks())
        item.Marks()->AddBeatMarkerActions(menu);

    // Other types end here, before the separator, so their menu does not close with an empty
    // section.
    const ResourceType type = item.GetTrackClip()->GetType();
    if (type != ResourceType::Video && type != ResourceType::Decal && type != ResourceType::Audio)
        return;
    menu->addSeparator();
    if (type != ResourceType::Audio)
        AddPictureEntries(menu, scene, item);
    AddFileEntries(menu, item);
}

} // namespace timeline
