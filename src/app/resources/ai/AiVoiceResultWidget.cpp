/*
 * Shows speech generations as audio tiles and follows them to their end. The service counts them
 * by number, while the tiles are keyed by the same number as text, so ids are converted on the way
 * in and out. New ids come from U7VoiceActing, older ones from the history; onUpdate polls them
 * and hands each generation to Show, which makes its tile or moves it on. Both kinds of ending
 * pass through ShowEnded.
 */
#include "resources/ai/AiVoiceResultWidget.h"

#include "api/VoiceClient.h"
#include "resources/ManagerAIVoiceItem.h"
#include "shell/U7VideoApp.h"
#include "shell/U7VoiceActing.h"
#include "shell/controls/ItemButton.h"

namespace {

constexpr QSize kLoadMoreSize{156, 60};

// Serves as the tile's text and the material's name: key "42" becomes "Vo_42", and the object name
// set in Show becomes "42_Vo_42".
QString LabelOf(const QString& key)
{
    return "Vo_" + key;
}

} // namespace

AiVoiceResultWidget::AiVoiceResultWidget(QWidget* parent) : GenerationResultWidget(parent)
{
    SetResultKind({.subType = ResourceSubType::AiGenerated, .deletableAtOnce = true},
                  [](const QString& token, const QString& code) {
                      // The service deletes by number. The keys in this list are made with
                      // QString::number, so toInt gives the same id back.
                      return U7VideoApp::GetU7VideoApp()->Voices().Delete(token, code.toInt());
                  });
    LoadMoreTile()->setFixedSize(kLoadMoreSize);
    connect(U7VoiceActing::GetU7VoiceActing(), &U7VoiceActing::startGenerateVoiceAssets, this,
            &AiVoiceResultWidget::onGenerateFinished);
}

// Token and page are read when the request is made and copied into it. A record with id 0 is left
// out, so ids 7, 0 and 9 place the keys "7" and "9".
bool AiVoiceResultWidget::LoadHistoryPage()
{
    U7VideoApp* app = U7VideoApp::GetU7VideoApp();
    return RequestHistoryPage([voices = app->Voices(), token = app->GetUserToken(),
                               page = pageIndex()] { return voices.History(token, page, kPageSize); },
                              [this](const std::vector<VoiceGenerateInfo>& records) {
                                  QList<QString> ids;
                                  for (const VoiceGenerateInfo& record : records) {
                                      if (record.id != 0)
                                          ids << QString::number(record.id);
                                  }
                                  PlaceListed(ids);
                              });
}

// Turns the announced ids into keys. An empty announcement adds nothing.
void AiVoiceResultWidget::onGenerateFinished(const QList<int>& ids)
{
    QList<QString> keys;
    for (const int id : ids)
        keys << QString::number(id);
    if (!keys.isEmpty())
        AddNewItems(keys, true, false);
}

void AiVoiceResultWidget::onUpdate(const QList<QString>& ids)
{
    // One poll at a time: with a service that does not answer, the periods that pass meanwhile ask nothing more.
    if (ids.isEmpty() || Waits().Busy())
        return;
    QList<int> numbers;
    for (const QString& id : ids)
        numbers << id.toInt();
    // The status call returns a flag and fills a list by reference, while Ask hands a single value
    // from the request to the handler. This struct carries both.
    struct Answer {
        bool answered = false;
        QList<U7VoiceGeneration> generations;
    };
    Ask(
        [numbers] {
            Answer answer;
            answer.answered = U7VoiceActing::GetU7VoiceActing()->GetVoiceGenStatus(numbers, answer.generations);
            return answer;
        },
        [this, ids](const Answer& answer) {
            // An unanswered poll says nothing about the generations, so every tile stays as it is.
            if (!answer.answered)
                return;
            for (const U7VoiceGeneration& generation : answer.generations) {
                // Only what was asked: a generation that was deleted or cleared meanwhile gets no tile again.
                if (ids.contains(QString::number(generation.id)))
                    Show(generation);
            }
        });
}

