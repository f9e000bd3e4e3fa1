#pragma once

#include "resources/ai/GenerationResultWidget.h"

struct DigitalHumanGenerateInfo;

/// The user's digital humans: each new submission at the front, older ones page by page. Unfinished ones are polled
/// until they end, and the task popup follows them; finished ones carry their video and cover and can be deleted.
/// GUI thread.
class DigitalHumanResultWidget : public GenerationResultWidget {
    Q_OBJECT

public:
    explicit DigitalHumanResultWidget(QWidget* parent = nullptr);

    void onDigitalHumanSubmitFinished(int code, int id, const QString& genId);

protected:
    bool LoadHistoryPage() override;
    void onUpdate(const QList<QString>& ids) override;
    void RecordChanged(const ResultRecord& record) override;

private:
    void CheckProcessData(const DigitalHumanGenerateInfo& record);
};
