#pragma once

#include "api/AsyncAnswer.h"
#include "api/CloudRecords.h"
#include "api/doors/MediaJobDoor.h"

#include <QStringList>

#include <array>
#include <vector>

namespace cloud {

/// The calls of the video translation jobs, each answered to its own caller: the continuation runs once on the
/// context's thread with the call's answer, refusal or failure, and not at all once the context is gone, so that
/// several jobs under way each hear their own. Each returns whether the call went out; when it did not, the
/// continuation is not called. A value that borrows the process-wide client.
class VideoTranslationDoor {
public:
    explicit VideoTranslationDoor(U7VideoHttpCallAsync& client) : m_client(client) {}

    bool Submit(const QString& fromLang, const QString& toLang, qint64 inputAudioDurationMs, int inputAudioResourceId,
                const QString& token, QObject* context, AnswerTo<SubmittedMediaJob> then) const;
    bool Progress(const std::vector<int>& ids, const QString& token, QObject* context,
                  AnswerTo<std::vector<VideoTranslateProgressRes>> then) const;
    /// The source subtitle of the first job; its record names that job also after a refusal. False when there is no
    /// first job.
    bool SourceSubtitle(const std::vector<int>& ids, const QString& token, QObject* context,
                        AnswerTo<VideoTranslateProgressRes> then) const;
    /// `fileIds` are the video, its cover, the source subtitle and the target subtitle.
    bool Update(int mediaProcessId, bool needDigitalHuman, const std::array<int, 4>& fileIds, int voiceTemplateId,
                const QString& token, QObject* context, AnswerTo<NoRecord> then) const;
    /// The ids of one page of the user's translations.
    bool JobIds(int pageNumber, int pageCount, const QString& token, QObject* context,
                AnswerTo<QStringList> then) const;

private:
    U7VideoHttpCallAsync& m_client;
};

} // namespace cloud
