#pragma once

#include "resources/ai/GenerationResultInterface.h"

#include <map>
#include <set>
#include <vector>

class ImageResultItem;
class QScrollArea;
class QVBoxLayout;
struct PictureAgentTaskInfo;

/// The middle column of a product-image tab: each request becomes one cloud generation, shown as a row at the top.
/// The local pictures are uploaded, one task per picture is submitted as a group, the tasks are polled and the
/// finished pictures are downloaded into the cloud media cache. Rows live as long as the list. GUI thread; uploads
/// and downloads run as background tasks and report through queued signals.
class ImageResultWidget : public GenerationResultInterface {
    Q_OBJECT

public:
    /// `groupType` names the tab in every submission and in its records ("Default", "ImageTranslate").
    explicit ImageResultWidget(const QString& groupType, QWidget* parent = nullptr);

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
        std::vector<int> taskIds;
        QString prompt;
        int width = 0;
        int height = 0;
        int count = 0;
        QList<QString> resultUrls;
        QList<QString> localPaths;
        /// Which task's picture each download brings, in the same order.
        QList<int> resultTasks;
        /// Tasks whose end was taken: a slow poll may report it twice.
        std::set<int> endedTasks;
        /// Between the submit and its answer.
        bool submitting = false;
        ImageResultItem* item = nullptr;
    };

    ImageResultItem* NewItem(const QString& prompt, int generateNum);
    PictureAgentData& NewRecord(const QString& prompt, int width, int height, int count, ImageResultItem* item);
    void Submit(PictureAgentData& record, const std::vector<int>& imageIds);
    PictureAgentData* RecordOfTask(int taskId);
    int TileOfTask(const PictureAgentData& record, int taskId) const;

    void onUploadFinished(int code, const QString& message, const QVariant& data);
    void onSubmitImageAgentTaskFinished(int code, const QString& message, const std::vector<int>& taskIds,
                                        const QString& groupCode, const QString& genId);
    void onGetImageAgentTaskInfoFinished(int code, const QString& message, const PictureAgentTaskInfo& info);
    void onDownloadFinished(int code, const QString& message, const QVariant& data);
    void onDownloadCoverFinished(int code, const QString& message, const QVariant& data);

    QString m_groupType;
    QScrollArea* m_scroll;
    QVBoxLayout* m_column;
    QWidget* m_separator = nullptr;
    std::map<QString, PictureAgentData> m_records;
    static inline int mGenId = 0;
};
