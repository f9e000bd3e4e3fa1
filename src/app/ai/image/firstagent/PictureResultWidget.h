#pragma once

#include "ai/image/PictureTaskList.h"

/// The result column of the first product-image window: each request becomes one cloud task whose pictures fill
/// its row's tiles in turn. The generation registry follows every request, so that the task popup counts it.
class PictureResultWidget : public PictureTaskList {
    Q_OBJECT

public:
    explicit PictureResultWidget(QWidget* parent = nullptr);

protected:
    QString StartRecord(const QString& prompt) override;
    bool SendSubmission(const PictureAgentData& record, const std::vector<int>& imageIds,
                        const QString& token) override;
    void OnSubmitted(PictureAgentData& record) override;
    void FailSubmission(PictureAgentData& record, const QString& text) override;
    void OnTaskFailed(PictureAgentData& record, int taskId, const QString& text) override;
    void OnTaskProgress(PictureAgentData& record, int taskId, const QString& text) override;
    void OnTaskDone(PictureAgentData& record, const PictureAgentTaskInfo& info) override;
    void onDownloadFinished(int code, const QString& message, const QVariant& result) override;
};
