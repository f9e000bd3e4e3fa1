/*
 * Shows cloud generations as tiles in a steady order and reads their history a page at a time.
 * m_places holds that order: a place is an id whose tile may come later, and a tile's index in the
 * grid is worked out from it. Ids enter from a history page or a submission, the base class polls
 * them through onUpdate, and ShowRecord turns the answers into new or updated tiles until they
 * end. LoadNextPage, AwaitPage and PageRead share the paging state, and m_clearings lets a late
 * answer find out that the list was emptied meanwhile.
 */
#include "resources/ai/GenerationResultWidget.h"

#include "api/CallOutcome.h"
#include "api/MediaProcessClient.h"
#include "api/PictureDownloads.h"
#include "api/doors/MediaJobDoor.h"
#include "clipmodel/U7Material.h"
#include "foundation/BackgroundTask.h"
#include "kit/FlowLayout.h"
#include "kit/Labels.h"
#include "kit/Prompts.h"
#include "resources/ItemGrid.h"
#include "resources/ManagerAiItem.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/ItemButton.h"

#include <QBoxLayout>
#include <QDebug>
#include <QEvent>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>

#include <utility>

GenerationResultWidget::GenerationResultWidget(QWidget* parent)
    : GenerationResultInterface(parent),
      m_heading(MakeLabel({}, this)),
      m_grid(new ItemGrid(this)),
      m_loadMore(new ItemButton(this)),
      m_pageNote(MakeLabel({}, this, "@dimText"))
{
    // LayOut must come first: it installs the box layout that the cast below relies on when the
    // note is added under the grid.
    LayOut(m_heading, m_grid);
    m_pageNote->setObjectName("historyNote");
    m_pageNote->setWordWrap(true);
    m_pageNote->setContentsMargins(11, 0, 12, 6);
    m_pageNote->hide();
    static_cast<QBoxLayout*>(layout())->addWidget(m_pageNote);
    m_loadMore->button()->setIcon(QIcon(":/icon/resources/icon/PlusMedia.png"));
    m_loadMore->button()->setIconSize({14, 14});
    // As large as the result tiles it follows; a list of smaller rows gives it their size.
    m_loadMore->setFixedSize(ManagerItem::kDefaultSize);
    m_grid->Flow()->addWidget(m_loadMore);
    connect(m_loadMore->button(), &QPushButton::pressed, this, &GenerationResultWidget::LoadNextPage);
    // The qualified name makes plain that a subclass's override does not run here, since its part
    // of the object does not exist yet. A subclass sets its own texts in its own constructor.
    GenerationResultWidget::retranslateUi();
    ShowPagingState();
}

void GenerationResultWidget::retranslateUi()
{
    m_heading->setText(tr("生成结果（下载后可拖拽至轨道）"));
    m_loadMore->button()->setText(tr("查看更多"));
    m_pageNote->setText(tr("生成记录没有加载成功，请点“查看更多”重试"));
    retranslateResultItems();
}

void GenerationResultWidget::retranslateResultItems()
{
    for (auto* item : findChildren<ManagerAiItem*>())
        item->refreshStateText();
}

// Brings the paging state back to that of a new list, so the next show asks for page 1. The raised
// m_clearings makes answers to earlier requests, which compare it with the value they captured,
// fall away instead of filling the emptied list.
void GenerationResultWidget::ClearResult()
{
    GenerationResultInterface::ClearResult();
    m_grid->Clear();
    m_places.clear();
    m_needsFirstLoad = true;
    m_pageIndex = 0;
    m_awaitedPage = 0;
    m_reading = false;
    ++m_clearings;
    m_pageFailed = false;
    ShowPagingState();
}

void GenerationResultWidget::AddNewItems(const QList<QString>& ids, bool immediate, bool append)
{
    // Ids reserve their places before any tile exists, so the order does not depend on which
    // answer comes first. Appending a, b gives a, b at the end; at the front each goes to index 0,
    // which gives b, a. Without `immediate` no place is made, because the tile has one already or
    // AddUIItem will add it.
    if (immediate) {
        for (const QString& id : ids)
            m_places.insert(append ? m_places.size() : 0, {id});
    }
    GenerationResultInterface::AddNewItems(ids, immediate, append);
}

