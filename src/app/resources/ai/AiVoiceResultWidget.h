#pragma once

#include "resources/ManagerAiItem.h"
#include "resources/ai/GenerationResultWidget.h"

class ManagerAIVoiceItem;
struct U7VoiceGeneration;

/// The user's speech generations: new ones at the front as soon as the service takes them, older ones page by page.
/// Unfinished ones are polled until they finish or fail; each is matched to its tile by its id, whatever the order of
/// the service's reply. A finished one plays its own sound and goes onto the timeline as an audio clip. GUI thread.
class AiVoiceResultWidget : public GenerationResultWidget {
    Q_OBJECT

public:
    explicit AiVoiceResultWidget(QWidget* parent = nullptr);

protected:
    bool LoadHistoryPage() override;
    void onUpdate(const QList<QString>& ids) override;

private:
    void onGenerateFinished(const QList<int>& ids);
    void onItemDeleted(ManagerItem::ActionType action, ManagerItem* item);
    void onItemSelected(ManagerItem* item);
    void Show(const U7VoiceGeneration& generation);
    /// A generation that has ended: `Failed`, or finished in `state` (the tile plays and drags onto the timeline).
    void ShowEnded(ManagerAIVoiceItem* item, const QString& key, ItemState state);
};
