/*
 * Puts a draft's files and the engine into a state that a test chooses, and reads the draft back
 * for comparison. Crash joins the two snapshot functions: it reads the folder while the project is
 * still open, closes the project, and then writes the old files back, which undoes whatever
 * closing did on disk.
 */
#include "DraftFixture.h"

#include "session/U7TemplateScene.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>

FolderState StateOf(const QString& folder)
{
    FolderState state;
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QFileInfo entry = entries.nextFileInfo();
        const QString name = QDir(folder).relativeFilePath(entry.filePath());
        state[entry.isDir() ? name + '/' : name] = entry.isDir() ? QByteArray() : test::ReadFile(entry.filePath());
    }
    return state;
}

void Restore(const QString& folder, const FolderState& state)
{
    QDir(folder).removeRecursively();
    // The map is sorted and a folder's key is a prefix of its children's, so "Medias/" is made
    // before "Medias/b.mp4" is written.
    for (const auto& [name, contents] : state) {
        if (name.endsWith('/'))
            QDir().mkpath(folder + '/' + name);
        else
            test::WriteFile(folder + '/' + name, contents);
    }
}

U7Scene::LoadError DraftFixture::Open(const QByteArray& json)
{
    test::WriteFile(sceneFile, json);
    return Reopen();
}

int DraftFixture::SaveAsTemplate(const QString& file)
{
    U7TemplateScene scene(file);
    int progress = 0;
    // A negative step result ends the loop as well and goes back to the caller in place of
    // kFinished.
    while (progress >= 0 && progress < U7TemplateScene::kFinished)
        progress = scene.StepSaveTemplate(false);
    return progress;
}

QString DraftFixture::MakeTemplate(const QString& name, int frames)
{
    const QString file = test::ScratchPath(name + ".tpl");
    const QString picture = test::MakePicture(name + "/picture.png", {160, 90}, frames);
    manager.CreateProject(name, "author");
    draft->SetClipDuration(draft.Add(picture), {}, test::Frame(frames), false, true);
    EXPECT_EQ(SaveAsTemplate(file), U7TemplateScene::kFinished);
    manager.ClearProject();
    Reopen();
    QFile::remove(picture);
    return file;
}

std::string DraftFixture::Content() const
{
    // Covers only .cpl and .tpl, so a changed path of ordinary media still shows in a comparison.
    static const QRegularExpression kTemplatePath(R"("media_path":"[^"]*\.[ct]pl")");
    return QString::fromStdString(draft.Saved()).remove(kTemplatePath).toStdString();
}

void DraftFixture::Crash()
{
    const FolderState state = StateOf(folder);
    manager.CloseProject();
    Restore(folder, state);
}

void DraftFixture::AnswerAutoSave(bool apply)
{
    manager.SetAutoSavePrompt([this, apply](const U7ProjectManager::AutoSaveQuestion&) {
        ++questions;
        return apply;
    });
}