void GenerationResultWidget::AddUIItem(const QString& id, ManagerItem* item)
{
    auto place = std::ranges::find_if(m_places, [&](const Place& each) { return each.id == id && !each.item; });
    if (place == m_places.end())
        place = m_places.insert(place, {id});
    // The grid's index counts the tiles ahead, not the places, since places still waiting are
    // unknown to the grid. With A shown, B waiting and C shown, a tile for B gets index 1 and
    // lands between them.
    const auto before = std::count_if(m_places.begin(), place, [](const Place& each) { return !each.item.isNull(); });
    place->item = item;
    m_grid->Add(item, static_cast<int>(before));
}

void GenerationResultWidget::AddNewItemWithUIItem(const QString& id, ManagerItem* item)
{
    // The empty place goes in first, so that AddUIItem finds it ahead of any other place of that
    // id and puts the tile at index 0.
    m_places.prepend({id});
    AddUIItem(id, item);
}

ManagerItem* GenerationResultWidget::GetUIItem(const QString& id) const
{
    const auto place = std::ranges::find_if(m_places, [&](const Place& each) { return each.id == id && each.item; });
    return place == m_places.end() ? nullptr : place->item.data();
}

bool GenerationResultWidget::HasPlace(const QString& id) const
{
    return std::ranges::find(m_places, id, &Place::id) != m_places.end();
}

void GenerationResultWidget::DropPlace(const QString& id)
{
    m_places.removeIf([&](const Place& place) { return place.id == id && !place.item; });
}

void GenerationResultWidget::RemoveUIItem(const QString& id)
{
    if (ManagerItem* item = GetUIItem(id)) {
        // Matches by tile and not by id, so another place that waits under the same id stays. The
        // place goes before the tile, while the pointer can still be compared.
        m_places.removeIf([item](const Place& place) { return place.item == item; });
        m_grid->Remove(item);
    }
}

// Renames the first place of the id and nothing else: the tile's code and the pending set do not
// follow, so the caller sees to both.
void GenerationResultWidget::UpdateItemId(const QString& oldId, const QString& newId)
{
    if (const auto place = std::ranges::find(m_places, oldId, &Place::id); place != m_places.end())
        place->id = newId;
}

void GenerationResultWidget::SelectItem(ManagerItem* item)
{
    m_grid->Select(item);
}

// LoadHistoryPage can end in three ways: it told the page at once (m_readPage), it left it awaited
// (m_awaitedPage), or it did neither. The page index is raised beforehand, because the subclass
// reads it through pageIndex(), and is put back if the page brought nothing.
void GenerationResultWidget::LoadNextPage()
{
    if (!m_keepsHistory || m_reading || m_awaitedPage != 0 || !U7VideoApp::GetU7VideoApp()->IsLoggedIn())
        return;
    // A blocking page waits in an event loop of its own, in which the list may be closed.
    const QPointer<GenerationResultWidget> self(this);
    // Cleared only after the guard above: a show while logged out leaves it set, so a later show
    // tries again.
    m_needsFirstLoad = false;
    ++m_pageIndex;
    m_reading = true;
    m_readPage.reset();
    ShowPagingState();
    const int clearings = m_clearings;
    const bool asked = LoadHistoryPage();
    if (!self)
        return;
    m_reading = false;
    // An expired login may have cleared the list meanwhile, which starts its history anew.
    if (clearings != m_clearings) {
        ShowPagingState();
        return;
    }
    if (const std::optional<HistoryPage> page = std::exchange(m_readPage, std::nullopt)) {
        // PageRead ignores a page that is not awaited, so one told during the call is marked as
        // awaited before it is passed on. m_reading is already false here; otherwise PageRead
        // would just store the page again.
        m_awaitedPage = m_pageIndex;
        PageRead(*page);
    } else if (m_awaitedPage == 0) {
        // A list that tells nothing of its pages asks for a page that held nothing again.
        if (!asked)
            m_pageIndex = std::max(m_pageIndex - 1, 0);
        m_pageFailed = false;
        ShowPagingState();
    } else {
        ShowPagingState();
    }
}

void GenerationResultWidget::PageRead(const HistoryPage& page)
{
    // An answer given while LoadHistoryPage still runs is kept for LoadNextPage, which first has
    // to check whether the list was closed or cleared.
    if (m_reading) {
        m_readPage = page;
        return;
    }
    // Taking the mark and resetting it in one step means that a second answer for the same page
    // changes nothing.
    if (std::exchange(m_awaitedPage, 0) == 0)
        return;
    // A page that failed or held nothing was not read: the next "more" asks for it again.
    if (!page.read || page.records == 0)
        m_pageIndex = std::max(m_pageIndex - 1, 0);
    m_pageFailed = !page.read;
    ShowPagingState();
}

