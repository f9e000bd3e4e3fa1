#pragma once

#include "ai/image/agent/ImageResultItem.h"
#include "api/doors/ImageAgentDoor.h"
#include "resources/ai/GenerationResultInterface.h"

#include <QList>
#include <QString>
#include <QVBoxLayout>

#include <functional>
#include <map>
#include <set>
#include <vector>

class QScrollArea;
class QTime;
class QVariant;
struct PictureAgentTaskInfo;

/// Makes the scroll area a column of result rows that grows from the top: resizable content, no horizontal bar, no
/// frame, rows 20 px apart inside a 20 px margin, and a stretch under them. The caller styles the area.
QVBoxLayout* MakeResultColumn(QScrollArea* scroll);

/// The widgets of that type in the column, top first.
template <typename Row>
QList<Row*> RowsOf(const QVBoxLayout* column)
{
    QList<Row*> rows;
    for (int index = 0; index < column->count(); ++index) {
        if (auto* row = qobject_cast<Row*>(column->itemAt(index)->widget()))
            rows.append(row);
    }
    return rows;
}

/// Asks the cloud how each of those product-image tasks is getting on, each answer going to `then` on the context's
/// thread; with no login nothing is asked.
void PollPictureTasks(const QList<QString>& taskIds, QObject* context,
                      const cloud::AnswerTo<PictureAgentTaskInfo>& then);

struct FetchedPicture {
    /// Its place in the cloud media cache.
    QString path;
    /// It is there already; otherwise its download has started.
    bool cached = false;
};

/// Finds the picture at `url` in the cloud media cache. When it is not there yet, its download into that place is
/// started under the name `taskId` and reports to `onFinished` on the receiver's thread.
FetchedPicture FetchPicture(const QString& url, const QString& taskId, QObject* receiver,
                            const std::function<void(int, const QString&, const QVariant&)>& onFinished);

/// The base of the product-image result lists: each request becomes one row at the top. Local pictures are
/// uploaded first, the request is submitted under the record's own id, its tasks are polled until they end and
/// their pictures are downloaded into the cloud media cache. How a request is sent, how its tasks map to the row's
/// tiles and who else hears of it are the list's own. Rows live as long as the list. GUI thread; uploads and
/// downloads run as background tasks and report through queued signals.
class PictureTaskList : public GenerationResultInterface {
    Q_OBJECT

public:
    /// A generation from local picture files (possibly none).
    void startGenerateTask(const QList<QString>& images, const QString& prompt, int resultImageWidth,
                           int resultImageHeight, int generateNum);
    /// A generation from pictures already in the cloud; `coverUrl` is shown as its input.
    void startGenerateTask2(const std::vector<int>& images, const QString& prompt, int resultImageWidth,
                            int resultImageHeight, int generateNum, const QString& coverUrl);

    /// The rows, newest first.
    QList<ImageResultItem*> items() const;

protected:
    struct PictureAgentData {
        QString id;
        std::vector<int> taskIds;
        QString prompt;
        int width = 0;
        int height = 0;
        int count = 0;
        QList<QString> resultUrls;
        QList<QString> localPaths;
        /// Tasks whose end was taken.
        std::set<int> endedTasks;
        /// Between the submit and its answer.
        bool submitting = false;
        ImageResultItem* item = nullptr;
    };

    explicit PictureTaskList(QWidget* parent);

    QScrollArea* scrollArea() const { return m_scroll; }
    void onUpdate(const QList<QString>& ids) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    /// The id under which a new request is submitted and recorded.
    virtual QString StartRecord(const QString& prompt) = 0;
    /// Sends the request; false when it could not be sent, and then nothing will answer.
    virtual bool SendSubmission(const PictureAgentData& record, const std::vector<int>& imageIds,
                                const QString& token) = 0;
    /// The service took the request: the record holds its task ids.
    virtual void OnSubmitted(PictureAgentData& record) = 0;
    /// The request ends before the service took it: its row says why.
    virtual void FailSubmission(PictureAgentData& record, const QString& text);
    /// A task of the record ended in "Error"; `text` is the service's reason, or a general one.
    virtual void OnTaskFailed(PictureAgentData& record, int taskId, const QString& text) = 0;
    /// News of a task that is being made: "生成中 N%".
    virtual void OnTaskProgress(PictureAgentData& record, int taskId, const QString& text) = 0;
    /// A task of the record ended with its pictures: the list fetches them (`FetchResult`).
    virtual void OnTaskDone(PictureAgentData& record, const PictureAgentTaskInfo& info) = 0;
    virtual void onDownloadFinished(int code, const QString& message, const QVariant& data) = 0;

    /// The continuation of the submission of the request `recordId`, which takes the task ids the service gave it,
    /// none when it refused.
    cloud::AnswerTo<cloud::ImageAgentSubmission> SubmissionAnswer(const QString& recordId);
    PictureAgentData* RecordOfTask(int taskId);
    /// Records a finished picture of the task; true when the cache already holds it at `path`, otherwise its
    /// download has started and ends in `onDownloadFinished`.
    bool FetchResult(PictureAgentData& record, int taskId, const QString& url, QString& path);

private:
    /// "今天 hh:mm".
    static QString Today(const QTime& time);
    ImageResultItem* NewItem(const QString& prompt, int generateNum);
    PictureAgentData& NewRecord(const QString& prompt, int width, int height, int count, ImageResultItem* item);
    void Submit(PictureAgentData& record, const std::vector<int>& imageIds);
    void onUploadFinished(int code, const QString& message, const QVariant& data);
    void TakeSubmission(const QString& recordId, const cloud::AsyncAnswer<cloud::ImageAgentSubmission>& answer);
    /// Each task's end is taken once: a slow poll may report it twice.
    void onGetImageAgentTaskInfoFinished(int code, const QString& message, const PictureAgentTaskInfo& info);
    void onDownloadCoverFinished(int code, const QString& message, const QVariant& data);

    QScrollArea* m_scroll;
    QVBoxLayout* m_column;
    HistorySeparator m_history;
    std::map<QString, PictureAgentData> m_records;
};
