// How MainWindow opens, saves and closes drafts.

#include "clipmodel/DraftFolder.h"
#include "convert/U7VideoProxyManager.h"
#include "editor/DraftOutput.h"
#include "editor/EditorServices.h"
#include "editor/EditorTitleBar.h"
#include "editor/MainWindow.h"
#include "editor/PreviewReveal.h"
#include "foundation/TimeAlgor.h"
#include "kit/Prompts.h"
#include "kit/Translations.h"
#include "session/U7ProjectManager.h"
#include "session/U7TemplateScene.h"
#include "shell/U7VideoApp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

using namespace editor;

namespace {

U7ProjectManager& Projects()
{
    return U7ProjectManager::Instance();
}

void prepareSwitchProject()
{
    Controller().SwitchToCutter();
    Cutter().StopPlay();
}

/// Saving into a folder that holds another draft would write over that draft, so the user is asked first. The drafts
/// folder itself holds every draft in a folder of its own, and a draft saved among them would be missing from the list.
bool MayTakeFolder(QWidget* parent, const QString& folder)
{
    if (QFileInfo(folder).canonicalFilePath() ==
        QFileInfo(U7ProjectManager::DefaultProjectRoot()).canonicalFilePath()) {
        Prompts::Warning(parent, Tr("另存草稿为"),
                         Tr("草稿不能直接存放在草稿文件夹中，请在其中新建或选择一个文件夹。"));
        return false;
    }
    const QString other = DraftFolder(folder).FindProjectJson();
    const bool isOpenDraft =
        QFileInfo(folder).canonicalFilePath() == QFileInfo(Projects().GetProjectPath()).canonicalFilePath();
    if (other.isEmpty() || isOpenDraft)
        return true;
    // Enter, Escape and closing the box keep the other draft.
    const QString text = Tr("该文件夹中已有草稿“%1”，保存到这里会覆盖它。").arg(QFileInfo(other).completeBaseName());
    return Prompts::Ask(parent, {QMessageBox::Question, Tr("另存草稿为"), text, {Tr("覆盖"), Tr("取消")}, 1}) == 0;
}

bool IsInDraftsRoot(const QString& folder)
{
    return QFileInfo(QDir(folder).absolutePath()).absolutePath() ==
           QDir(U7ProjectManager::DefaultProjectRoot()).absolutePath();
}

/// False when the draft has content that could not be saved. An empty draft goes only when the program made it, in a
/// folder of its own, and the user never saved it: a folder that the user chose may hold the user's own files, and a
/// draft that was opened or saved may hold imported media, settings and a name, though no track. Nor is a draft empty
/// whose media panel lists an import or whose folder holds what the program made for the user, such as repaired
/// videos or the voices of a translation: it is kept as a draft with a track is. Nor, once another editor has saved
/// it, is it the program's to throw away, whatever this one shows.
bool SaveOrClear(bool kept, bool savedElsewhere)
{
    if (kept || savedElsewhere || !Projects().HoldsNothing())
        return Projects().SaveProject();
    Projects().ClearProject();
    return true;
}

} // namespace

bool MainWindow::openProject(const QString& folder)
{
    prepareSwitchProject();
    U7VideoApp* app = U7VideoApp::GetU7VideoApp();
    U7VideoProxyManager::GetInstance()->StartLoadScene();
    const U7Scene::LoadError error = Projects().OpenProject(folder, app->GetUserToken());
    U7VideoProxyManager::GetInstance()->EndLoadScene();
    if (error == U7Scene::LoadError::None) {
        m_userFolder = !IsInDraftsRoot(folder);
        m_draftKept = true;
        app->UpdateCurUserInfo();
        return true;
    }
    ResetUI();
    // While the editor is hidden, the box goes over the window on show.
    if (error == U7Scene::LoadError::NewerVersion) {
        Prompts::Critical(this, tr("打开草稿失败"), tr("更新的草稿版本，请更新Veldra应用程序到最新版本，程序将退出"));
        // Queued, as the event loop may not have started yet.
        QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::exit(EXIT_SUCCESS); }, Qt::QueuedConnection);
    } else if (error == U7Scene::LoadError::NotFound) {
        Prompts::Critical(this, tr("打开草稿失败"), tr("找不到草稿：%1").arg(QDir::toNativeSeparators(folder)));
    } else {
        Prompts::Critical(this, tr("打开草稿失败"), tr("草稿文件加载失败，请检查草稿文件是否已损坏"));
    }
    return false;
}

bool MainWindow::createProject()
{
    prepareSwitchProject();
    const QString name = QString::fromStdString(TimeAlgor::getTimeStamp(true, Controller().GetUiLanguage()));
    if (!Projects().CreateProject(name, "test")) {
        Prompts::Critical(this, tr("新建草稿失败"), DraftOutput::WriteFailure(U7ProjectManager::DefaultProjectRoot()));
        return false;
    }
    m_userFolder = false;
    m_draftKept = false;
    U7VideoApp::GetU7VideoApp()->UpdateCurUserInfo();
    return true;
}

