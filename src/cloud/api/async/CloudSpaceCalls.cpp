// The user's files and folders in the cloud.
#include "api/U7VideoHttpCallAsync.h"

#include "api/ApiCall.h"
#include "api/HttpCallAsyncEnum.h"

using cloud::ApiCall;
using Kind = HttpCallAsyncEnum;

namespace {

/// To the service, null is the root folder or the default space.
QJsonValue IdOrNull(int id)
{
    return id < 0 ? QJsonValue() : QJsonValue(id);
}

} // namespace

bool U7VideoHttpCallAsync::getCloudSpaceBasicInfo(const QString& token, int spaceId)
{
    return Post(Kind::CloudSpaceInfo,
                ApiCall("/cloudSpace/getSpaceBasicInfo", {{"spaceId", IdOrNull(spaceId)}}).TokenIfAny(token));
}

bool U7VideoHttpCallAsync::getCloudFileList(const QString& token, int parentId, int page, int pageSize, bool flatten,
                                            const QString& fileInnerType)
{
    const QJsonObject body{
        {"parentId", IdOrNull(parentId)},
        {"page", page},
        {"pageSize", pageSize},
        {"flatten", flatten},
        {"fileInnerType", fileInnerType.isEmpty() ? QJsonValue() : QJsonValue(fileInnerType)},
    };
    return Post(Kind::CloudFileList, ApiCall("/cloudFile/getFileList", body).TokenIfAny(token));
}

bool U7VideoHttpCallAsync::createCloudFile(int resourceId, const QString& token, int parentId, int spaceId)
{
    const QJsonObject body{
        {"resourceId", resourceId}, {"parentId", IdOrNull(parentId)}, {"spaceId", IdOrNull(spaceId)}};
    return Post(Kind::CreateCloudFile, ApiCall("/cloudFile/createFile", body).TokenIfAny(token));
}

bool U7VideoHttpCallAsync::createCloudFolder(const QString& folderName, const QString& token, int parentId)
{
    const QJsonObject body{{"folderName", folderName}, {"parentId", IdOrNull(parentId)}};
    return Post(Kind::CreateCloudFolder, ApiCall("/cloudFile/createFolder", body).TokenIfAny(token));
}

bool U7VideoHttpCallAsync::deleteCloudFile(int id, const QString& token)
{
    return Post(Kind::DeleteCloudFile, ApiCall("/cloudFile/deleteFile", {{"id", id}}).TokenIfAny(token));
}

bool U7VideoHttpCallAsync::moveCloudFile(int id, int targetId, const QString& token)
{
    return Post(Kind::MoveCloudFile,
                ApiCall("/cloudFile/moveFile", {{"id", id}, {"targetId", targetId}}).TokenIfAny(token));
}

bool U7VideoHttpCallAsync::renameCloudFile(int id, const QString& fileName, const QString& token)
{
    return Post(Kind::RenameCloudFile,
                ApiCall("/cloudFile/renameFile", {{"id", id}, {"fileName", fileName}}).TokenIfAny(token));
}
