#pragma once

#include "api/CloudRecords.h"
#include "resources/ManagerItem.h"
#include "resources/ResourcePageInterface.h"
#include "resources/ai/GenerationResultWidget.h"

#include <QVariant>
#include <vector>

class BackgroundT2ITask;
class ManagerAiItem;
class QUrl;

/// The user's generated pictures: takes note of every picture submission of the application, polls the pending ones,
/// loads older ones page by page, fetches the covers, keeps GenerationTaskManager up to date and offers the prompt and
/// the deletion in each tile's menu. The list of the basic picture page. GUI thread.
class AiDrawingResultWidget : public GenerationResultWidget, public ResourcePageInterface {
    Q_OBJECT
public:
    explicit AiDrawingResultWidget(QWidget* parent = nullptr);

    void clearPage() override { ClearResult(); }
    void retranslateUi() override { GenerationResultWidget::retranslateUi(); }

protected:
    bool LoadHistoryPage() override;
    void onUpdate(const QList<QString>& ids) override;
    void retranslateResultItems() override;

    void onGenerateFinished(int code, const QString& message, const QString& customId);
    void onGetUserGenerateInfoFinished(int code, const QString& message,
                                       const std::vector<AiGenerateInfo>& generations);
    void onItemMenuTriggered(ManagerItem::ActionType type, ManagerItem* item);
    void onItemSelected(ManagerItem* item);

    /// A tile that is queued, disabled and not picked: the look of a picture that is not there yet.
    ManagerAiItem* NewPendingItem(const QString& path);

private:
    void CheckProcessData(const AiGenerateInfo& record);
    void UpdateCompleteItem(const QString& id, const QUrl& cover);
    void deleteItem(ManagerItem* item);
};

/// The list of the advanced picture page: besides the above, one placeholder tile for each picture that a request of
/// that page asks for, bound to its generation code once the request has been answered.
class AdvancedT2IResultWidget : public AiDrawingResultWidget {
    Q_OBJECT
public:
    explicit AdvancedT2IResultWidget(QWidget* parent = nullptr);

    /// Makes the task's placeholders, hears its report and starts it, once the calls asked for before it have ended.
    void onTransferTask(BackgroundT2ITask* task);

private:
    void onTaskSubmitted(int code, const QString& message, const QVariant& result);

    /// The id of the next placeholder; they count down, so that they never meet a generation code.
    int m_placeholderCounter = -10000;
};
