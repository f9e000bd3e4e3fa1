#pragma once

#include "api/AsyncAnswer.h"
#include "api/CloudRecords.h"

#include <QStringList>

#include <vector>

namespace cloud {

/// What a submission of product pictures was given: its tasks, one per picture, and for a group the group's code.
struct ImageAgentSubmission {
    std::vector<int> taskIds;
    QString groupCode;
};

/// The image agent's calls, each answered to its own caller: the continuation runs once on the context's thread with
/// the call's answer, refusal or failure, and not at all once the context is gone. Each returns whether the call went
/// out; when it did not, the continuation is not called. A value that borrows the process-wide client.
class ImageAgentDoor {
public:
    explicit ImageAgentDoor(U7VideoHttpCallAsync& client) : m_client(client) {}

    /// `customId` names the submission in its request, as the service expects.
    bool Submit(const QString& prompt, int width, int height, int count, const std::vector<int>& inputImageIds,
                const QString& token, const QString& customId, QObject* context,
                AnswerTo<ImageAgentSubmission> then) const;
    bool SubmitGroup(const QString& groupType, const QStringList& prompts, int width, int height,
                     const std::vector<int>& inputImageIds, const QString& token, const QString& customId,
                     QObject* context, AnswerTo<ImageAgentSubmission> then) const;
    bool TaskInfo(int id, const QString& token, QObject* context, AnswerTo<PictureAgentTaskInfo> then) const;
    /// A page of the user's tasks; `requestId`, where given, names the request to the service.
    bool TaskPage(int pageNumber, int pageCount, const QString& token, const QString& requestId, QObject* context,
                  AnswerTo<std::vector<PictureAgentTaskList>> then) const;
    /// A page of the user's groups of one type; `requestId`, where given, names the request to the service.
    bool GroupPage(const QString& groupType, int pageNumber, int pageCount, const QString& token,
                   const QString& requestId, QObject* context, AnswerTo<std::vector<PictureAgentGroupList>> then) const;
    /// The deletes are not answered.
    bool DeleteRecords(const std::vector<int>& ids, const QString& token) const;
    bool DeleteGroup(const QString& groupCode, const QString& token) const;

private:
    U7VideoHttpCallAsync& m_client;
};

} // namespace cloud
