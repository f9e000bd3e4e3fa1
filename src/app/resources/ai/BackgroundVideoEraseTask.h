#pragma once

#include "services/BackgroundUploadTask.h"

#include <QList>

/// One watermark or subtitle erase: uploads the video, checks the upload and submits the job for the whole video and
/// the box. Reports (0, key, the job id) or (-1, key, the reason). The service's answers are waited for on the task's
/// own thread.
class BackgroundVideoEraseTask : public BackgroundUploadTask {
    Q_OBJECT

public:
    /// `key` names the task in its report.
    explicit BackgroundVideoEraseTask(const QString& key);

    QString videoPath;
    qint64 durationMs = 0;
    /// Left, top, right and bottom, in the pixels of a picture of `frameSize` (width, height).
    QList<int> box;
    QList<int> frameSize;
    /// 1 erases subtitles, 0 a watermark.
    int isSubtitles = 0;

    QString key() const { return m_key; }

protected:
    void runTask() override;
    void OnUploaded(const QVariantList& resourceIds) override;
    void OnUploadFailed(const QString& message) override;

private:
    void Fail(const QString& reason);

    QString m_key;
};
