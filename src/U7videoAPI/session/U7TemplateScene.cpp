#include "session/U7TemplateScene.h"

#include "clipmodel/U7ImageInterface.h"
#include "clipmodel/U7Track.h"
#include "clipmodel/U7TrackClip.h"
#include "clips/U7TemplateClip.h"
#include "clips/U7TemplateUtil.h"
#include "editing/U7CommandManager.h"
#include "editing/U7Cutter.h"
#include "editing/commands/U7ImportTemplateCommand.h"
#include "foundation/U7TempFileManager.h"
#include "foundation/UserPrompts.h"
#include "foundation/WorkQueue.h"

#include <QObject>

#include <algorithm>

using namespace U7TemplateUtil;

U7TemplateScene::U7TemplateScene(QString templateFile)
    : m_templateFile(std::move(templateFile)),
      m_workFolder(U7TempFileManager::GetInstance().GetTempDir("templatescene") + '/')
{
}

bool U7TemplateScene::ImportTemplate(const QString& templateFile)
{
    // The edit may not wait for the service: what the template's clips name by a cloud id is asked for first, on a
    // worker behind a busy box, as a draft's open asks.
    std::optional<U7NetWorkResourceUtil::LookupAnswers> cloudMedia;
    if (const auto lookups = U7TemplateClip::CloudLookups(templateFile); !lookups.empty()) {
        UserPrompts::WaitBehindBox(QObject::tr("正在加载数据..."),
                                   [&] { cloudMedia = U7NetWorkResourceUtil::AskAhead(lookups, {}); });
    }
    return U7CommandManager::Instance()->CallCommand(
        new U7ImportTemplateCommand(&U7Cutter::Instance(), templateFile, std::move(cloudMedia)));
}

int U7TemplateScene::StepSaveTemplate(bool cancel)
{
    struct Step {
        bool (U7TemplateScene::*run)();
        int progress;
    };
    // The empty step lets the progress move on before the long one.
    static constexpr Step kSteps[] = {{&U7TemplateScene::WriteHeader, 5},
                                      {&U7TemplateScene::WriteDocument, 10},
                                      {&U7TemplateScene::WriteThumbnail, 15},
                                      {nullptr, 85},
                                      {&U7TemplateScene::WriteMediaAndCommit, kFinished}};

    if (cancel || m_step == std::size(kSteps)) {
        m_output.reset();
        m_step = std::size(kSteps);
        return kFinished;
    }
    const Step& step = kSteps[m_step++];
    if (!step.run || (this->*step.run)()) {
        if (m_step == std::size(kSteps))
            m_output.reset();
        return step.progress;
    }
    m_output.reset();
    m_step = 0;
    return kFailed;
}

bool U7TemplateScene::WriteHeader()
{
    m_output = std::make_unique<QSaveFile>(m_templateFile);
    return m_output->open(QIODevice::WriteOnly) && WriteTemplateHeader(*m_output);
}

bool U7TemplateScene::WriteDocument()
{
    m_context = {};
    m_context.templateSave = true;
    const U7Cutter& cutter = U7Cutter::Instance();
    const SceneDocument document = cutter.SaveScene(m_context);
    return WriteInt64(*m_output, cutter.GetTimeLength().toNormalTime()) &&
           WriteInt32(*m_output, static_cast<std::int32_t>(m_context.resourceMap.size())) &&
           WriteInt32(*m_output, m_context.namedCount) && WriteTextBlock(*m_output, SceneDocumentToText(document));
}

bool U7TemplateScene::WriteThumbnail()
{
    return WriteTextBlock(*m_output, SerializeQImage(U7Cutter::Instance().GetThumbnail(U7Time())));
}

bool U7TemplateScene::WriteMediaAndCommit()
{
    QString downloadFolder = m_workFolder.path();
    // A copy of a cloud medium whose download was cut short by an abort of the worker's waits is missing from what
    // was written: that is no template to keep. commit() does not notice when writing out the last buffered bytes
    // fails, so flush first.
    m_unfetched = {};
    return SaveResources(m_context.resourceMap, downloadFolder, *m_output, &m_unfetched) &&
           !WorkQueue::RunningWaitsAborted() && SaveVideoFirstFrame() && m_output->flush() && m_output->commit();
}

bool U7TemplateScene::SaveVideoFirstFrame()
{
    const U7Cutter& cutter = U7Cutter::Instance();
    const std::lock_guard lock(cutter.Mutex());
    std::vector<U7TrackClip*> clips = cutter.GetClips();
    std::erase_if(clips,
                  [](const U7TrackClip* clip) { return clip->GetTrack()->GetType() != U7Track::TrackType::Video; });
    std::stable_sort(clips.begin(), clips.end(),
                     [](const U7TrackClip* a, const U7TrackClip* b) { return a->GetTrackPos() < b->GetTrackPos(); });

    std::vector<VideoImageInfo> firstFrames;
    for (U7TrackClip* clip : clips) {
        auto* picture = dynamic_cast<U7ImageInterface*>(clip);
        firstFrames.push_back({.trackIndex = clip->GetTrack()->GetIndex(),
                               .clipIndex = clip->GetTrack()->GetClipIndex(clip),
                               .duration = clip->GetDuration().toNormalTime(),
                               .image = picture ? SlotImage(picture->GetFirstFrame().ToQImage()) : QImage()});
    }
    return SaveVideoFirstFrames(firstFrames, *m_output);
}
