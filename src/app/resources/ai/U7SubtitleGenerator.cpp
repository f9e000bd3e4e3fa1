#include "resources/ai/U7SubtitleGenerator.h"

#include "api/CloudRecords.h"
#include "kit/CloudJob.h"
#include "kit/Prompts.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/ProgressDialogInterface.h"

#include <QApplication>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>

#include <algorithm>

namespace {

constexpr int kCycleMs = 50;
constexpr int kDownloadGapMs = 5;

/// That wait in waiting cycles, at least one.
int CyclesOf(CloudJobTimes::Wait wait)
{
    return std::max(1, static_cast<int>(CloudJobTimes::Get(wait).count() / kCycleMs));
}

using speechrecognition::Pause;

int Below(int value, int limit)
{
    return value > limit ? 98 : value;
}

} // namespace

U7SubtitleGenerator::U7SubtitleGenerator() : m_network(new QNetworkAccessManager(this))
{
    m_network->setProxy(QNetworkProxy::NoProxy);
    connect(U7VideoApp::GetU7VideoApp(), &U7VideoApp::submitAudioToStrFinished, this,
            &U7SubtitleGenerator::onAudioToStrFinished);
}

U7SubtitleGenerator::~U7SubtitleGenerator()
{
    disconnect(U7VideoApp::GetU7VideoApp(), &U7VideoApp::submitAudioToStrFinished, this,
               &U7SubtitleGenerator::onAudioToStrFinished);
}

void U7SubtitleGenerator::AddAudioFile(const QString& audioFile, int trackIndex, int clipIndex)
{
    m_audios.push_back({trackIndex, clipIndex, audioFile, {}});
}

bool U7SubtitleGenerator::Generate(ProgressDialogInterface* progress)
{
    if (m_audios.empty())
        return true;
    ++m_run;
    const int count = static_cast<int>(m_audios.size());
    for (const SubtitleInfo& audio : m_audios)
        Submit(audio);

    int base = 0;
    if (progress) {
        progress->SetText(tr("生成字幕,完成0/%2个").arg(count));
        QApplication::processEvents();
        base = progress->GetValue();
    }
    const auto cancelled = [progress] { return progress && progress->IsCancelled(); };
    // Every submission has been answered by now, or counted as refused.
    while (m_answers < count) {
        if (progress) {
            progress->SetValue(Below(base + ((m_answers + 1) * 30) / count, 99));
            QApplication::processEvents();
            if (progress->IsCancelled())
                break;
        }
        Pause(kCycleMs);
    }

    // Each accepted job may take as long as one polled job.
    int budget = static_cast<int>(m_tasks.size()) * CyclesOf(CloudJobTimes::PollLimit);
    if (!cancelled())
        Poll(progress, budget);
    const bool timedOut = m_tasks.empty() || budget <= 0;
    if (!timedOut && !cancelled())
        Download(progress, base);
    if (!timedOut && !cancelled())
        std::ranges::stable_sort(m_results, std::greater{}, &SubtitleInfo::trackIndex);

    // A run that timed out or was cancelled leaves nothing behind either, so that the next one starts afresh.
    DropDownloads();
    m_tasks.clear();
    m_downloadList.clear();
    m_answers.exchange(0);
    m_downloads.exchange(0);
    if (timedOut) {
        if (progress)
            Prompts::Warning(progress, tr("错误"), tr("字幕生成超时，请重新生成"));
        return false;
    }
    return true;
}

void U7SubtitleGenerator::Submit(const SubtitleInfo& audio)
{
    // An expired login, for one, ends the call without an answer: the submission failed.
    const auto answer = m_submission.Submit(audio.path, audio.trackIndex, audio.clipIndex, "auto", "zh");
    if (answer && answer->Accepted())
        m_tasks.push_back({answer->trackIndex, answer->clipIndex, answer->taskId, {}});
    ++m_answers;
}

void U7SubtitleGenerator::onAudioToStrFinished(int code, const QString& taskId, int trackIndex, int clipIndex)
{
    m_submission.Offer(code, taskId, trackIndex, clipIndex);
}

void U7SubtitleGenerator::Poll(ProgressDialogInterface* progress, int& budget)
{
    const int count = static_cast<int>(m_audios.size());
    std::vector<SubtitleInfo> pending = m_tasks;
    const auto leave = [&pending](int track, int clip) {
        const auto found = std::ranges::find_if(
            pending, [&](const SubtitleInfo& task) { return task.trackIndex == track && task.clipIndex == clip; });
        if (found != pending.end())
            pending.erase(found);
    };
    const int pollEvery = CyclesOf(CloudJobTimes::TranscriptionPoll);
    for (int cycle = 0; !pending.empty() && budget > 0; ++cycle, --budget) {
        if (progress && progress->IsCancelled())
            return;
        if (cycle % pollEvery == 0) {
            QStringList ids;
            for (const SubtitleInfo& task : pending)
                ids.append(task.path);
            const SrtResultBatch reply = SrtResultBatch::FromReply(U7VideoApp::GetU7VideoApp()->GetSrtResults(ids));
            if (!reply.reply.NotRefused()) {
                pending.clear();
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
            if (progress) {
                const int finished = count - static_cast<int>(pending.size());
                progress->SetText(tr("生成字幕,完成%1/%2个").arg(QString::number(finished), QString::number(count)));
                progress->SetValue(Below(finished * 90 / count, 98));
                QApplication::processEvents();
            }
        }
        Pause(kCycleMs);
    }
    // Every job has an outcome: whatever budget is left says that it did not run out.
    if (pending.empty())
        budget = std::max(budget, 1);
}

void U7SubtitleGenerator::Download(ProgressDialogInterface* progress, int base)
{
    for (const SubtitleInfo& finished : m_downloadList) {
        QNetworkReply* reply =
            speechrecognition::Download(*m_network, finished.path, {finished.trackIndex, finished.clipIndex, m_run});
        connect(reply, &QNetworkReply::finished, this, &U7SubtitleGenerator::onUrlReplyFinished);
        m_replies.append(reply);
        Pause(kDownloadGapMs);
    }
    int downloadBase = base;
    if (progress) {
        QApplication::processEvents();
        downloadBase = progress->GetValue();
    }
    const int size = static_cast<int>(m_downloadList.size());
    while (m_downloads < size) {
        if (progress) {
            if (progress->IsCancelled())
                return;
            progress->SetValue(Below(downloadBase + ((m_downloads + 1) * 30) / size, 99));
        }
        Pause(kCycleMs);
    }
}

void U7SubtitleGenerator::onUrlReplyFinished()
{
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    if (!reply)
        return;
    reply->deleteLater();
    m_replies.removeAll(reply);
    const speechrecognition::Tag tag = speechrecognition::TagOf(*reply);
    if (tag.run != m_run)
        return;
    if (const std::optional<QString> text = speechrecognition::Transcription(*reply))
        m_results.push_back({tag.trackIndex, tag.clipIndex, {}, *text});
    ++m_downloads;
}

void U7SubtitleGenerator::DropDownloads()
{
    for (const QPointer<QNetworkReply>& reply : std::exchange(m_replies, {})) {
        if (reply) {
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
        }
    }
}
