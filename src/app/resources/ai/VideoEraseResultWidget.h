#pragma once

#include "resources/ManagerItem.h"
#include "resources/ResourcePageInterface.h"
#include "resources/ai/GenerationResultWidget.h"

#include <QVariant>

class BackgroundVideoEraseTask;
class QJsonObject;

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
    void retranslateResultItems() override;

private:
    void onTaskSubmitted(int code, const QString& key, const QVariant& result);
    void onVideoEraseListFinished(int code, const QString& msg, const QList<QString>& ids);
    void onItemDeleted(ManagerItem::ActionType action, ManagerItem* item);
    void CheckProcessData(const QJsonObject& record);
    void UpdateCompleteItem(const QString& id, const QUrl& cover);

    int m_nextTemporaryId = -10000;
    /// The history page whose answer is awaited; 0 when none is.
    int m_awaitedPage = 0;
};