bool MainWindow::newProject()
{
    if (!CloseDraft())
        return false;
    if (!createProject()) {
        LeaveEditor();
        return false;
    }
    Controller().PreviewCutter({});
    return true;
}

bool MainWindow::saveProject()
{
    if (!MaySaveOverChanges())
        return false;
    if (Projects().SaveProject()) {
        m_draftKept = true;
        return true;
    }
    Prompts::Critical(this, tr("保存草稿失败"), DraftOutput::SaveFailure(Projects().GetProjectPath()));
    return false;
}

bool MainWindow::saveProjectAs()
{
    prepareSwitchProject();
    const QString folder = Prompts::Folder(this, tr("Save veldra project to"), U7ProjectManager::DefaultProjectRoot());
    if (folder.isEmpty() || !MayTakeFolder(this, folder))
        return false;
    if (!Projects().SaveProjectAs(folder)) {
        Prompts::Critical(this, tr("保存草稿失败"), DraftOutput::SaveFailure(folder));
        return false;
    }
    m_userFolder = true;
    return true;
}

bool MainWindow::MaySaveOverChanges()
{
    if (!Projects().SceneChangedElsewhere())
        return true;
    const QString text = tr("草稿“%1”在此处打开后已被其他窗口或程序保存，保存会覆盖那些更改。")
                             .arg(QDir::toNativeSeparators(Projects().GetProjectPath()));
    // Enter, Escape and closing the box write over nothing.
    const int choice = Prompts::Ask(
        this, {QMessageBox::Warning, tr("草稿已在别处更改"), text, {tr("覆盖"), tr("另存为副本"), tr("取消")}, 2});
    if (choice == 0) {
        Projects().OverwriteSceneChangedElsewhere();
        return true;
    }
    return choice == 1 && saveProjectAs();
}

void MainWindow::saveAsTemplate()
{
    prepareSwitchProject();
    DraftOutput::SaveTemplate(this);
}

void MainWindow::importTemplate()
{
    const QString file = Prompts::OpenFile(this, tr("Specify template file"),
                                           QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                                           tr("Template File(*.tpl)"));
    if (!file.isEmpty() && !U7TemplateScene::ImportTemplate(file))
        Prompts::Critical(this, tr("打开模板失败"), tr("模板文件加载失败，请检查模板文件是否已损坏"));
}

void MainWindow::DoExport(QWidget* dialogParent)
{
    DraftOutput::ExportVideo(dialogParent, m_cover);
}

bool MainWindow::showInitialWidget()
{
    if (!CloseDraft())
        return false;
    LogEvent("DraftWindowExit");
    LeaveEditor();
    return true;
}

void MainWindow::ConnectDrafts()
{
    // Asked while a draft opens, before the editor is on show, so the box goes over the window that is. The project
    // manager keeps the prompt for longer than the editor lives.
    Projects().SetAutoSavePrompt(
        [editor = QPointer<QWidget>(this)](const U7ProjectManager::AutoSaveQuestion& question) {
            // Closing the box presses the last button, which must not be the one that throws work away.
            return Prompts::Ask(editor, {QMessageBox::Question,
                                         question.title,
                                         question.text,
                                         {question.ignoreLabel, question.applyLabel},
                                         1}) == 1;
        });
    // The draft's name is all of the file's name but its suffix: "v1.2" is no "v1" with a suffix ".2".
    connect(&Projects(), &U7ProjectManager::ProjectJsonPathChanged, this,
            [this](const QString& sceneFile) { m_titleBar->SetDraftTitle(QFileInfo(sceneFile).completeBaseName()); });
    // What a box over the editor said of the draft is no news over the next one or the start window.
    connect(&Projects(), &U7ProjectManager::projectAboutToClose, this, [this] { Prompts::CloseDraftNotices(this); });
    connect(U7VideoApp::GetU7VideoApp(), &U7VideoApp::forceExit, this, [this] {
        if (isVisible())
            SaveOrClear(m_userFolder || m_draftKept, Projects().SceneChangedElsewhere());
    });
}

bool MainWindow::CloseDraft()
{
    prepareSwitchProject();
    // Looked at before the question, as writing over the other's save on the user's word makes it this editor's own.
    const bool savedElsewhere = Projects().SceneChangedElsewhere();
    if (!MaySaveOverChanges())
        return false;
    if (!SaveOrClear(m_userFolder || m_draftKept, savedElsewhere)) {
        const QString reason = DraftOutput::SaveFailure(Projects().GetProjectPath());
        if (Prompts::Ask(this,
                         {QMessageBox::Critical, tr("保存草稿失败"), reason, {tr("放弃更改"), tr("继续编辑")}, 1}) != 0)
            return false;
    }
    Cutter().EnablePreview(false);
    Projects().CloseProject();
    ResetUI();
    Cutter().EnablePreview(true);
    return true;
}

void MainWindow::LeaveEditor()
{
    hide();
    m_reveal->Cancel();
    Q_EMIT showInitialWindow();
}
