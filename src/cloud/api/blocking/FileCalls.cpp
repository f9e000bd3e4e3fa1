// Uploads, downloads and the stock libraries.
#include "api/U7VideoHttpCall.h"

#include "api/ApiCall.h"
#include "transport/FolderDownload.h"
#include "transport/ReplyEnvelope.h"
#include "transport/UploadTicket.h"

#include <QDebug>

using cloud::ApiCall;

QByteArray U7VideoHttpCall::GetUploadParam(const QString&, const QString& fileName, qint64 fileSize,
                                           const QString& fileMimeType, const QString& fileMd5)
{
    return Post(HttpCallEnum::Untagged, ApiCall::ForUploadParam(fileName, fileSize, fileMimeType, fileMd5));
}

bool U7VideoHttpCall::UploadFile(const QString& filePath, const QByteArray& uploadParams, const QString&,
                                 const QByteArray& data)
{
    const auto reply = cloud::ReplyEnvelope::Parse(uploadParams);
    const auto ticket = reply ? cloud::UploadTicket::From(*reply) : std::nullopt;
    if (!ticket) {
        qDebug() << "Error: Failed to request upload information.";
        return false;
    }
    ApiCall call = ApiCall::At(ticket->url);
    for (const auto& [name, value] : ticket->fields.asKeyValueRange())
        call.body.insert(name, value);
    return Upload(HttpCallEnum::RawContent, call, filePath, data);
}

QByteArray U7VideoHttpCall::checkResourceIdValid(int resourceId)
{
    return Post(HttpCallEnum::Untagged,
                ApiCall("/file/checkFromResourceIdDemo?resourceId=" + QString::number(resourceId)));
}

QByteArray U7VideoHttpCall::getThumbImage(const QString& url)
{
    return Get(HttpCallEnum::RawContent, ApiCall::At(url));
}

bool U7VideoHttpCall::downloadImage(const QUrl& url, const QString& downloadFolder, DownloadKind kind,
                                    std::function<void(const QString&)> failed)
{
    cloud::DownloadIntoFolder(
        *m_networkManager, url, downloadFolder, kind, [this](const QString& path) { Q_EMIT downloadFinished(path); },
        std::move(failed));
    return true;
}

QByteArray U7VideoHttpCall::GetMaterials(int materialClassifyId, int pageNumber, int pageCount)
{
    const QJsonObject body = cloud::PageRequest(pageNumber, pageCount, {{"materialClassifyId", materialClassifyId}});
    return Post(HttpCallEnum::Materials, ApiCall("/material/getMaterialList", body));
}

QByteArray U7VideoHttpCall::GetMaterialFromId(int materialId)
{
    return Post(HttpCallEnum::Materials, ApiCall("/material/getMaterialInfo", {{"materialId", materialId}}));
}

QByteArray U7VideoHttpCall::GetTemplates(int templateClassifyId, int, int)
{
    return Post(HttpCallEnum::Materials,
                ApiCall("/template/getTemplateList", {{"templateClassifyId", templateClassifyId}}));
}

void U7VideoHttpCall::searchMaterial(const QString& text, cloud::ReplyEnvelope* ended)
{
    const QString query = QString::fromLatin1(QUrl::toPercentEncoding(text));
    Get(HttpCallEnum::SearchMaterial, ApiCall("/search/searchMaterial?q=" + query + "&pageNumber=1&pageCount=24"),
        ended);
}
