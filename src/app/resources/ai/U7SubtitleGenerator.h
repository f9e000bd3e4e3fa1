#pragma once

#include "resources/ai/SpeechRecognition.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <utility>
#include <vector>

class ProgressDialogInterface;
class QNetworkAccessManager;
class QNetworkReply;

/// Turns spoken sound files into SRT texts through the cloud's speech recognition, without a page: every file is
/// submitted, the jobs are polled until each has finished, failed or run out of time, and the finished transcriptions
/// are downloaded into a result list ordered by track index, highest first. Each file carries a (track, clip) pair of
/// the caller's choosing, by which answers, states and downloads are matched. `Generate` runs the whole job on the GUI
/// thread, delivering events while it waits. GUI thread.
class U7SubtitleGenerator : public QObject {
    Q_OBJECT

public:
    /// One file to transcribe, one accepted job (its id in `path`) or one result (its SRT text in `text`).
    struct SubtitleInfo {
        int trackIndex = 0;
        int clipIndex = 0;
        QString path;
        QString text;
    };

    U7SubtitleGenerator();
    ~U7SubtitleGenerator() override;

    /// The file must stay in place until `Generate` returns; it is neither copied nor deleted.
    void AddAudioFile(const QString& audioFile, int trackIndex, int clipIndex);
    /// False only when the jobs ran out of time, or none was accepted; with `progress`, that is also said in a box.
    /// True otherwise: nothing added, cancelled, or some jobs failed (their pairs are missing from the results).
    bool Generate(ProgressDialogInterface* progress);
    const std::vector<SubtitleInfo>& GetGenerateResults() const { return m_results; }

private Q_SLOTS:
    void onAudioToStrFinished(int code, const QString& taskId, int trackIndex, int clipIndex);
    void onUrlReplyFinished();

private:
    void Submit(const SubtitleInfo& audio);
    void Poll(ProgressDialogInterface* progress, int& budget);
    void Download(ProgressDialogInterface* progress, int base);
    /// Ends the downloads still under way: after a run has returned, nothing more joins its results.
    void DropDownloads();

    QNetworkAccessManager* m_network;
    std::vector<SubtitleInfo> m_audios;
    std::vector<SubtitleInfo> m_tasks;
    std::vector<SubtitleInfo> m_downloadList;
    std::vector<SubtitleInfo> m_results;
    QList<QPointer<QNetworkReply>> m_replies;
    std::atomic<int> m_answers = 0;
    std::atomic<int> m_downloads = 0;
    speechrecognition::Submission m_submission;
    /// Tells a download of this run from a late one of an earlier run.
    int m_run = 0;
};
