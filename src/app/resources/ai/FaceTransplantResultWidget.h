#pragma once

#include "resources/ManagerItem.h"
#include "resources/ResourcePageInterface.h"
#include "resources/ai/GenerationResultWidget.h"

#include <QVariant>

class BackgroundFaceTransplantTask;
class QJsonObject;

/// The user's face swaps: each handed-over task at once, under a temporary id until the service knows its job; older
/// jobs page by page. Unfinished jobs are polled until they end; finished ones show their cover and can be deleted.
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
    void retranslateResultItems() override;

private:
    void onTaskSubmitted(int code, const QString& message, const QVariant& result);
    void onFaceTransplantListFinished(int code, const QString& msg, const QList<QString>& ids);
    void CheckProcessData(const QJsonObject& record);

    int m_nextTemporaryId = -10000;
    /// The history page whose answer is awaited; 0 when none is.
    int m_awaitedPage = 0;
};