void GenerationResultWidget::KeepNoHistory()
{
    m_keepsHistory = false;
    ShowPagingState();
}

void GenerationResultWidget::ShowPagingState()
{
    // "More" stays last in the flow: a page that held nothing is asked for again, and may hold results by then.
    const bool asking = m_reading || m_awaitedPage != 0;
    m_loadMore->setVisible(m_keepsHistory);
    m_pageNote->setVisible(m_keepsHistory && !asking && m_pageFailed);
}

void GenerationResultWidget::showEvent(QShowEvent* /*event*/)
{
    if (m_needsFirstLoad)
        LoadNextPage();
}

void GenerationResultWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

void GenerationResultWidget::AddSubmission(const QString& key, BackgroundTask* task)
{
    const U7Material placeholder(ResourceType::Video, {}, {}, ResourceSubType::AiVideo);
    auto* item = new ManagerAiItem(&placeholder, QImage(), {}, {}, true);
    item->setNeedSelected(false);
    item->setSelected(false);
    item->setEnabled(false);
    item->setState(ItemState::Queued);
    AddNewItemWithUIItem(key, item);
    // Queued, so the answer is handled in a later pass of this list's event loop, whichever thread
    // the task reports from.
    connect(task, &BackgroundTask::taskFinished, this, &GenerationResultWidget::onSubmissionAnswered,
            Qt::QueuedConnection);
}

void GenerationResultWidget::onSubmissionAnswered(int code, const QString& key, const QVariant& result)
{
    auto* item = qobject_cast<ManagerAiItem*>(GetUIItem(key));
    // The tile may have been removed or the list cleared before the answer came; the job is then
    // not polled either.
    if (!item)
        return;
    // toInt gives 0 for text that is no number, so an accepted submission without a usable job id
    // also ends as failed, though without a reason on the tile. An answer of 0 with "812" goes on
    // as job 812.
    const int jobId = code == 0 ? result.toInt() : 0;
    if (jobId <= 0) {
        item->setState(ItemState::Failed);
        if (const QString reason = result.toString(); code != 0 && !reason.isEmpty())
            item->editText(reason);
        return;
    }
    const QString id = QString::number(jobId);
    // The place takes the job's id before polling starts, so that the first answer finds this tile
    // instead of making a second one. `immediate` is false below for the same reason: it would
    // reserve another place.
    UpdateItemId(key, id);
    item->generateCode = id;
    AddNewItems({id}, false, true);
}

bool GenerationResultWidget::RequestMediaProcessPage(const QString& processType, int isSubtitles)
{
    const QString token = U7VideoApp::GetU7VideoApp()->GetUserToken();
    const auto answered = [this](const cloud::AsyncAnswer<QStringList>& answer) {
        HistoryPageAnswered(answer.code, answer.record);
    };
    if (token.isEmpty() || !U7VideoApp::GetU7VideoApp()->MediaJobs().JobIds(token, processType, m_pageIndex, kPageSize,
                                                                            isSubtitles, this, answered)) {
        // A default page has `read` false, so a missing token or a refused request counts as a
        // failed page: the index steps back and the note appears.
        PageRead({});
        return false;
    }
    AwaitPage();
    return true;
}

void GenerationResultWidget::HistoryPageAnswered(int code, const QList<QString>& ids)
{
    // Checked before PageRead, which resets the awaited page; after that call an expected answer
    // could not be told from a stray one.
    if (!AwaitsPage())
        return;
    PageRead({.read = code == 0, .records = code == 0 ? static_cast<int>(ids.size()) : 0});
    if (code == 0)
        PlaceListed(ids);
}

void GenerationResultWidget::PlaceListed(const QList<QString>& ids)
{
    QList<QString> unplaced;
    for (const QString& id : ids) {
        if (!HasPlace(id))
            unplaced.append(id);
    }
    // The new ids get their places in the service's order before the first poll goes out, so tiles
    // that arrive out of turn still line up.
    if (!unplaced.isEmpty())
        AddNewItems(unplaced, true, true);
}

void GenerationResultWidget::PollMediaProcessJobs(
    const QList<QString>& ids, std::function<void(const QString& id, const MediaProcessJobInfo& job)> then)
{
    U7VideoApp* app = U7VideoApp::GetU7VideoApp();
    const QString token = app->GetUserToken();
    // A round is skipped while earlier calls are under way, so slow answers do not pile up in the
    // queue. The ids stay pending and come round again with the next poll.
    if (token.isEmpty() || Waits().Busy())
        return;
    for (const QString& id : ids) {
        Ask([processing = app->MediaProcessing(), token,
             number = id.toInt()] { return processing.Info(number, token); },
            [id, then](const MediaProcessJobInfo& job) { then(id, job); });
    }
}

