#pragma once

#include "api/CloudRecords.h"
#include "resources/ManagerItem.h"
#include "resources/ai/GenerationResultWidget.h"

#include <vector>

/// The user's generated music: takes the new generation codes from every music submission of the process, polls the
/// pending ones until each ends, loads older ones page by page, keeps GenerationTaskManager up to date for this
/// session's jobs and deletes a piece on request. A finished piece plays from its tile and drags onto the timeline as
/// a sound whose file is the service's address. GUI thread.
class AiTextToAudioResultWidget : public GenerationResultWidget {
    Q_OBJECT
public:
    explicit AiTextToAudioResultWidget(QWidget* parent = nullptr);

protected:
    bool LoadHistoryPage() override;
    void onUpdate(const QList<QString>& codes) override;
    void retranslateResultItems() override;

private:
    void onGenerateFinished(int code, const QString& message, const QString& jobId);
    void onGetUserGenerateInfoFinished(int code, const QString& message,
                                       const std::vector<AiGenerateInfo>& generations);
    /// Applies one generation of the service's answer to its tile, which it makes for a code it has not seen.
    void CheckProcessData(const AiGenerateInfo& generation);
    void onItemDeleted(ManagerItem::ActionType action, ManagerItem* item);
    void onItemSelected(ManagerItem* item);
};
