#pragma once

#include "kit/CloudJob.h"
#include "resources/ManagerItem.h"
#include "resources/ResourcePageInterface.h"
#include "resources/ai/GenerationResultWidget.h"

#include <QPointer>
#include <QSet>
#include <QVariant>

#include <vector>

class GenSubtitleTask;
class ProgressDialog;
struct VideoTranslateProgressRes;

/// The user's video translations: each job handed over by the wizard at once, under a temporary id until the cloud
/// has taken it, and older jobs page by page. Unfinished jobs are polled every 3 s; a finished one shows its cover and
/// can be deleted or opened as a new draft, which closes the draft that is open. Every change is mirrored into the
/// task popup. GUI thread.
class VideoTransResultWidget : public GenerationResultWidget, public ResourcePageInterface {
    Q_OBJECT

public:
    explicit VideoTransResultWidget(QWidget* parent = nullptr);

    void retranslateUi() override { GenerationResultWidget::retranslateUi(); }
    void clearPage() override { ClearResult(); }

public Q_SLOTS:
    void onTransferTask(GenSubtitleTask* task);

protected:
    bool LoadHistoryPage() override;
    void onUpdate(const QList<QString>& ids) override;

private Q_SLOTS:
    void onGenSubtitleTaskFinished(int code, const QString& message, const QVariant& result);
    void onGetVideoTranslateProgress(int code, const QString& message,
                                     const std::vector<VideoTranslateProgressRes>& records);
    void onItemMenu(ManagerItem::ActionType action, ManagerItem* item);
    void onNewDraftFinished(int code, const QString& message, const QVariant& result);

private:
    void UpdateCompleteItem(const QString& id, const QUrl& coverUrl);
    void createDraftFromItem(ManagerItem* item);
    void removeItem(ManagerItem* item);
    void OfferMenu(ManagerItem& item);

    /// Handed-over jobs whose submission has not ended: what the cloud says of them before is of the recognition.
    QSet<QString> m_submitting;
    QPointer<ProgressDialog> m_progress;
    /// Follows the newest draft task until its report.
    CloudJob<> m_draftPoll{this};
    /// Counts the draft tasks, so that only the newest one's report reaches its box.
    int m_draftRun = 0;
    /// The newest draft task's report has come.
    bool m_draftReported = false;
};