void GenerationResultWidget::FetchCover(const QString& id, const QUrl& cover,
                                        std::function<void(ManagerItem&, const QImage&)> show)
{
    if (!cover.isValid())
        return;
    if (!m_covers)
        m_covers = new PictureDownloads(this);
    m_covers->Picture(cover, this, [this, id, show = std::move(show)](const QImage& picture) {
        // The tile is looked up again by id when the picture arrives, as it may have been removed
        // during the download.
        ManagerItem* item = GetUIItem(id);
        if (!picture.isNull() && item)
            show(*item, picture);
    });
}

// Text that matches no name, an empty one included, gives Unknown. ShowRecord then leaves a known
// tile as it is and queues a new one for polling.
ResultRecord::Status ResultRecord::StatusOf(const QString& text)
{
    constexpr std::pair<const char*, Status> kNames[] = {
        {"Pending", Pending}, {"InProgress", InProgress}, {"Error", Error}, {"Complete", Complete}};
    for (const auto& [name, status] : kNames) {
        if (text.compare(QLatin1StringView(name), Qt::CaseInsensitive) == 0)
            return status;
    }
    return Unknown;
}

QString GenerationResultWidget::KeyOf(const ManagerItem* item) const
{
    // The test for a null item matters: without it, null would equal the first place still waiting
    // for its tile and return that id.
    const auto place = std::ranges::find_if(m_places, [&](const Place& each) { return item && each.item == item; });
    return place == m_places.end() ? QString() : place->id;
}

// Without a `remove` call, DeleteResult just takes the tile away and asks nothing of the service.
void GenerationResultWidget::SetResultKind(const ResultKind& kind, DeleteCall remove)
{
    m_kind = kind;
    m_delete = std::move(remove);
}

void GenerationResultWidget::ShowRecord(const ResultRecord& record)
{
    using enum ResultRecord::Status;
    if (record.id.isEmpty())
        return;
    if (ManagerItem* existing = GetUIItem(record.id)) {
        auto* item = qobject_cast<ManagerAiItem*>(existing);
        if (!item || record.status == Unknown)
            return;
        // Polls overlap while a blocking one waits, so an older answer may come after the one that ended the job.
        if (const ItemState state = item->state();
            state == ItemState::Finished || state == ItemState::Ready || state == ItemState::Failed)
            return;
        if (record.status == Complete) {
            item->updateMaterial(ResourceType::Video, record.video, record.label, m_kind.subType,
                                 U7Material::kNoResourceId);
            item->SetFilePath(record.video);
            item->setEnabled(true);
            item->editText(record.caption);
            item->setState(ItemState::Finished);
            FinishRecord(record);
        } else {
            // A Pending record changes no state here; the tile keeps the one it has, such as
            // Queued, until progress, an error or the result comes.
            item->setEnabled(false);
            if (record.status == Error) {
                item->setDisabledMark(true);
                ItemFinished(record.id);
                item->setState(ItemState::Failed);
            } else if (record.status == InProgress) {
                item->setState(ItemState::Generating);
                item->setGenerateProgress(record.progress);
            }
            item->update();
        }
        RecordChanged(record);
        return;
    }

    const U7Material result(ResourceType::Video, record.video, record.label, m_kind.subType, U7Material::kNoResourceId);
    auto* item = new ManagerAiItem(&result, {}, {}, record.video, ManagerItem::kDefaultSize, true);
    connect(item, &ManagerAiItem::itemClicked, this, [this](ManagerAiItem* clicked) { SelectItem(clicked); });
    item->setNeedSelected(false);
    item->setSelected(false);
    item->setEnabled(false);
    item->generateCode = record.code;
    item->prompt = record.caption;
    item->editText(record.caption);
    if (m_kind.deletableAtOnce)
        OfferDeletion(*item);
    // The tile is listed before its status is handled, because FinishRecord finds it again by its
    // id.
    AddUIItem(record.id, item);
    if (record.status == Complete) {
        // Ready marks a result that was already complete when its tile was made, Finished one that
        // completed while its tile was shown. Both count as ended above.
        item->setState(ItemState::Ready);
        item->setEnabled(true);
        FinishRecord(record);
        RecordChanged(record);
    } else if (record.status == Error) {
        // An old record that failed: nothing more will come of it.
        item->setDisabledMark(true);
        item->setState(ItemState::Failed);
        ItemFinished(record.id);
        RecordChanged(record);
    } else {
        item->setState(ItemState::Queued);
        // Starts the regular polling without a new place, as the tile already has one. An id that
        // is pending already is not added twice, since the base keeps a set.
        AddNewItems({record.id}, false, true);
    }
}

