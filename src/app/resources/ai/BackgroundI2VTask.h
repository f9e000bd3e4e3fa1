#pragma once

#include "kit/CloudJob.h"
#include "services/BackgroundUploadTask.h"

#include <QList>
#include <QString>

#include <vector>

/// One image-to-video request: uploads its pictures or reference media in the order given, then submits the
/// generation, and ends once the service has answered for it. Made and configured on the GUI thread, then run by
/// BackgroundTaskManager on a thread of its own. Reports code 0 once the submission has been answered, whatever the
/// answer (the result list tells of a refusal), and code 1 with a message when it could not submit or the answer did
/// not come in time.
class BackgroundI2VTask : public BackgroundUploadTask {
    Q_OBJECT

public:
    BackgroundI2VTask();

    void setSettings(const QString& prompt, int generateCount, const QString& model, const QString& duration,
                     const QString& ratio, const QString& resolution);
    /// The end frame is optional; an empty path is left out.
    void setFirstLastFiles(const QString& first, const QString& end);
    void setRefMediaFiles(const QList<QString>& files);

protected:
    void runTask() override;
    void OnUploaded(const QVariantList& resourceIds) override;
    void OnUploadFailed(const QString& message) override { finishWithError(message); }

private:
    using Job = CloudJob<CloudAnswer>;

    void submitGenerate();
    /// The answer for this task's own generation.
    void onSubmitGenerateFinished(int code, const QString& message, const QString& generationId);
    /// No answer came within the limit: the generation is closed and the task fails.
    void NotAnswered();
    void finishWithError(const QString& message);
    void disconnectSubmitCB() { m_submission.Cancel(); }

    QString prompt;
    QString model;
    QString duration;
    QString ratio;
    QString resolution;
    QString frameMode;
    QString generateId;
    int generateCount = 1;
    QList<QString> files;
    std::vector<int> resourceIds;
    /// The submission, which waits for the service's answer to its own generation.
    Job m_submission{this};
    bool finished = false;
};
