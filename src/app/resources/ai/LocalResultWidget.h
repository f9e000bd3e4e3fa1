#pragma once

#include "resources/ResourcePageInterface.h"
#include "resources/ai/GenerationResultInterface.h"

#include <map>

class BackgroundTask;
class ManagerAiItem;
class WorkQueue;

/// The results of the tools that run on this machine, newest first. It keeps no history and needs no login.
class LocalResultWidget : public GenerationResultInterface, public ResourcePageInterface {
    Q_OBJECT
public:
    explicit LocalResultWidget(QWidget* parent = nullptr);

    void retranslateUi() override;

public Q_SLOTS:
    /// Gives a job its tile. A task that makes no local file is ignored.
    void onTransferTask(BackgroundTask* task);
    void oneGenerateFinished(int code, const QString& message, const QVariant& result);

protected:
    void onUpdate(const QList<QString>& ids) override;

private:
    void DeleteResult(const QString& key, const QString& file);

    QLabel* m_heading;
    ItemGrid* m_grid;
    WorkQueue* m_thumbnails;
    /// By the task's id.
    std::map<QString, ManagerAiItem*> m_jobItems;
};
