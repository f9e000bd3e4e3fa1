#pragma once

#include "api/AsyncAnswer.h"
#include "api/CloudRecords.h"

namespace cloud {

/// The calls of the user's cloud space, each answered to its own caller: the continuation runs once on the context's
/// thread with the call's answer, refusal or failure, and not at all once the context is gone. Each returns whether
/// the call went out; when it did not, the continuation is not called. A negative space id is the default space, a
/// negative parent id the root folder. A value that borrows the process-wide client.
class CloudSpaceDoor {
public:
    explicit CloudSpaceDoor(U7VideoHttpCallAsync& client) : m_client(client) {}

    bool BasicInfo(const QString& token, int spaceId, QObject* context, AnswerTo<CloudSpaceBasicInfo> then) const;
    bool FileList(const QString& token, int parentId, int page, int pageSize, bool flatten,
                  const QString& fileInnerType, QObject* context, AnswerTo<CloudFileListResult> then) const;
    /// Answers with the new entry's id.
    bool CreateFile(int resourceId, const QString& token, int parentId, int spaceId, QObject* context,
                    AnswerTo<int> then) const;
    bool CreateFolder(const QString& folderName, const QString& token, int parentId, QObject* context,
                      AnswerTo<int> then) const;
    /// Answers whether the service did it.
    bool Delete(int id, const QString& token, QObject* context, AnswerTo<bool> then) const;
    bool Move(int id, int targetId, const QString& token, QObject* context, AnswerTo<bool> then) const;
    bool Rename(int id, const QString& fileName, const QString& token, QObject* context, AnswerTo<NoRecord> then) const;

private:
    U7VideoHttpCallAsync& m_client;
};

} // namespace cloud
