#include "resources/ai/U7SubtitleGenerator.h"

#include "api/CloudRecords.h"
#include "kit/Prompts.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/ProgressDialogInterface.h"

#include <QTimer>

#include <algorithm>

namespace {

constexpr int kDownloadGapMs = 5;

int Below(int value, int limit)
{
    return value > limit ? 98 : value;
}

} // namespace

U7SubtitleGenerator::U7SubtitleGenerator()
{
    connect(U7VideoApp::GetU7VideoApp(), &U7VideoApp::submitAudioToStrFinished, this,
            &U7SubtitleGenerator::onAudioToStrFinished);
}

U7SubtitleGenerator::~U7SubtitleGenerator()
{
    disconnect(U7VideoApp::GetU7VideoApp(), &U7VideoApp::submitAudioToStrFinished, this,
               &U7SubtitleGenerator::onAudioToStrFinished);
    DropDownloads();
}

void U7SubtitleGenerator::AddAudioFile(const QString& audioFile, int trackIndex, int clipIndex)
{
    m_audios.push_back({trackIndex, clipIndex, audioFile, {}});
}

bool U7SubtitleGenerator::Cancelled() const
{
    return m_cancelled || (m_progress && m_progress->IsCancelled());
}

void U7SubtitleGenerator::Generate(ProgressDialogInterface* progress, std::function<void(bool generated)> ended)
{
    if (Running()) {
        if (ended)
            ended(false);
        return;
    }
    if (m_audios.empty()) {
        if (ended)
            ended(true);
        return;
    }
    ++m_run;
    m_ended = ended ? std::move(ended) : [](bool) {};
    m_progress = progress;
    m_cancelled = false;
    m_base = 0;
    m_downloadBase = -1;
    if (progress)
        m_rejected = connect(progress, &QDialog::rejected, this, &U7SubtitleGenerator::Cancel);

    // Every file is submitted, one after another, with no pause between them.
    std::vector<std::function<void(CloudJob<>::Turn)>> steps;
    for (const SubtitleInfo& audio : m_audios)
        steps.push_back([this, audio](const CloudJob<>::Turn& turn) { Submit(audio, turn); });
    const int run = m_run;
    QTimer::singleShot(0, this, [this, run, steps = std::move(steps)] {
        if (!Running() || run != m_run)
            return;
        m_submissions.Start({.uploads = steps, .name = "transcription submissions"},
                            [this](const CloudJob<>::End& end) {
                                if (end.IsDone())
                                    Submitted();
                            });
    });
}

void U7SubtitleGenerator::Cancel()
{
    if (!Running())
        return;
    m_cancelled = true;
    // A submission under way is let finish: the run ends once it is answered.
    if (m_submissions.Running())
        return;
    Conclude(m_tasks.empty());
}

void U7SubtitleGenerator::Submit(const SubtitleInfo& audio, const CloudJob<>::Turn& turn)
{
    m_submission.Start(
        {.submit =
             [this, audio](const QStringList&, const CloudJob<Answer>::Turn& submitted) {
                 // The login that may be offered runs here, on the GUI thread, and the generator may be deleted in it.
                 const QPointer<U7SubtitleGenerator> alive(this);
                 const QString token = U7VideoApp::GetU7VideoApp()->GetUserTokenWithTryLogin();
                 if (!alive || !submitted.Current())
                     return;
                 m_submitted = submitted;
                 m_waits.Run(
                     [token, audio] {
                         return U7VideoApp::GetU7VideoApp()->AudioToStr(token, audio.path, audio.trackIndex,
                                                                        audio.clipIndex, "auto", "zh");
                     },
                     // The call's answer comes before this; an expired login, for one, ends it without an answer.
                     [submitted](bool) {
                         if (submitted.Current())
                             submitted.Fail({}, "the submission was not answered");
                     });
             },
         .submitLimit = std::nullopt,
         .name = "transcription submission"},
        [this, turn](const CloudJob<Answer>::End& end) {
            // A cancelled submission belongs to a run that has ended.
            if (end.kind == CloudJob<Answer>::End::Cancelled || !turn.Current())
                return;
            m_submitted.reset();
            if (end.IsDone() && end.result.Accepted())
                m_tasks.push_back({end.result.trackIndex, end.result.clipIndex, end.result.taskId, {}});
            ++m_answers;
            turn.Next({});
        });
}

void U7SubtitleGenerator::onAudioToStrFinished(int code, const QString& taskId, int trackIndex, int clipIndex)
{
    // The first answer while a submission waits is its own; one outside a submission belongs to another caller.
    if (m_submitted && m_submitted->Current())
        m_submitted->Done({code, taskId, trackIndex, clipIndex});
}

void U7SubtitleGenerator::Submitted()
{
    // Every submission has been answered by now, or counted as refused.
    const auto count = static_cast<int>(m_audios.size());
    if (m_progress) {
        m_progress->SetText(tr("生成字幕,完成0/%2个").arg(count));
        m_base = m_progress->GetValue();
    }
    if (Cancelled() || m_tasks.empty())
        return Conclude(m_tasks.empty());
    m_pending = m_tasks;
    const auto tasks = static_cast<int>(m_tasks.size());
    m_poll.Start({.poll = CloudJob<>::Poll{.ask = [this](const QString&, const CloudJob<>::Turn& turn) { Poll(turn); },
                                           .period = CloudJobTimes::Get(CloudJobTimes::TranscriptionPoll),
                                           // Each accepted job may take as long as one polled job.
                                           .limit = CloudJobTimes::Get(CloudJobTimes::PollLimit) * tasks,
                                           .atOnce = true},
                  .name = "transcriptions"},
                 [this](const CloudJob<>::End& end) {
                     if (end.IsDone())
                         StartDownloads();
                     else if (end.kind == CloudJob<>::End::Failed)
                         Conclude(true);
                 });
}

