// The context menu of MonitorWidget.

#include "Audio/U7MarkableClip.h"
#include "clipmodel/U7TrackClip.h"
#include "compositor/PreviewReferenceLine.h"
#include "compositor/U7VideoOutputBase.h"
#include "editor/EditorServices.h"
#include "editor/MonitorWidget.h"
#include "editor/PreviewWidget.h"
#include "editor/dialogs/ReferenceLineDialogs.h"
#include "kit/RoundMenu.h"
#include "kit/Translations.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <set>

using namespace editor;

namespace {

// Times here name the start of a frame, so the last frame of a span begins one frame before its
// end.
constexpr U7Time kOneFrame = U7Time::FromFrame(1);
constexpr U7Time kOneSecond = U7Time::FromFrame(U7Time::kFrameRate);

QAction* AddEntry(QMenu* menu, const QString& text, const std::function<void()>& act, const QKeySequence& keys = {})
{
    // The menu is also the receiver of the connection, so the callback goes away with it. The
    // shortcut set below is more than a label: EnabledEntryOf compares it with the pressed keys.
    QAction* action = menu->addAction(text, menu, act);
    action->setShortcut(keys);
    action->setShortcutVisibleInContextMenu(true);
    return action;
}

/// `set` is given the opposite of `on`.
QAction* AddSwitch(QMenu* menu, const QString& text, bool on, const std::function<void(bool)>& set,
                   const QKeySequence& keys = {})
{
    // The state is captured when the menu is built, so a switch sets the opposite of what its tick
    // showed.
    return AddEntry(
        menu, on ? "✓ " + text : text, [set, on] { set(!on); }, keys);
}

void Seek(const U7Time& time)
{
    const U7Time length = Cutter().GetTimeLength();
    // In a draft of 300 frames, a request for frame 400 lands on 299, and one before the start
    // lands on 0. An empty draft has no last frame, so only the lower limit applies.
    Controller().PreviewCutter(std::max(length > U7Time() ? std::min(time, length - kOneFrame) : time, U7Time()));
}

void SeekToMarker(bool forward)
{
    const U7Time now = Cutter().GetCurTime();
    // The current time joins the marks so that its neighbours in the sorted set are the nearest
    // stops; equal marks of several clips merge into one. With marks at 2 s and 5 s and the cursor
    // at 3 s, forward goes to 5 s and back to 2 s.
    std::set<U7Time> stops{now};
    for (const U7TrackClip* clip : Cutter().GetClips()) {
        if (const auto* markable = dynamic_cast<const U7MarkableClip*>(clip)) {
            for (const std::int64_t position : markable->CaptureMarkState().marks)
                stops.insert(markable->LocalMarkToTimelineTime(position));
        }
    }
    const auto here = stops.find(now);
    // With no stop further on in that direction, the time stays as it is. The test also keeps
    // std::next from stepping off the set.
    const bool last = now == (forward ? *stops.rbegin() : *stops.begin());
    Seek(last ? now : *std::next(here, forward ? 1 : -1));
}

void AddAlignEntries(QMenu* menu)
{
    // In the order of U7Cutter::ClipAlignType.
    constexpr const char* kNames[] = {QT_TR_NOOP("左对齐"), QT_TR_NOOP("右对齐"),   QT_TR_NOOP("上对齐"),
                                      QT_TR_NOOP("下对齐"), QT_TR_NOOP("垂直对齐"), QT_TR_NOOP("水平对齐")};
    for (int i = 0; i < std::ssize(kNames); ++i) {
        AddEntry(menu, Tr(kNames[i]), [i] {
            if (Cutter().AlignSelectedTrackClips(static_cast<U7Cutter::ClipAlignType>(i)))
                Controller().RePreview();
        });
    }
}

void AddNavigationEntries(QMenu* menu)
{
    AddEntry(
        menu, Tr("上一帧"), [] { Cutter().FrameChanged(false); }, Qt::Key_Left);
    AddEntry(
        menu, Tr("下一帧"), [] { Cutter().FrameChanged(true); }, Qt::Key_Right);
    AddEntry(
        menu, Tr("上一秒"), [] { Seek(Cutter().GetCurTime() - kOneSecond); }, Qt::SHIFT | Qt::Key_Left);
    AddEntry(
        menu, Tr("下一秒"), [] { Seek(Cutter().GetCurTime() + kOneSecond); }, Qt::SHIFT | Qt::Key_Right);
    // The entries from here on concern the draft's marks, clips and length, which mean nothing
    // while a material is previewed.
    if (Controller().IsPreviewingMaterial())
        return;
    AddEntry(
        menu, Tr("上一个标记点"), [] { SeekToMarker(false); }, Qt::SHIFT | Qt::Key_Up);
    AddEntry(
        menu, Tr("下一个标记点"), [] { SeekToMarker(true); }, Qt::SHIFT | Qt::Key_Down);
    const U7TrackClip* clip = Cutter().GetSelectTrackClip();
    const U7Time first = clip ? clip->GetTrackPos() : U7Time();
    // A clip at frame 100 that lasts 50 frames ends on frame 149. Both times are worked out now
    // and captured by value, so the callbacks hold no pointer to the clip. Without a clip the two
    // entries are disabled, which also keeps their keys from running.
    const U7Time last = clip ? first + clip->GetDuration() - kOneFrame : U7Time();
    AddEntry(
        menu, Tr("所选素材段开始处"), [first] { Seek(first); }, Qt::SHIFT | Qt::Key_Home)
        ->setEnabled(clip);
    AddEntry(
        menu, Tr("所选素材结尾处"), [last] { Seek(last); }, Qt::SHIFT | Qt::Key_End)
        ->setEnabled(clip);
    AddEntry(
        menu, Tr("项目开始处"), [] { Seek({}); }, Qt::Key_Home);
    // Seek pulls the full length back to the last frame.
    AddEntry(
        menu, Tr("项目结尾处"), [] { Seek(Cutter().GetTimeLength()); }, Qt::Key_End);
}

/// False when the user gives up.
bool AddGuideLine(QWidget* monitor)
{
    CreateReferenceLineDialog dialog(monitor);
    // Without an output the dialog keeps the scene size it has by itself.
    if (const U7VideoOutputBase* output = Cutter().GetOutput())
        dialog.setSceneSize(output->GetOutputParam().width, output->GetOutputParam().height);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    PreviewReferenceLine& guides = PreviewReferenceLine::Instance();
    guides.AddLine(dialog.direction() == ReferenceLineDirection::Vertical, dialog.position(), dialog.color());
    // Remembered only after the dialog is accepted, so giving up changes neither the lines nor the
    // colour.
    guides.SetLastUsedColor(dialog.color());
    return true;
}

void AddGuideTemplateEntries(QMenu* menu, MonitorWidget* monitor)
{
    PreviewReferenceLine& guides = PreviewReferenceLine::Instance();
    AddEntry(menu, Tr("保存为参考线模板"), [monitor] {
        SaveGuidesAsTemplate(monitor);
        Q_EMIT monitor->settingsChanged();
    })->setEnabled(guides.HasAnyGuides());
    // The signal goes out however the dialog was closed.
    AddEntry(menu, Tr("管理参考线模板"), [monitor] {
        ManageReferenceLineTemplateDialog(monitor).exec();
        Q_EMIT monitor->settingsChanged();
    })->setEnabled(!guides.Templates().empty());
    AddSwitch(menu, Tr("十字参考线"), guides.IsCrosshairEnabled(), [&guides](bool on) {
        guides.SetCrosshairEnabled(on);
        Controller().RePreview();
    });
    menu->addSeparator();
    const auto templates = guides.Templates();
    for (std::size_t i = 0; i < templates.size(); ++i) {
        // The index belongs to the list as it stood when the menu was built. If ApplyTemplateAt
        // answers false, no new preview is asked for.
        AddEntry(menu, templates[i].name, [&guides, i] {
            if (guides.ApplyTemplateAt(i))
                Controller().RePreview();
        });
    }
}

/// The entry of `menu` or of its submenus that the user could choose now and that shows `keys`.
QAction* EnabledEntryOf(const QMenu& menu, const QKeySequence& keys)
{
    // Searches depth first, and the first match wins. A disabled submenu is passed over whole,
    // even if entries inside it are enabled.
    for (QAction* action : menu.actions()) {
        if (const QMenu* subMenu = action->menu()) {
            if (QAction* found = subMenu->isEnabled() ? EnabledEntryOf(*subMenu, keys) : nullptr)
                return found;
        } else if (action->isEnabled() && !action->isSeparator() && action->shortcut() == keys) {
            return action;
        }
    }
    return nullptr;
}

} // namespace

