#pragma once

#include "api/CloudRecords.h"
#include "clipmodel/ResourceType.h"
#include "kit/CloudWaits.h"
#include "resources/ManagerItem.h"
#include "resources/ai/GenerationResultInterface.h"

#include <QPointer>

#include <algorithm>
#include <functional>
#include <optional>

#include <QUrl>
#include <QVariant>

class BackgroundTask;
class ItemButton;
class ManagerAiItem;
class PictureDownloads;
namespace cloud {
struct DeletionOutcome;
} // namespace cloud

/// One record of a generation, as a list reads it from the service's answer. The lists differ only in the keys they
/// read it from.
struct ResultRecord {
    enum Status { Pending, InProgress, Error, Complete, Unknown };

    /// Which spelling the service uses, "Error" or "ERROR", does not matter.
    static Status StatusOf(const QString& text);

    /// The record's key in the list; empty for a record that names none.
    QString id;
    Status status = Unknown;
    int progress = 0;
    /// The result's address, once it is complete.
    QString video;
    QUrl cover;
    /// What a deletion names.
    QString code;
    /// The tile's caption and the result's label.
    QString caption;
    QString label;
};

/// What a list's results are, beyond their records.
struct ResultKind {
    ResourceSubType subType = ResourceSubType::AiVideo;
    /// Whether a result can be deleted before it has finished.
    bool deletableAtOnce = false;
    /// Whether a finished result can be deleted before its cover has come: where not, one whose cover cannot be
    /// fetched or read offers no deletion.
    bool deletableWithoutCover = true;
    /// Whether a deletion counts only when the service answers with the text "删除成功".
    bool deletionNeedsConfirmation = true;
};

/// The results of a cloud generation: tiles in a fixed order, whenever each arrives, and the history page by page.
///
/// A subclass announces ids with `AddNewItems`, asks the service about them in `onUpdate`, gives each a tile with
/// `AddUIItem` and ends its polling with `ItemFinished`.
///
/// The history: the first show loads page 1 when the user is logged in, and the "more" tile the next page. The tile is
/// there only while a page may follow: before the first page (logged out, a press offers the login), after a page
/// that the service said is not the last, and after a page that failed, which the list says under its tiles and
/// which the next press asks for again. One page is out at a time.
class GenerationResultWidget : public GenerationResultInterface {
    Q_OBJECT
public:
    explicit GenerationResultWidget(QWidget* parent = nullptr);

    /// Also deletes the tiles, and starts the history anew.
    void ClearResult() override;
    virtual void retranslateUi();
    /// Sends a form's submission, a blocking call of the cloud client whose answer this list hears through the
    /// client's signals, on the list's worker after the calls asked for before it. A form shows the list just before
    /// it submits, which asks for the list's first history page: that page is read before the submission goes out, as
    /// the user asked for them, so it never holds a job that the submission made while its answer said it failed.
    void Submit(std::function<void()> submission) { m_waits.Run(std::move(submission)); }
    /// The same for a submission that also returns its outcome, which `then` takes on the GUI thread unless the list
    /// is gone by then.
    template <class Submission, class Then>
    void Submit(Submission submission, Then then)
    {
        m_waits.Run(std::move(submission), std::move(then));
    }

protected:
    static constexpr int kPageSize = 10;

    /// What the service answered for a history page.
    struct HistoryPage {
        /// False when no answer could be read, or the service refused it: "more" then asks for the page again.
        bool read = false;
        int records = 0;
    };