void U7SubtitleGenerator::Poll(const CloudJob<>::Turn& turn)
{
    if (Cancelled()) {
        m_cancelled = true;
        return Conclude(false);
    }
    QStringList ids;
    for (const SubtitleInfo& task : m_pending)
        ids.append(task.path);
    // The login that may be offered runs here, on the GUI thread, and the generator may be deleted in it.
    const QPointer<U7SubtitleGenerator> alive(this);
    const QString token = U7VideoApp::GetU7VideoApp()->GetUserTokenWithTryLogin();
    if (!alive || !turn.Current())
        return;
    m_waits.Run([token, ids] { return U7VideoApp::GetU7VideoApp()->SubtitleResults(token, ids); },
                [this, turn](const SrtResultBatch& reply) {
                    // A turn given up or a cancelled run takes nothing of an answer that came late.
                    if (turn.Current())
                        Polled(reply, turn);
                });
}

void U7SubtitleGenerator::Polled(const SrtResultBatch& reply, const CloudJob<>::Turn& turn)
{
    const auto leave = [this](int track, int clip) {
        const auto found = std::ranges::find_if(
            m_pending, [&](const SubtitleInfo& task) { return task.trackIndex == track && task.clipIndex == clip; });
        if (found != m_pending.end())
            m_pending.erase(found);
    };
    if (!reply.reply.NotRefused()) {
        m_pending.clear();
    } else {
        for (const SrtResultItem& item : reply.items) {
            if (item.status == u"Complete") {
                m_downloadList.push_back({item.trackIndex, item.clipIndex, item.url, {}});
                leave(item.trackIndex, item.clipIndex);
            } else if (item.status == u"Error") {
                leave(item.trackIndex, item.clipIndex);
            }
        }
    }
    if (m_progress) {
        const auto count = static_cast<int>(m_audios.size());
        const int finished = count - static_cast<int>(m_pending.size());
        m_progress->SetText(tr("生成字幕,完成%1/%2个").arg(QString::number(finished), QString::number(count)));
        m_progress->SetValue(Below(finished * 90 / count, 98));
    }
    if (m_pending.empty())
        turn.Done({});
    else
        turn.StillRunning();
}

void U7SubtitleGenerator::StartDownloads()
{
    if (Cancelled()) {
        m_cancelled = true;
        return Conclude(false);
    }
    if (m_downloadList.empty())
        return ShowDownloads();
    RequestDownload(0);
}

void U7SubtitleGenerator::RequestDownload(std::size_t index)
{
    const SubtitleInfo& finished = m_downloadList[index];
    speechrecognition::Download(m_files, finished.path, {finished.trackIndex, finished.clipIndex, m_run}, this,
                                [this](const speechrecognition::Tag& tag, const std::optional<QString>& text) {
                                    onUrlReplyFinished(tag, text);
                                });
    // The requests go out a few milliseconds apart; the last is followed by the wait for all of them.
    const int run = m_run;
    QTimer::singleShot(kDownloadGapMs, this, [this, run, index] {
        if (!Running() || run != m_run)
            return;
        if (index + 1 < m_downloadList.size())
            RequestDownload(index + 1);
        else
            ShowDownloads();
    });
}

void U7SubtitleGenerator::ShowDownloads()
{
    if (Cancelled()) {
        m_cancelled = true;
        return Conclude(false);
    }
    if (m_downloadBase < 0)
        m_downloadBase = m_progress ? m_progress->GetValue() : m_base;
    const auto size = static_cast<int>(m_downloadList.size());
    if (m_downloads >= size) {
        std::ranges::stable_sort(m_results, std::greater{}, &SubtitleInfo::trackIndex);
        return Conclude(false);
    }
    if (m_progress)
        m_progress->SetValue(Below(m_downloadBase + ((m_downloads + 1) * 30) / size, 99));
}

void U7SubtitleGenerator::onUrlReplyFinished(const speechrecognition::Tag& tag, const std::optional<QString>& text)
{
    if (tag.run != m_run || !Running())
        return;
    if (text)
        m_results.push_back({tag.trackIndex, tag.clipIndex, {}, *text});
    ++m_downloads;
    // Once every request has gone out, each answer moves the box on, and the last ends the run.
    if (m_downloadBase >= 0)
        ShowDownloads();
}

void U7SubtitleGenerator::Conclude(bool timedOut)
{
    m_submission.Cancel();
    m_submissions.Cancel();
    m_poll.Cancel();
    // A run that timed out or was cancelled leaves nothing behind either, so that the next one starts afresh.
    DropDownloads();
    disconnect(std::exchange(m_rejected, {}));
    m_tasks.clear();
    m_pending.clear();
    m_downloadList.clear();
    m_answers.exchange(0);
    m_downloads.exchange(0);
    m_downloadBase = -1;
    const QPointer<ProgressDialogInterface> progress = std::exchange(m_progress, nullptr);
    const std::function<void(bool)> ended = std::exchange(m_ended, {});
    if (timedOut && progress)
        Prompts::Warning(progress, tr("错误"), tr("字幕生成超时，请重新生成"));
    // Last: the caller may delete the generator.
    ended(!timedOut);
}

void U7SubtitleGenerator::DropDownloads()
{
    m_files.DropAll();
}
