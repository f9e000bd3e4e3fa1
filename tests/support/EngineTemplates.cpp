/*
 * Makes template files in two ways: by saving the open draft through the program's own stepwise
 * save, or by writing a file block by block from a scene document. The second way can describe
 * clips whose media were never packed.
 */
#include "support/EngineTemplates.h"

#include "clipmodel/ResourceType.h"
#include "clipmodel/SceneDocument.h"
#include "clips/U7TemplateUtil.h"
#include "editing/U7CommandManager.h"
#include "session/U7TemplateScene.h"
#include "support/Draft.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace test {

// Steps until the save reports its end or its failure; any other value means that there is more to
// do.
bool SaveAsTemplate(const QString& path)
{
    U7TemplateScene scene(path);
    int progress = 0;
    while (progress != U7TemplateScene::kFinished && progress != U7TemplateScene::kFailed)
        progress = scene.StepSaveTemplate(false);
    return progress == U7TemplateScene::kFinished;
}

// The save must come first, because undoing empties the draft it reads; a failed save returns with
// the draft untouched. Forgetting the steps afterwards keeps a later undo or redo from reaching
// the old clips.
void FoldIntoATemplate(Draft& draft, const QString& name, U7Time at)
{
    const QString path = ScratchPath(name + ".tpl");
    ASSERT_TRUE(SaveAsTemplate(path));
    while (!draft->GetClips().empty())
        draft.Undo();
    U7CommandManager::Instance()->ClearAllCommands();
    ASSERT_NE(draft.Add(U7Material(ResourceType::Template, path, name), at), nullptr);
}

QString TemplateOf(const QString& name, const SceneDocument& scene, std::int64_t length)
{
    const QString path = ScratchPath(name + ".tpl");
    // A name may contain folders, so the file's parent folder is made first.
    EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile out(path);
    QString noMedia;
    using namespace U7TemplateUtil;
    // The summary: the length, and no media.
    EXPECT_TRUE(out.open(QIODevice::WriteOnly) && WriteTemplateHeader(out) && WriteInt64(out, length) &&
                WriteInt32(out, 0) && WriteInt32(out, 0) && WriteTextBlock(out, SceneDocumentToText(scene)) &&
                WriteTextBlock(out, {}) && SaveResources({}, noMedia, out) && SaveVideoFirstFrames({}, out));
    return path;
}

QString TemplateNamingACloudPicture(const QString& name, int resourceId)
{
    SceneDocument scene;
    scene.tracks = {{.type = static_cast<int>(ResourceType::Video),
                     .clips = {{.type = static_cast<int>(ResourceType::Decal),
                                .subType = static_cast<int>(ResourceSubType::Network),
                                .duration = 1000,
                                .resource_id = resourceId}}}};
    return TemplateOf(name, scene, 1000);
}

} // namespace test