    /// Fetches the page `pageIndex()`, and tells of it with `PageRead`, or with `AwaitPage` and later with
    /// `PageRead` when its answer comes. False when it held nothing or could not be asked for.
    virtual bool LoadHistoryPage() = 0;
    /// Brings the state texts of the tiles into the present language.
    virtual void retranslateResultItems();
    /// The first page is 1.
    int pageIndex() const { return m_pageIndex; }
    /// The request of the page `pageIndex()` is out; its answer is to be passed to `PageRead`.
    void AwaitPage() { m_awaitedPage = m_pageIndex; }
    /// Whether an answer that arrives is that of the awaited page; answers of other lists of the kind, and of a page
    /// asked for before the list was cleared, are not.
    bool AwaitsPage() const { return m_awaitedPage != 0; }
    /// Takes the service's answer for the page asked for last, in LoadHistoryPage or later.
    void PageRead(const HistoryPage& page);
    /// Reads a blocking reply of a history page, whose rows are of the kind `Row`; tells the page with `PageRead`.
    /// Empty when the page failed.
    template <typename Row>
    std::vector<Row> ReadHistoryPage(GenerationHistory<Row> page)
    {
        PageRead({.read = page.read, .records = static_cast<int>(page.rows.size())});
        return std::move(page.rows);
    }
    /// Asks for the history page `pageIndex()` with `fetch`, a blocking call of a typed client that returns the page's
    /// `GenerationHistory`, which runs off the GUI thread. On the GUI thread the page is told with `ReadHistoryPage`
    /// and `read` takes its rows (empty when it failed), unless the list has been cleared or another page asked for by
    /// then. Always true: the page is awaited.
    template <class Fetch, class Read>
    bool RequestHistoryPage(Fetch fetch, Read read)
    {
        AwaitPage();
        m_waits.Run(std::move(fetch),
                    [this, read = std::move(read), page = m_pageIndex, clearings = m_clearings](const auto& history) {
                        // An expired login may have cleared the list meanwhile, which starts its history anew.
                        if (clearings == m_clearings && m_awaitedPage == page)
                            read(ReadHistoryPage(history));
                    });
        return true;
    }
    /// Where the list's blocking calls of the cloud client run (its pages, polls and deletions), in the order asked.
    CloudWaits& Waits() { return m_waits; }
    /// Runs `call`, a blocking call of the cloud client, off the GUI thread, and hands its reply to `then` on the GUI
    /// thread, unless the list has been cleared meanwhile (as an expired login clears it).
    template <class Call, class Then>
    void Ask(Call call, Then then)
    {
        m_waits.Run(std::move(call), [this, then = std::move(then), clearings = m_clearings](const auto& reply) {
            if (clearings == m_clearings)
                then(reply);
        });
    }
    /// For a list of which the service keeps no history: the "more" tile never shows.
    void KeepNoHistory();

    /// With `immediate`, each id also gets a place: at the end, or else at the front.
    void AddNewItems(const QList<QString>& ids, bool immediate, bool append) override;
    /// Takes the tile and shows it at the id's place; an id without one comes last.
    void AddUIItem(const QString& id, ManagerItem* item);
    /// The same at the front, for a generation that the service does not know yet.
    void AddNewItemWithUIItem(const QString& id, ManagerItem* item);
    ManagerItem* GetUIItem(const QString& id) const;
    bool IsItemExisted(const QString& id) const { return GetUIItem(id) != nullptr; }
    /// Whether the id has a place, with or without its tile.
    bool HasPlace(const QString& id) const;
    /// Forgets the places of the id that are still waiting for a tile.
    void DropPlace(const QString& id);
    /// The "more" tile, which comes last.
    ItemButton* LoadMoreTile() const { return m_loadMore; }
    void RemoveUIItem(const QString& id);
    void UpdateItemId(const QString& oldId, const QString& newId);
    void SelectItem(ManagerItem* item);
    /// Shows a handed-over submission at once, at the front and under `key` until the service names its job, which
    /// is then polled. The task reports (0, key, the job id), or (another code, key, the reason) for a refusal, which
    /// the tile then says.
    void AddSubmission(const QString& key, BackgroundTask* task);
    /// Asks for the history page `pageIndex()` of the user's media jobs of that type; false when it cannot be asked.
    /// The answer, heard by this list alone, goes to `HistoryPageAnswered`.
    bool RequestMediaProcessPage(const QString& processType, int isSubtitles);
    /// The answer of an awaited page: its ids are polled at once and placed at the end, but for those that the list
    /// holds already.
    void HistoryPageAnswered(int code, const QList<QString>& ids);
    /// Places the ids of a history page at the end, but for those that have a place already: a generation handed over
    /// while the list was open has its own, and the pages after it then begin with ids listed before.
    void PlaceListed(const QList<QString>& ids);
    /// Asks the service for the media job of each id, one after another off the GUI thread, unless no one is logged in
    /// or the list's calls are still busy; `then` takes each id and its job's answer on the GUI thread.
    void PollMediaProcessJobs(const QList<QString>& ids,
                              std::function<void(const QString& id, const MediaProcessJobInfo& job)> then);
    /// Fetches a generation's cover; `show` gets its tile and the picture, if both are still there when it arrives.
    void FetchCover(const QString& id, const QUrl& cover, std::function<void(ManagerItem&, const QImage&)> show);
    /// The id under which the tile is listed; empty when it is not.
    QString KeyOf(const ManagerItem* item) const;

