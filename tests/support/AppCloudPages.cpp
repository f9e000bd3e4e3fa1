#include "support/AppCloudPages.h"

#include "kit/CloudJob.h"
#include "kit/GenerationTaskManager.h"
#include "resources/ItemGrid.h"
#include "resources/ManagerAiItem.h"
#include "support/Media.h"
#include "support/Wait.h"
#include "transport/U7HttpCallUtil.h"

#include <QDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace test {

using Jobs = GenerationTaskManager;

void MediaJobFailure::Script(CloudService& service) const
{
    // The first character is read here, so `path` must not be null even for a failure by status
    // alone.
    if (*path)
        service.Script(path, fault);
    if (!status.isEmpty())
        service.SetPollsPerJob(0);
}

bool MediaJobFailure::EndTakenJob(CloudService& service) const
{
    // A failure without a status has no taken job to end, so a caller can run both steps for
    // either kind.
    if (status.isEmpty())
        return true;
    if (!WaitUntil([&] { return !service.Requests(kMediaProcessPoll).isEmpty(); }, std::chrono::minutes(1)))
        return false;
    service.EndJobs(status);
    return true;
}

bool PolledNoMore(const CloudService& service, std::chrono::milliseconds wait)
{
    // Only polls that arrive during the wait count: 3 before and 3 after is true, 4 after is
    // false. A wait shorter than the poll's period would prove nothing.
    const qsizetype polls = service.Requests(kMediaProcessPoll).size();
    RunEventsFor(wait);
    return service.Requests(kMediaProcessPoll).size() == polls;
}

bool EveryGenerationEnded()
{
    std::vector<Jobs::TaskInfo> tasks;
    Jobs::GetInstance()->GetAllTasks(tasks);
    // True for an empty registry as well, so ask only once the job is registered.
    return std::ranges::all_of(tasks, [](const Jobs::TaskInfo& task) {
        return task.status == Jobs::Succeeded || task.status == Jobs::Failed || task.status == Jobs::SubmitFailed;
    });
}

GenerationLog::GenerationLog()
{
    QObject::connect(
        Jobs::GetInstance(), &Jobs::GenerateStatusChanged, &m_listener, [this](int type, const QString& id) {
            // The signal carries no status, so it is read from the registry on delivery. Only a
            // repeat of the last one is dropped: 1, 1, 2, 1 is kept as 1, 2, 1.
            const int status = Jobs::GetInstance()->GetTaskStatus(static_cast<Jobs::GenerationType>(type), id);
            if (statuses.isEmpty() || statuses.last() != status)
                statuses << status;
            types << type;
        });
}

void ScrollToTheEnd(QWidget& widget)
{
    QScrollBar* bar = widget.findChild<QScrollArea*>()->verticalScrollBar();
    // A list's new rows are laid out once their events have been seen: until then there is nothing to scroll.
    ASSERT_TRUE(WaitUntil([&] { return bar->maximum() > 0; }));
    // From just before the end, so that the value changes even when it stood at the end already.
    bar->setValue(bar->maximum() - 1);
    bar->setValue(bar->maximum());
}

DeclinedLogins::DeclinedLogins() : m_before(Features::Account().login)
{
    Features::Account().login = [this](QWidget* parent, const QString&) {
        ++count;
        auto* dialog = new QDialog(parent);
        // The rejection waits for the event loop, so the caller has its dialog in hand before it
        // closes.
        QTimer::singleShot(0, dialog, &QDialog::reject);
        return dialog;
    };
}

DeclinedLogins::~DeclinedLogins()
{
    Features::Account().login = m_before;
}

ShortCloudWaits::ShortCloudWaits(std::chrono::milliseconds limit, std::chrono::milliseconds period)
{
    for (const auto wait : {CloudJobTimes::EffectPoll, CloudJobTimes::DecalPoll, CloudJobTimes::SubtitlePoll,
                            CloudJobTimes::TranscriptionPoll})
        CloudJobTimes::Set(wait, period);
    for (const auto wait : {CloudJobTimes::Answer, CloudJobTimes::PollLimit, CloudJobTimes::LongPollLimit})
        CloudJobTimes::Set(wait, limit);
}

ShortCloudWaits::~ShortCloudWaits()
{
    // Resets rather than restoring saved values, so an inner instance also ends the shortening of
    // an outer one.
    CloudJobTimes::Reset();
}

Fault AnswerForAnotherSubmission()
{
    return {.body = R"({"code":0,"msg":"","data":{"x-u7-custom-id":"Gen_elsewhere"}})"};
}

CommerceEdition::CommerceEdition() : m_before(sVeldraBranchCode)
{
    sVeldraBranchCode = "EC";
}

CommerceEdition::~CommerceEdition()
{
    sVeldraBranchCode = m_before;
}

QString SpokenVideo()
{
    static const QString file = MakeVideo("spoken.mp4", {.frames = 60, .sound = "sine=440"});
    return file;
}

ManagerAiItem* ResultTile(QWidget* page, int index)
{
    // findChild looks only at descendants, so a page that is itself the grid is tried first.
    auto* grid = qobject_cast<ItemGrid*>(page);
    if (!grid)
        grid = page->findChild<ItemGrid*>();
    const QList<ManagerItem*> tiles = grid ? grid->Items() : QList<ManagerItem*>();
    return index < tiles.size() ? qobject_cast<ManagerAiItem*>(tiles[index]) : nullptr;
}

bool ResultTileEnded(QWidget* page, int index)
{
    const ManagerAiItem* item = ResultTile(page, index);
    // A tile not there yet counts as not ended, so this can be polled from the start.
    return item && (item->state() == ItemState::Finished || item->state() == ItemState::Failed);
}

} // namespace test
