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
    void onDownloadFinished(int code, const QString& message, const QVariant& result) override;

private:
    void onGetImageAgentTaskInfoFinished(int code, const QString& message, const PictureAgentTaskInfo& info);
};
