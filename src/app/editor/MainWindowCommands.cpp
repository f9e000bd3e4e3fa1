// The menu and the keys of MainWindow.

#include "api/Deployment.h"
#include "editing/U7CommandManager.h"
#include "editor/EditorServices.h"
#include "editor/EditorTitleBar.h"
#include "editor/MainWindow.h"
#include "editor/MonitorWidget.h"
#include "editor/dialogs/AboutWindow.h"
#include "editor/dialogs/ContactWindow.h"
#include "editor/dialogs/FeedbackDialog.h"
#include "kit/RoundMenu.h"
#include "resources/SplitManager.h"
#include "shell/U7VideoApp.h"
#include "timeline/ClipboardManager.h"
#include "timeline/TimelineWidget.h"

#include <QDebug>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QUrl>

#include <functional>

using namespace editor;

namespace {

// One row of the window's key table: a key with its modifiers, how strictly the modifiers are
// compared, and what to run.
struct KeyBinding {
    // Exactly refuses extra modifiers, and the keypad flag that Qt sets on keypad keys counts as
    // one. AtLeast lets extra modifiers through.
    enum Match { Exactly, AtLeast };

    QKeyCombination keys;
    Match match;
    std::function<void()> act;

    // Both modes compare with the wanted modifiers; AtLeast first masks off the others. For Ctrl+Z
    // as AtLeast, Ctrl+Shift+Z is masked to Ctrl and matches. For Ctrl+S as Exactly, Ctrl+Shift+S
    // stays as it is and does not.
    bool Matches(const QKeyEvent& event) const
    {
        const Qt::KeyboardModifiers wanted = keys.keyboardModifiers();
        return event.key() == keys.key() &&
               (match == Exactly ? event.modifiers() : event.modifiers() & wanted) == wanted;
    }
};

/// The keys are only shown: the window's key handler carries them out.
QAction* AddEntry(QMenu* menu, const char* name, const QString& text, const std::function<void()>& act,
                  const QKeySequence& keys = {})
{
    QAction* action = menu->addAction(text);
    action->setObjectName(name);
    action->setShortcut(keys);
    // Without this, a platform whose context menus hide shortcuts would not show the keys.
    action->setShortcutVisibleInContextMenu(true);
    // The action is also the context object, so the connection goes when the menu deletes its
    // actions.
    QObject::connect(action, &QAction::triggered, action, act);
    return action;
}

void Undo()
{
    U7CommandManager::Instance()->Undo();
}

void Redo()
{
    U7CommandManager::Instance()->Redo();
}

// With no clip selected the clipboard keeps what it holds. Selected transitions are passed along
// with the clips.
void Copy()
{
    if (const auto clips = Cutter().GetSelectTrackClips(); !clips.empty())
        ClipboardManager::GetInstance()->copyObjects(clips, Cutter().GetSelectTransitions());
}

void Cut()
{
    // Copied first, as the removal below takes the selected clips out of the timeline.
    Copy();
    if (Cutter().GetSelectTrackClip() || !Cutter().GetSelectTransitions().empty())
        Cutter().RemoveClip(Cutter().GetSelectTrackClips(), Cutter().GetSelectTransitions());
}

void Paste()
{
    ClipboardManager::GetInstance()->Paste();
}

void SplitAudio()
{
    Cutter().SplitAudioFromVideo();
}

// Reached only from the help menu, which leaves the entry out while DocsBase is empty.
void OpenManual()
{
    // Drops the last part of the version, so that "3.2.1" gives "3.2" and the address ends in
    // "/3.2/en" or "/3.2/zh".
    const QString release = QString::fromStdString(U7VideoApp::GetVersion()).section('.', 0, -2);
    QDesktopServices::openUrl(deployment::Value(deployment::Setting::DocsBase) +
                              QString("/%1/%2").arg(release, Controller().GetUiLanguage() ? "en" : "zh"));
}

} // namespace

