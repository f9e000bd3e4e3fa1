#pragma once

#include "resources/ManagerItem.h"
#include "resources/ResourcePageInterface.h"
#include "resources/ai/GenerationResultWidget.h"

class BackgroundFaceTransplantTask;
struct MediaProcessDetail;

/// The user's face swaps: each handed-over task at once, under a temporary id until the service knows its job; older
/// jobs page by page. Unfinished jobs are polled until they end; finished ones show their cover, and once it has come
/// they can be deleted.
class FaceTransplantResultWidget : public GenerationResultWidget, public ResourcePageInterface {
    Q_OBJECT

public:
    explicit FaceTransplantResultWidget(QWidget* parent = nullptr);

    void retranslateUi() override { GenerationResultWidget::retranslateUi(); }
    void clearPage() override { ClearResult(); }

public Q_SLOTS:
    void onTransferTask(BackgroundFaceTransplantTask* task);

protected:
    bool LoadHistoryPage() override;
    void onUpdate(const QList<QString>& ids) override;

private:
    void CheckProcessData(const MediaProcessDetail& record);

    int m_nextTemporaryId = -10000;
};
