#pragma once

#include "kit/CloudJob.h"
#include "services/BackgroundUploadTask.h"

#include <QList>
#include <QString>

#include <utility>
#include <vector>

/// One request of the advanced picture page: uploads its reference pictures, submits one text-to-image generation
/// with their resource ids and ends once the service has answered for it. Made and filled on the GUI thread, then run
/// by BackgroundTaskManager on a thread of its own.
///
/// Reports exactly once, always with the placeholder base as message: (0, base, [generation id, codes...]) on
/// success, or (image count, base, failure text) otherwise.
class BackgroundT2ITask : public BackgroundUploadTask {
    Q_OBJECT

public:
    explicit BackgroundT2ITask(const QString& name);

    void setSettings(const QString& prompt, int count, std::pair<int, int>& size);
    void setReferenceImages(const QList<QString>& paths) { referenceImages = paths; }
    void setModelName(const QString& name) { modelName = name; }
    void setAspectRatio(const QString& ratio) { aspectRatio = ratio; }
    /// The id of the first placeholder that the result list made for this request.
    void setPlaceholderBase(const QString& base) { placeholderBase = base; }

    const QString& name() const { return taskName; }
    int imageCount() const { return count; }
    std::pair<int, int> pixelSize() const { return {width, height}; }

protected:
    void runTask() override;
    void OnUploaded(const QVariantList& resourceIds) override;
    void OnUploadFailed(const QString& message) override { finishWithError(message); }

private:
    using Job = CloudJob<CloudAnswer>;

    void submitGenerate(const QString& token, const QList<int>& resourceIds);
    /// The answer for this task's own submission.
    void onSubmitImageAgentTaskFinished(int code, const QString& message, const QString& customId);
    /// No answer came within the limit: the generation is closed and the task fails.
    void NotAnswered();
    void finishWithError(const QString& message);
    void disconnectSubmitCB() { m_submission.Cancel(); }

    QString taskName;
    QString submissionId;
    QList<QString> referenceImages;
    QString prompt;
    QString modelName;
    QString aspectRatio;
    int count = 0;
    int width = 0;
    int height = 0;
    QString placeholderBase;
    /// The submission, which waits for the service's answer to its own generation.
    Job m_submission{this};
    bool finished = false;
};