// Looks the key up in the table, then tries the platform's Save As, then the monitor's menu. A key
// that none of them takes is ignored, so that Qt offers it to the parent.
void MainWindow::keyPressEvent(QKeyEvent* event)
{
    using enum KeyBinding::Match;
    // Makes a handler that hands the keys to the monitor's menu. Shift with an arrow needs its own
    // rows: the plain arrows match with extra modifiers too, and would take the key before the
    // fallback at the end could pass it on. The keys are captured by value, as the handler runs
    // after this call has returned.
    const auto monitorMenu = [this](QKeyCombination keys) {
        return [this, keys] { m_monitor->RunMenuShortcut(keys); };
    };
    // The order counts, as the first match wins. A row with more modifiers must stand before an
    // AtLeast row for the same key: Shift+Left before Left, and Ctrl+Q before Q. Were Q first,
    // Ctrl+Q would match it and cut.
    const KeyBinding bindings[] = {
        // The monitor's menu shows these as a second's steps.
        {Qt::SHIFT | Qt::Key_Left, Exactly, monitorMenu(Qt::SHIFT | Qt::Key_Left)},
        {Qt::SHIFT | Qt::Key_Right, Exactly, monitorMenu(Qt::SHIFT | Qt::Key_Right)},
        {Qt::Key_Left, AtLeast, [] { Cutter().FrameChanged(false); }},
        {Qt::Key_Right, AtLeast, [] { Cutter().FrameChanged(true); }},
        {Qt::Key_Space, AtLeast, [this] { m_monitor->Playclick(); }},
        {Qt::CTRL | Qt::Key_F, AtLeast, [this] { m_monitor->fullScreenClicked(); }},
        {Qt::CTRL | Qt::Key_S, Exactly, [this] { saveProject(); }},
        {Qt::CTRL | Qt::Key_N, Exactly, [this] { newProject(); }},
        {Qt::CTRL | Qt::Key_E, Exactly, [this] { DoExport(this); }},
        {Qt::CTRL | Qt::Key_I, Exactly, [this] { m_resources->onImportMedia(); }},
        {Qt::CTRL | Qt::Key_K, Exactly, [this] { m_titleBar->FocusSearch(); }},
        {Qt::ALT | Qt::Key_K, Exactly, [this] { m_timeline->toggleKeyframeCurve(); }},
        {Qt::CTRL | Qt::Key_Z, AtLeast, Undo},
        {Qt::CTRL | Qt::Key_Y, AtLeast, Redo},
        {Qt::CTRL | Qt::Key_C, Exactly, Copy},
        {Qt::CTRL | Qt::Key_X, Exactly, Cut},
        {Qt::CTRL | Qt::Key_V, Exactly, Paste},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_S, AtLeast, SplitAudio},
        {Qt::Key_Delete, AtLeast, [this] { m_timeline->removeItem(); }},
        {Qt::Key_A, Exactly, [this] { m_timeline->onSelectModeChanged(false); }},
        {Qt::Key_B, Exactly, [this] { m_timeline->onSelectModeChanged(true); }},
        {Qt::Key_S, Exactly, [this] { m_timeline->switchMouseMovePreview(); }},
        {Qt::Key_N, Exactly, [this] { m_timeline->switchAttachMode(); }},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_B, AtLeast, [this] { m_timeline->batchCutItem(); }},
        {Qt::CTRL | Qt::Key_B, Exactly, [this] { m_timeline->cutItem(U7Cutter::kCutSplit); }},
        // Other programs close with these two, so they must not cut.
        {Qt::CTRL | Qt::Key_Q, AtLeast, [] {}},
        {Qt::CTRL | Qt::Key_W, AtLeast, [] {}},
        {Qt::Key_Q, AtLeast, [this] { m_timeline->cutItem(U7Cutter::kCutRemoveBefore); }},
        {Qt::Key_W, AtLeast, [this] { m_timeline->cutItem(U7Cutter::kCutRemoveAfter); }},
        {Qt::CTRL | Qt::Key_J, Exactly, [this] { m_timeline->markClip(); }},
        {Qt::CTRL | Qt::Key_Equal, Exactly, [this] { m_timeline->zoomTimeline(true); }},
        {Qt::CTRL | Qt::Key_Minus, Exactly, [this] { m_timeline->zoomTimeline(false); }},
    };
    // A match ends the search and leaves the event accepted, as Qt delivers it. The empty handlers
    // thus swallow their keys instead of passing them on.
    for (const KeyBinding& binding : bindings) {
        if (binding.Matches(*event))
            return binding.act();
    }
    // The keypad flag is taken off for the monitor's menu, so a keypad key is looked up there like
    // the same key on the main block.
    if (event->matches(QKeySequence::SaveAs))
        saveProjectAs();
    else if (!m_monitor->RunMenuShortcut(
                 QKeyCombination(event->modifiers() & ~Qt::KeypadModifier, Qt::Key(event->key()))))
        event->ignore();
}

// Builds the menu afresh each time, so the enabled states of its entries are those of this moment.
// The menu must not be used after ExecAndDelete.
void MainWindow::popMenu(const QPoint& position)
{
    Controller().SwitchToCutter();
    ReportUse("MainWindow::Menu@Pop");
    auto* menu = new RoundMenu(this);
    AddFileEntries(menu->AddSubMenu(tr("文件")));
    AddEditEntries(menu->AddSubMenu(tr("编辑")));
    AddHelpEntries(menu->AddSubMenu(tr("帮助")));
    menu->ExecAndDelete(position);
}

