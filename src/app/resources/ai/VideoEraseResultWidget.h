#pragma once

#include "resources/ManagerItem.h"
#include "resources/ResourcePageInterface.h"
#include "resources/ai/GenerationResultWidget.h"

class BackgroundVideoEraseTask;
struct MediaProcessDetail;
struct MediaProcessJobInfo;

/// The user's watermark erases: each handed-over task at once, under a temporary id until the service knows its job;
/// older jobs page by page. Unfinished jobs are polled until they end; finished ones show their cover, drag onto the
/// timeline and can be deleted.
class VideoEraseResultWidget : public GenerationResultWidget, public ResourcePageInterface {
    Q_OBJECT

public:
    explicit VideoEraseResultWidget(QWidget* parent = nullptr);

    void retranslateUi() override { GenerationResultWidget::retranslateUi(); }
    void clearPage() override { ClearResult(); }

public Q_SLOTS:
    void onTransferTask(BackgroundVideoEraseTask* task);

protected:
    bool LoadHistoryPage() override;
    void onUpdate(const QList<QString>& ids) override;

private:
    void CheckProcessData(const MediaProcessDetail& record);
    void TakeJobInfo(const QString& id, const MediaProcessJobInfo& job);
};
