#pragma once

#include "resources/ai/GenerationResultInterface.h"

#include <map>
#include <set>
#include <vector>

class ImageResultItem;
class QScrollArea;
class QVBoxLayout;
struct PictureAgentTaskInfo;

/// The result column of the first product-image window: each request becomes one cloud task, shown as a row at the
/// top. Local pictures are uploaded first, the task is submitted with the generation registry's id, polled until it
/// ends and its pictures are downloaded into the cloud media cache. The registry follows every request, so that the
/// task popup counts it. Rows live as long as the list. GUI thread; uploads and downloads run as background tasks
/// and report through queued signals.
class PictureResultWidget : public GenerationResultInterface {
    Q_OBJECT

public:
    explicit PictureResultWidget(QWidget* parent = nullptr);

    /// A generation from local picture files (possibly none).
    void startGenerateTask(const QList<QString>& images, const QString& prompt, int resultImageWidth,
                           int resultImageHeight, int generateNum);
    /// A generation from pictures already in the cloud; `coverUrl` is shown as its input.
    void startGenerateTask2(const std::vector<int>& images, const QString& prompt, int resultImageWidth,
                            int resultImageHeight, int generateNum, const QString& coverUrl);

    /// The rows, newest first.
    QList<ImageResultItem*> items() const;

protected:
    void onUpdate(const QList<QString>& ids) override;
    void showEvent(QShowEvent* event) override;

private:
    struct PictureAgentData {
        QString id;
        int taskId = 0;
        QString prompt;
        int width = 0;
        int height = 0;
        int count = 0;
        QList<QString> resultUrls;
        QList<QString> localPaths;
        ImageResultItem* item = nullptr;
        /// Between the submit and its answer.
        bool submitting = false;
        /// The task's end was taken: a slow poll may report it twice.
        bool ended = false;
    };

    ImageResultItem* NewItem(const QString& prompt, int generateNum);
    PictureAgentData& NewRecord(const QString& prompt, int width, int height, int count, ImageResultItem* item);
    void Submit(PictureAgentData& record, const std::vector<int>& imageIds);
    /// The request ends before the service took it.
    void FailSubmission(PictureAgentData& record, const QString& text);
    PictureAgentData* RecordOfTask(int taskId);

    void onUploadFinished(int code, const QString& message, const QVariant& result);
    void onSubmitImageAgentTaskFinished(int code, const QString& message, int taskId, const QString& customId);
    void onGetImageAgentTaskInfoFinished(int code, const QString& message, const PictureAgentTaskInfo& info);
    void onDownloadFinished(int code, const QString& message, const QVariant& result);
    void onDownloadCoverFinished(int code, const QString& message, const QVariant& result);

    QScrollArea* m_scroll;
    QVBoxLayout* m_column;
    QWidget* m_separator = nullptr;
    std::map<QString, PictureAgentData> m_records;
};
