#pragma once

#include "session/U7ProjectManager.h"
#include "support/Draft.h"
#include "support/Media.h"
#include "support/Sandbox.h"

#include <QByteArray>
#include <QString>
#include <gmock/gmock.h>

#include <map>

/// Relative path to contents, of every file below a folder, hidden ones too. A folder is its path and a slash.
using FolderState = std::map<QString, QByteArray>;
FolderState StateOf(const QString& folder);
void Restore(const QString& folder, const FolderState& state);

/// The engine with a new draft open.
class DraftFixture : public testing::Test {
protected:
    using LoadError = U7Scene::LoadError;

    LoadError Reopen() { return manager.OpenProject(folder, {}); }
    /// Makes `json` the draft's scene file and opens it.
    LoadError Open(const QByteArray& json);
    /// Runs all steps; the result of the last.
    static int SaveAsTemplate(const QString& file);
    /// A template of one picture, `frames` long, that is gone afterwards. Leaves the draft reopened.
    QString MakeTemplate(const QString& name, int frames);
    /// The draft as it would be saved, but for the path of a template clip, which a load sets from its position.
    std::string Content() const;
    /// Leaves the files as a crash does.
    void Crash();
    /// Answers the question about an autosave from now on, and counts it in `questions`.
    void AnswerAutoSave(bool apply);

    test::Draft draft;
    U7ProjectManager& manager = U7ProjectManager::Instance();
    const QString folder = manager.GetProjectPath();
    const QString sceneFile = folder + "/草稿.json";
    int questions = 0;
};
