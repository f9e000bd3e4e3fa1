/*
 * Forwards the cloud-space requests to the shared client, giving each caller its own answer. Each
 * method joins the context and continuation to the client signal that reports this kind of
 * request, then gives Ask a lambda that starts it. Signal and request must be changed together,
 * since several methods share a result type and a mismatch there would not show in the signature.
 * The lambdas capture the parameters by reference, so they are valid only until the method
 * returns, and `then` is moved away and must not be used again.
 */
#include "api/doors/CloudSpaceDoor.h"

#include "api/U7VideoHttpCallAsync.h"

namespace cloud {

using Client = U7VideoHttpCallAsync;

bool CloudSpaceDoor::BasicInfo(const QString& token, int spaceId, QObject* context,
                               AnswerTo<CloudSpaceBasicInfo> then) const
{
    return m_client.Ask(ReplyBy(context, std::move(then), &Client::getCloudSpaceBasicInfoFinished),
                        [&](Client& client) { return client.getCloudSpaceBasicInfo(token, spaceId); });
}

// Page, size and parent are neighbouring ints, so a swapped argument would still compile; the
// order is the client's own.
bool CloudSpaceDoor::FileList(const QString& token, int parentId, int page, int pageSize, bool flatten,
                              const QString& fileInnerType, QObject* context, AnswerTo<CloudFileListResult> then) const
{
    return m_client.Ask(ReplyBy(context, std::move(then), &Client::getCloudFileListFinished), [&](Client& client) {
        return client.getCloudFileList(token, parentId, page, pageSize, flatten, fileInnerType);
    });
}

// The result is an int here and in CreateFolder, so only the signal named tells the two kinds of
// answer apart.
bool CloudSpaceDoor::CreateFile(int resourceId, const QString& token, int parentId, int spaceId, QObject* context,
                                AnswerTo<int> then) const
{
    return m_client.Ask(ReplyBy(context, std::move(then), &Client::createCloudFileFinished),
                        [&](Client& client) { return client.createCloudFile(resourceId, token, parentId, spaceId); });
}

bool CloudSpaceDoor::CreateFolder(const QString& folderName, const QString& token, int parentId, QObject* context,
                                  AnswerTo<int> then) const
{
    return m_client.Ask(ReplyBy(context, std::move(then), &Client::createCloudFolderFinished),
                        [&](Client& client) { return client.createCloudFolder(folderName, token, parentId); });
}

// Two bools are in play: the returned one tells whether the request went out, the answered one
// what became of it.
bool CloudSpaceDoor::Delete(int id, const QString& token, QObject* context, AnswerTo<bool> then) const
{
    return m_client.Ask(ReplyBy(context, std::move(then), &Client::deleteCloudFileFinished),
                        [&](Client& client) { return client.deleteCloudFile(id, token); });
}

bool CloudSpaceDoor::Move(int id, int targetId, const QString& token, QObject* context, AnswerTo<bool> then) const
{
    return m_client.Ask(ReplyBy(context, std::move(then), &Client::moveCloudFileFinished),
                        [&](Client& client) { return client.moveCloudFile(id, targetId, token); });
}

// NoRecord means that the answer brings no value, only how the call ended.
bool CloudSpaceDoor::Rename(int id, const QString& fileName, const QString& token, QObject* context,
                            AnswerTo<NoRecord> then) const
{
    return m_client.Ask(ReplyBy(context, std::move(then), &Client::renameCloudFileFinished),
                        [&](Client& client) { return client.renameCloudFile(id, fileName, token); });
}

} // namespace cloud