// A generation that has a tile updates it, unless the tile has already ended. One without a tile
// gets a new one: finished becomes Ready, failed is shown as ended, and a running one is queued
// and passed to AddNewItems to be followed.
void AiVoiceResultWidget::Show(const U7VoiceGeneration& generation)
{
    const QString key = QString::number(generation.id);
    if (ManagerItem* existing = GetUIItem(key)) {
        auto* item = qobject_cast<ManagerAIVoiceItem*>(existing);
        if (!item)
            return;
        // A poll's answer may come after a deletion or a later road (the history page) has ended the tile.
        if (const ItemState state = item->state();
            state == ItemState::Finished || state == ItemState::Ready || state == ItemState::Failed)
            return;
        switch (generation.state) {
        case U7VoiceGeneration::Finished:
            // The sound's address is set before ShowEnded enables the tile, so a tile that can be
            // used already has something to play.
            item->setMusicUrl(generation.previewUrl, key);
            ShowEnded(item, key, ItemState::Finished);
            break;
        case U7VoiceGeneration::Generating:
            item->setState(ItemState::Generating);
            // No progress is read from the generation, so the display is set to 0.
            item->setGenerateProgress(0);
            break;
        case U7VoiceGeneration::Failed: ShowEnded(item, key, ItemState::Failed); break;
        }
        item->update();
        return;
    }

    const U7Material material(ResourceType::Audio, generation.previewUrl, LabelOf(key), ResourceSubType::AiGenerated,
                              generation.id);
    auto* item = new ManagerAIVoiceItem(&material, generation.id, generation.previewUrl);
    item->editText(LabelOf(key));
    item->setObjectName(key + "_" + LabelOf(key));
    item->generateCode = key;
    item->prompt = generation.prompt;
    item->setMenu(ManagerItem::Delete, true);
    item->setNeedSelected(true);
    item->setSelected(false);
    // The tile starts locked. ShowEnded unlocks it for a finished generation and leaves it locked
    // for a failed one.
    item->setEnabled(false);
    item->setDragDisabled(true);
    connect(item, &ManagerItem::itemSelected, this, &AiVoiceResultWidget::onItemSelected);
    connect(item, &ManagerItem::actionTriggered, this, &AiVoiceResultWidget::onItemDeleted);
    // Must come before the switch, because ShowEnded and AddNewItems refer to the tile by its key.
    AddUIItem(key, item);
    switch (generation.state) {
    case U7VoiceGeneration::Finished: ShowEnded(item, key, ItemState::Ready); break;
    case U7VoiceGeneration::Failed:
        // An old generation that the service gave up: nothing more will come of it.
        ShowEnded(item, key, ItemState::Failed);
        break;
    case U7VoiceGeneration::Generating:
        item->setState(ItemState::Queued);
        AddNewItems({key}, false, true);
        break;
    }
}

// Only a finished generation changes the enabled and drag settings; a failed one relies on the
// tile having been locked before. `key` must be the one under which the tile was added, since
// ItemFinished goes by it.
void AiVoiceResultWidget::ShowEnded(ManagerAIVoiceItem* item, const QString& key, ItemState state)
{
    if (state == ItemState::Failed) {
        item->setDisabledMark(true);
    } else {
        item->setEnabled(true);
        item->setDragDisabled(false);
    }
    item->setState(state);
    ItemFinished(key);
}

void AiVoiceResultWidget::onItemDeleted(ManagerItem::ActionType action, ManagerItem* item)
{
    // The cast also turns away a null item and a tile of another class.
    if (action == ManagerItem::Delete && qobject_cast<ManagerAIVoiceItem*>(item))
        DeleteResult(item);
}

void AiVoiceResultWidget::onItemSelected(ManagerItem* item)
{
    SelectItem(item);
}
