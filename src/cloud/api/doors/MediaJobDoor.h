#pragma once

#include "api/AsyncAnswer.h"
#include "api/CloudRecords.h"

#include <QStringList>

#include <vector>

namespace cloud {

/// What a submitted media job was given: its id and its process code.
struct SubmittedMediaJob {
    int id = 0;
    QString processCode;
};

/// The asynchronous calls of the media-processing jobs, the generation lists and the voice templates, each answered
/// to its own caller: the continuation runs once on the context's thread with the call's answer, refusal or failure,
/// and not at all once the context is gone. Each returns whether the call went out; when it did not, the continuation
/// is not called. A value that borrows the process-wide client.
class MediaJobDoor {
public:
    explicit MediaJobDoor(U7VideoHttpCallAsync& client) : m_client(client) {}

    bool SubmitImageErase(int inputResourceId, int inputCoverResourceId, const QString& token, QObject* context,
                          AnswerTo<SubmittedMediaJob> then) const;
    /// After a refusal or a failed request the record holds the id alone.
    bool ImageEraseInfo(int id, const QString& token, QObject* context, AnswerTo<ImageEraseProcessInfo> then) const;
    /// The ids of one page of the user's jobs of one kind; the record is empty for a kind other than "VideoErase" and
    /// "FaceTransplant".
    bool JobIds(const QString& token, const QString& processType, int pageNumber, int pageCount, int isSubtitles,
                QObject* context, AnswerTo<QStringList> then) const;
    /// One page of the user's video fissions; `requestId`, where given, names the request to the service.
    bool FissionPage(int pageNumber, int pageCount, const QString& token, const QString& requestId, QObject* context,
                     AnswerTo<std::vector<VideoFissionTaskList>> then) const;
    bool SubmitVoiceTemplateRecord(const QString& templateCode, int resourceId, const QString& token,
                                   const QString& templateName, QObject* context, AnswerTo<QString> then) const;

private:
    U7VideoHttpCallAsync& m_client;
};

} // namespace cloud
