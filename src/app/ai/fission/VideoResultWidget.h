#pragma once

#include "ai/fission/FissionRecords.h"
#include "ai/image/agent/ImageResultItem.h"
#include "api/CloudRecords.h"
#include "kit/CloudWaits.h"
#include "resources/ai/GenerationResultInterface.h"

#include <QVariant>

#include <map>
#include <optional>
#include <vector>

class QScrollArea;
class QVBoxLayout;
class VideoResultItem;

/// The results list of the fission wizard: each generation becomes a row at the top, whose task uploads the pictures
/// and submits the job; the list then polls the service until the video is made and fetches its cover into the cloud
/// media cache. The generation registry follows every job, so that the task popup counts it. Rows live as long as the
/// list. GUI thread; the task and the cover downloads run as background tasks and report through queued signals.
class VideoResultWidget : public GenerationResultInterface {
    Q_OBJECT

public:
    struct VideoAgentData {
        QString taskId;
        QString generateCode;
        QString coverUrl;
        QString coverPath;
        QString videoUrl;
        VideoResultItem* item = nullptr; ///< Owned by the list's column.
        /// The job's end was taken: a later answer must not turn it back to generating.
        bool ended = false;
    };

    explicit VideoResultWidget(QWidget* parent = nullptr);

    void startGenerateTask(const VideoFissionGenerationData& data, VideoFissionGenerateModel model,
                           const QString& quality, const QString& ratio);

    /// The rows, newest first.
    QList<VideoResultItem*> items() const;

protected:
    void onUpdate(const QList<QString>& codes) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private Q_SLOTS:
    void onSubmitTaskFinished(int code, const QString& message, const QVariant& result);
    void onGetUserGenerateInfoFinished(int code, const QString& msg, const std::vector<AiGenerateInfo>& generations);
    void onDownloadFinished(int code, const QString& pathOrMessage, const QVariant& key);

private:
    void CheckProcessData(const AiGenerateInfo& entry);

    /// Local task ids are made from this, for every list of the process.
    static int mGenId;

    QScrollArea* m_scroll;
    QVBoxLayout* m_column;
    std::optional<HistorySeparator> m_history;
    std::map<QString, VideoResultItem*> m_pendingSubmit;
    /// From the local task id to the registry's id of the job, once the task has submitted it.
    std::map<QString, QString> m_registryIds;
    std::map<QString, VideoAgentData> m_generations;
    /// Where the polls wait for the service, off the GUI thread.
    CloudWaits m_waits{this};
};