void MonitorWidget::showContextMenu(const QPoint& globalPos)
{
    MakeContextMenu()->ExecAndDelete(globalPos);
}

bool MonitorWidget::RunMenuShortcut(const QKeySequence& keys)
{
    // The menu as it would open now, so that a key does exactly what its entry would do, and only when it could.
    const std::unique_ptr<QMenu> menu(MakeContextMenu());
    // The entry runs while the menu still exists; the unique_ptr then deletes it, which also
    // removes it from its parent widget. A null result tells the caller that the key did nothing
    // here.
    QAction* entry = EnabledEntryOf(*menu, keys);
    if (entry)
        entry->trigger();
    return entry;
}

// Built anew for each use, because ticks, texts and enabled states are fixed during building. The
// caller has to dispose of the menu.
RoundMenu* MonitorWidget::MakeContextMenu()
{
    const bool docked = !isPreviewDetached();
    const bool showsDraft = !Controller().IsPreviewingMaterial();
    auto* menu = new RoundMenu(m_canvas->parentWidget());
    const auto addSubMenu = [menu](const QString& title, bool enabled) {
        RoundMenu* subMenu = menu->AddSubMenu(title);
        subMenu->setEnabled(enabled);
        return subMenu;
    };

    AddEntry(
        menu, tr("播放 / 暂停"), [this] { PlayPressed(); }, Qt::Key_Space);
    AddEntry(
        menu, tr("停止"), [this] { stopclick(); }, Qt::CTRL | Qt::Key_Slash);
    if (showsDraft)
        AddSwitch(menu, tr("循环播放所选区间"), U7Cutter::IsLoopSelectedRange(), &U7Cutter::SetLoopSelectedRange);
    menu->addSeparator();
    AddZoomEntries(addSubMenu(tr("缩放级别"), docked));
    AddSwitch(menu, tr("展示安全区"), m_canvas->showSafetyZone(), [this](bool on) {
        m_canvas->setShowSafetyZone(on);
        Q_EMIT settingsChanged();
    });
    AddSwitch(menu, tr("透明网格（仅预览）"), m_canvas->showTransparentGrid(), [this](bool on) {
        m_canvas->setShowTransparentGrid(on);
        Q_EMIT settingsChanged();
    });
    menu->addSeparator();
    // Aligning needs at least two selected pictures at the current time.
    if (showsDraft)
        AddAlignEntries(addSubMenu(tr("对齐"), docked && Cutter().GetSelectImageClipsOnCurTime().size() >= 2));
    AddNavigationEntries(addSubMenu(tr("前往"), true));
    AddSwitch(menu, tr("启用画布内吸附"), m_canvas->canvasSnapEnabled(),
              [this](bool on) { m_canvas->setCanvasSnapEnabled(on); });
    AddSwitch(
        menu, tr("标尺"), m_rulerEnabled,
        [this](bool on) {
            setRulerEnabled(on);
            Q_EMIT settingsChanged();
        },
        Qt::CTRL | Qt::Key_P)
        ->setEnabled(docked);
    // With the ruler off or the preview detached, both guide submenus are disabled, so
    // RunMenuShortcut does not find their keys either.
    AddGuideEntries(addSubMenu(tr("参考线"), docked && m_rulerEnabled));
    AddGuideTemplateEntries(addSubMenu(tr("参考线模板"), docked && m_rulerEnabled), this);
    return menu;
}

