#pragma once

#include "ai/fission/FissionRecords.h"
#include "kit/CloudJob.h"
#include "services/BackgroundUploadTask.h"

#include <QList>
#include <QString>

/// One video generation of the fission wizard: uploads the product pictures and one keyframe of each scene of the
/// chosen script, then submits an image-to-video agent generation whose prompt is the job's JSON text. Made and set
/// up on the GUI thread, then run by `BackgroundTaskManager` on a thread of its own, which deletes it after its report.
///
/// Reports exactly once, with the task id as the result: (0, the generation code) once the service took the
/// generation, or (-1, a message) when there is no login, an upload fails, the service refuses or does not answer.
class BackgroundFissionGenerateTask : public BackgroundUploadTask {
    Q_OBJECT

public:
    explicit BackgroundFissionGenerateTask(const QString& taskId);
    ~BackgroundFissionGenerateTask() override;

    void setData(const VideoFissionGenerationData& data) { m_data = data; }
    void setModel(VideoFissionGenerateModel model) { m_model = model; }
    void setRatio(const QString& ratio) { m_ratio = ratio; }
    void setQuality(const QString& quality) { m_quality = quality; }

    /// The job as the generation's prompt: the indented JSON document.
    QString DumpDataToJson() const { return m_data.ToJsonText(); }
    /// The files the task uploads, in order: the product pictures, then the first keyframe of each scene.
    QStringList UploadPaths() const;

Q_SIGNALS:
    /// The submission is posted and the generation registry knows the job by `generationId`; before the report.
    void generationRegistered(const QString& taskId, const QString& generationId);

protected:
    void runTask() override;
    void OnUploaded(const QVariantList& resourceIds) override;
    void OnUploadFailed(const QString& message) override { Finish(-1, message); }

private:
    using Job = CloudJob<CloudAnswer>;

    void Submit(const QStringList& resourceIds);
    /// The answer for this task's own submission.
    void onSubmitImageAgentTaskFinished(int code, const QString& message, const QString& submitId);
    /// No answer came within the limit: the generation is closed and the task fails.
    void NotAnswered();
    void Finish(int code, const QString& message);

    QString m_taskId;
    VideoFissionGenerationData m_data;
    VideoFissionGenerateModel m_model = NewKling;
    QString m_ratio;
    QString m_quality;
    QString m_prompt;
    QString m_submitId;
    /// The submission, which waits for the service's answer to its own generation.
    Job m_submission{this};
    bool m_finished = false;
};
