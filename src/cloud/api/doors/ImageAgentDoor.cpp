/*
 * Sends picture-generation requests through the shared client and brings its differing signals
 * into the records callers receive. Submissions pass through a converter that turns the signal's
 * arguments into one ImageAgentSubmission, so single and group submissions are read the same way.
 * The page calls choose between two client requests but listen to one signal for both. The deletes
 * go straight to the client, without Ask and without a continuation.
 */
#include "api/doors/ImageAgentDoor.h"

#include "api/U7VideoHttpCallAsync.h"

namespace cloud {

using Client = U7VideoHttpCallAsync;

bool ImageAgentDoor::Submit(const QString& prompt, int width, int height, int count,
                            const std::vector<int>& inputImageIds, const QString& token, const QString& customId,
                            QObject* context, AnswerTo<ImageAgentSubmission> then) const
{
    // A refused submission names no task: its id is 0.
    auto reply =
        ReplyBy(context, std::move(then), &Client::submitImageAgentTaskFinished, [](int id, const QString& /*genId*/) {
            // The braces matter: id 57 becomes a list holding 57, whereas parentheses would build
            // a list of 57 zeros. The group code stays empty, as a single submission has no group.
            return ImageAgentSubmission{id == 0 ? std::vector<int>{} : std::vector{id}, {}};
        });
    // The reply is built beforehand and moved in, so it can be used for this one call only.
    return m_client.Ask(std::move(reply), [&](Client& client) {
        return client.submitImageAgentTask(prompt, width, height, count, inputImageIds, token, customId);
    });
}

bool ImageAgentDoor::SubmitGroup(const QString& groupType, const QStringList& prompts, int width, int height,
                                 const std::vector<int>& inputImageIds, const QString& token, const QString& customId,
                                 QObject* context, AnswerTo<ImageAgentSubmission> then) const
{
    // The ids are copied in the order in which they arrive, and the signal's last argument is
    // dropped because the record has no place for it. The record owns its copies, so it does not
    // depend on the signal's arguments living on.
    auto reply = ReplyBy(context, std::move(then), &Client::submitImageAgentTask2Finished,
                         [](const std::vector<int>& ids, const QString& groupCode, const QString& /*genId*/) {
                             return ImageAgentSubmission{ids, groupCode};
                         });
    return m_client.Ask(std::move(reply), [&](Client& client) {
        return client.submitImageAgentTask2(groupType, prompts, width, height, inputImageIds, token, customId);
    });
}

bool ImageAgentDoor::TaskInfo(int id, const QString& token, QObject* context, AnswerTo<PictureAgentTaskInfo> then) const
{
    return m_client.Ask(ReplyBy(context, std::move(then), &Client::getImageAgentTaskInfoFinished),
                        [&](Client& client) { return client.getImageAgentTaskInfo(id, token); });
}

// An empty request id selects the call that takes none, so page 2 with no id goes out as
// getImageAgentTaskList(2, ...). Both calls have to report through getImageAgentTaskListFinished,
// because the reply is tied to that signal whichever is chosen.
bool ImageAgentDoor::TaskPage(int pageNumber, int pageCount, const QString& token, const QString& requestId,
                              QObject* context, AnswerTo<std::vector<PictureAgentTaskList>> then) const
{
    return m_client.Ask(ReplyBy(context, std::move(then), &Client::getImageAgentTaskListFinished), [&](Client& client) {
        return requestId.isEmpty() ? client.getImageAgentTaskList(pageNumber, pageCount, token)
                                   : client.getImageAgentTaskPage(pageNumber, pageCount, token, requestId);
    });
}

// Chooses by request id as TaskPage does, with the group type passed first in either case.
bool ImageAgentDoor::GroupPage(const QString& groupType, int pageNumber, int pageCount, const QString& token,
                               const QString& requestId, QObject* context,
                               AnswerTo<std::vector<PictureAgentGroupList>> then) const
{
    return m_client.Ask(
        ReplyBy(context, std::move(then), &Client::getImageAgentTaskList2Finished), [&](Client& client) {
            return requestId.isEmpty()
                       ? client.getImageAgentTaskList2(groupType, pageNumber, pageCount, token)
                       : client.getImageAgentGroupPage(groupType, pageNumber, pageCount, token, requestId);
        });
}

// With no continuation to run, a true result says nothing about whether the records are gone; a
// caller who needs to know has to fetch the list again.
bool ImageAgentDoor::DeleteRecords(const std::vector<int>& ids, const QString& token) const
{
    return m_client.deleteImageAgentRecord(ids, token);
}

bool ImageAgentDoor::DeleteGroup(const QString& groupCode, const QString& token) const
{
    return m_client.deleteImageAgentGroup(groupCode, token);
}

} // namespace cloud