void MonitorWidget::AddZoomEntries(QMenu* menu)
{
    const U7VideoOutputBase* output = Cutter().GetOutput();
    // 0 stands for fitting the picture. All these scales are exact in binary, so comparing with ==
    // finds the one in force; 0.25 is shown as 25%.
    for (const float scale : {0.0f, 0.25f, 0.5f, 1.0f, 2.0f, 4.0f}) {
        const QString text = scale > 0 ? QString::number(qRound(scale * 100)) + '%' : tr("普通适配");
        // The switch value is ignored: choosing the ticked scale sets it again and does not turn
        // it off. The output is fetched anew, since the pointer tested during building may no
        // longer hold.
        AddSwitch(menu, text, output && output->PreviewZoomScale() == scale, [this, scale](bool) {
            if (Cutter().GetOutput())
                Cutter().GetOutput()->SetPreviewZoomScale(scale);
            Controller().RePreview();
            updateRulerMetrics();
        });
    }
}

void MonitorWidget::AddGuideEntries(QMenu* menu)
{
    PreviewReferenceLine& guides = PreviewReferenceLine::Instance();
    AddEntry(menu, tr("添加参考线"), [this] {
        // Passing the current value means that adding a line does not reveal guides that are
        // hidden.
        if (AddGuideLine(this))
            SetGuidesHidden(m_guidesHidden);
    });
    QAction* hide = AddEntry(menu, m_guidesHidden ? tr("显示参考线") : tr("隐藏参考线"),
                             [this] { SetGuidesHidden(!m_guidesHidden); });
    hide->setEnabled(guides.HasAnyGuides());
    QAction* lock = AddEntry(
        menu, m_guidesLocked ? tr("解锁参考线") : tr("锁定参考线"), [this] { m_guidesLocked = !m_guidesLocked; },
        Qt::CTRL | Qt::Key_Semicolon);
    // The check marks mirror the flags at building time. setChecked does not emit triggered, so
    // the callbacks do not run here.
    for (const auto& [action, checked] : {std::pair(hide, m_guidesHidden), std::pair(lock, m_guidesLocked)}) {
        action->setCheckable(true);
        action->setChecked(checked);
    }
    // Hiding is switched off as well, so a guide added after clearing is visible.
    const auto clear = [this, &guides] {
        guides.Clear();
        guides.SetCrosshairEnabled(false);
        SetGuidesHidden(false);
    };
    AddEntry(menu, tr("清除参考线"), clear, Qt::CTRL | Qt::SHIFT | Qt::Key_P)->setEnabled(!m_guidesLocked);
}