    /// Sends the deletion of the generation with that code and tells how it ended, also when the service could not be
    /// reached, answered with an error or did not answer in time. Runs off the GUI thread, so it reads nothing of the
    /// list.
    using DeleteCall = std::function<cloud::DeletionOutcome(const QString& token, const QString& code)>;
    /// Says what the results are and how one is deleted; a subclass does so once, in its constructor.
    void SetResultKind(const ResultKind& kind, DeleteCall remove);

    /// Brings the record's tile up to date, or makes it when the record is new: queued and polled until it ends,
    /// failed, or finished with its result to drag and its cover. `RecordChanged` follows for a tile that was known,
    /// and for a new one that has ended.
    void ShowRecord(const ResultRecord& record);
    /// Where a list tells others, such as the task popup, how a generation stands.
    virtual void RecordChanged(const ResultRecord& /*record*/) {}
    /// Deletes the tile's generation on the service and then takes the tile away; a tile without a code or a result
    /// is only taken away. A refusal leaves it.
    void DeleteResult(ManagerItem* item);
    /// What the user reads of a deletion that did not end in the service's "done": the client's words for a service
    /// that could not be reached, answered with an error or not in time, else the service's reason. Empty when it was
    /// done.
    QString DeletionRefusal(const cloud::DeletionOutcome& ended) const;
    /// Tells the user, over the list, why the deletion was not done.
    void SayDeletionFailed(const QString& refusal);

    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Place {
        QString id;
        /// Null until the tile arrives.
        QPointer<ManagerItem> item = {};
    };

    /// Asks for the next page, when the user is logged in and no page is being read.
    void LoadNextPage();
    void ShowPagingState();
    void OfferDeletion(ManagerItem& item);
    /// Takes the tile and its polling away.
    void TakeAway(ManagerAiItem* item);
    void onResultAction(ManagerItem::ActionType action, ManagerItem* item);
    void FinishRecord(const ResultRecord& record);
    void onSubmissionAnswered(int code, const QString& key, const QVariant& result);

    ResultKind m_kind;
    DeleteCall m_delete;
    PictureDownloads* m_covers = nullptr;
    QLabel* m_heading;
    ItemGrid* m_grid;
    ItemButton* m_loadMore;
    /// Says that the last page failed.
    QLabel* m_pageNote;
    QList<Place> m_places;
    int m_pageIndex = 0;
    /// The history page whose answer is awaited; 0 when none is.
    int m_awaitedPage = 0;
    bool m_needsFirstLoad = true;
    /// While LoadHistoryPage runs, and what it said of its page.
    bool m_reading = false;
    std::optional<HistoryPage> m_readPage;
    /// Counts the clearings, which a blocking page may meet in its wait.
    int m_clearings = 0;
    bool m_pageFailed = false;
    bool m_keepsHistory = true;
    CloudWaits m_waits{this};
};