void MainWindow::AddFileEntries(QMenu* menu)
{
    AddEntry(
        menu, "action_import", tr("导入视频/图像"), [this] { m_resources->onImportMedia(); }, Qt::CTRL | Qt::Key_I);
    // newProject closes the open draft first, so nothing new is made when the user chooses to stay
    // with it.
    AddEntry(
        menu, "action_create", tr("新建草稿"), [this] { newProject(); }, Qt::CTRL | Qt::Key_N);
    // Opening another draft starts by closing this one and going back to the start window, which
    // is what leaving does too.
    AddEntry(menu, "action_open", tr("打开草稿"), [this] { showInitialWidget(); });
    // The result can be dropped, as saveProject itself tells the user of a failure.
    AddEntry(menu, "action_save", tr("保存草稿"), [this] { saveProject(); });
    AddEntry(menu, "action_saveas", tr("另存草稿为"), [this] { saveProjectAs(); });
    AddEntry(
        menu, "action_export", tr("导出"), [this] { DoExport(this); }, Qt::CTRL | Qt::Key_E);
    menu->addSeparator();
    AddEntry(menu, "actionSave_as_template", tr("Save as template"), [this] { saveAsTemplate(); });
    AddEntry(menu, "actionImport_template", tr("Import template"), [this] { importTemplate(); });
    menu->addSeparator();
    // Leaves the draft, not the program: the editor hides and the start window is asked for.
    AddEntry(menu, "action_quite", tr("退出"), [this] { showInitialWidget(); });
}

void MainWindow::AddEditEntries(QMenu* menu)
{
    // Undo and redo are greyed by the history as it is now. This binds the menu alone: the key
    // handler calls Undo and Redo without asking CanUndo or CanRedo.
    const U7CommandManager* history = U7CommandManager::Instance();
    AddEntry(menu, "action_undo", tr("撤销"), Undo, Qt::CTRL | Qt::Key_Z)->setEnabled(history->CanUndo());
    AddEntry(menu, "action_redo", tr("重做"), Redo, Qt::CTRL | Qt::Key_Y)->setEnabled(history->CanRedo());
    AddEntry(menu, "action_copy", tr("复制"), Copy, Qt::CTRL | Qt::Key_C);
    AddEntry(menu, "action_past", tr("粘贴"), Paste, Qt::CTRL | Qt::Key_V);
    AddEntry(
        menu, "action_delete", tr("删除"), [this] { m_timeline->removeItem(); }, Qt::Key_Delete);
    AddEntry(
        menu, "action_split", tr("分割"), [this] { m_timeline->cutItem(U7Cutter::kCutSplit); }, Qt::CTRL | Qt::Key_B);
    AddEntry(
        menu, "action_batchSplit", tr("批量分割"), [this] { m_timeline->batchCutItem(); },
        Qt::CTRL | Qt::SHIFT | Qt::Key_B);
    AddEntry(menu, "action_splitAudio", tr("分离音频/还原音频"), SplitAudio, Qt::CTRL | Qt::SHIFT | Qt::Key_S);
    AddEntry(
        menu, "action_addMarker", tr("手动踩点"), [this] { m_timeline->markClip(); }, Qt::CTRL | Qt::Key_J);
}

// The manual and the contact entry are left out when there is nothing configured for them, while
// logging out stays in the menu and is greyed when nobody is logged in.
void MainWindow::AddHelpEntries(QMenu* menu)
{
    U7VideoApp* app = U7VideoApp::GetU7VideoApp();
    if (!deployment::Value(deployment::Setting::DocsBase).isEmpty())
        AddEntry(menu, "action_manual", tr("教程"), OpenManual);
    // The dialog lives on the stack: exec blocks until it is closed, and it is destroyed right
    // after.
    AddEntry(menu, "action_about", tr("关于Veldra"), [this] { AboutWindow(this).exec(); });
    if (!ContactWindow::Details().isEmpty())
        AddEntry(menu, "action_contact", tr("联系我们"), [this] { ContactWindow(this).exec(); });
    AddEntry(menu, "action_feedback", tr("反馈"), [this] { feedback(); });
    AddEntry(menu, "action_logout", tr("退出登录"), [app] { app->Logout(); })->setEnabled(app->IsLoggedIn());
}

void MainWindow::feedback()
{
    qDebug() << "=== 反馈 ===";
    // Logged before exec, which returns only once the dialog is closed.
    LogEvent("MainWindow::Feedback@Show");
    FeedbackDialog(this).exec();
}