void GenerationResultWidget::FinishRecord(const ResultRecord& record)
{
    ItemFinished(record.id);
    ManagerItem* item = GetUIItem(record.id);
    if (item && m_kind.deletableWithoutCover)
        OfferDeletion(*item);
    FetchCover(record.id, record.cover, [this](ManagerItem& item, const QImage& picture) {
        // Kept at the tile's size: a list may hold many.
        item.SetPicture(picture.scaled(item.size() * 2, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        if (!m_kind.deletableWithoutCover)
            OfferDeletion(item);
    });
}

void GenerationResultWidget::OfferDeletion(ManagerItem& item)
{
    item.setMenu(ManagerItem::Delete, true);
    // A tile can be offered deletion when it is made and again when it finishes. The unique
    // connection keeps one click from starting two deletions.
    connect(&item, &ManagerItem::actionTriggered, this, &GenerationResultWidget::onResultAction, Qt::UniqueConnection);
}

void GenerationResultWidget::onResultAction(ManagerItem::ActionType action, ManagerItem* item)
{
    if (action == ManagerItem::Delete)
        DeleteResult(item);
}

void GenerationResultWidget::DeleteResult(ManagerItem* item)
{
    auto* aiItem = qobject_cast<ManagerAiItem*>(item);
    if (!aiItem)
        return;
    const QString code = aiItem->getGenerateCode();
    if (code.isEmpty() || !aiItem->GetMaterial() || !m_delete) {
        TakeAway(aiItem);
        return;
    }
    const QString token = U7VideoApp::GetU7VideoApp()->GetUserTokenWithTryLogin(nullptr);
    // A declined login leaves the result, which the user saw.
    if (token.isEmpty())
        return;
    // The call and its arguments are copied into the worker's lambda, so it touches no member of
    // the list. The tile is held by a guarded pointer, which turns null if the tile is destroyed
    // during the wait.
    m_waits.Run([remove = m_delete, token, code] { return remove(token, code); },
                [this, guard = QPointer(aiItem)](const cloud::DeletionOutcome& ended) {
                    if (const QString refusal = DeletionRefusal(ended); !refusal.isEmpty()) {
                        qDebug() << "A deletion was not done, code:" << ended.call.code
                                 << ", message:" << ended.call.msg << ", data:" << ended.reply.data;
                        if (guard)
                            SayDeletionFailed(refusal);
                        return;
                    }
                    // The list may have been cleared while the service answered.
                    if (guard)
                        TakeAway(guard);
                });
}

void GenerationResultWidget::TakeAway(ManagerAiItem* item)
{
    // The key comes from the place and not from the tile's code, as the two can differ. It has to
    // be read before the removal, which deletes the place it comes from.
    const QString key = KeyOf(item);
    if (key.isEmpty())
        return;
    ItemFinished(key);
    RemoveUIItem(key);
}

// The checks run from the outside in: whether a reply came, whether it was accepted, and whether
// it confirms the deletion. An accepted reply without the confirmation is a refusal when m_kind
// asks for one; otherwise the empty text lets DeleteResult take the tile away.
QString GenerationResultWidget::DeletionRefusal(const cloud::DeletionOutcome& ended) const
{
    // The blocking client puts its own words for the user in the message of a call that got no reply to read.
    const QString& msg = ended.call.msg;
    if (ended.call.Unanswered())
        return tr("删除失败：%1").arg(msg.isEmpty() ? cloud::ServiceErrorText() : msg);
    const DeletionReply& reply = ended.reply;
    // A reply that names no code is no success.
    if (!reply.reply.Accepted())
        return msg.isEmpty() ? tr("删除失败，请稍后重试") : tr("删除失败：%1").arg(msg);
    if (m_kind.deletionNeedsConfirmation && !reply.Deleted())
        return tr("删除失败，请稍后重试");
    return {};
}

void GenerationResultWidget::SayDeletionFailed(const QString& refusal)
{
    Prompts::Warning(this, tr("删除失败"), refusal);
}
