#include "api/FileClient.h"

#include "api/U7VideoHttpCall.h"
#include "transport/ReplyEnvelope.h"
#include "transport/U7HttpCallUtil.h"
#include "transport/UploadTicket.h"

namespace cloud {

QString FileClient::Md5Of(const QString& path)
{
    return U7HttpCallUtil::calculateMd5(path);
}

QString FileClient::MimeTypeOf(const QString& path)
{
    return U7HttpCallUtil::getFileMimeType(path);
}

std::optional<int> FileClient::Upload(const QString& path, const QString& name, qint64 size, const QString& mimeType,
                                      const QString& md5, const QByteArray& data) const
{
    const QByteArray reply = m_http.GetUploadParam(path, name, size, mimeType, md5);
    const auto permission = ReplyEnvelope::Parse(reply);
    if (!permission || permission->code != 0 || !m_http.UploadFile(path, reply, mimeType, data))
        return std::nullopt;
    const std::optional<UploadTicket> ticket = UploadTicket::From(*permission);
    return ticket ? ticket->resourceId : 0;
}

ResourceCheckInfo FileClient::CheckResource(int resourceId) const
{
    return ResourceCheckInfo::FromReply(m_http.checkResourceIdValid(resourceId));
}

QImage FileClient::Picture(const QString& url) const
{
    return QImage::fromData(m_http.getThumbImage(url));
}

MaterialSearchAnswer FileClient::SearchMaterials(const QString& text) const
{
    ReplyEnvelope ended;
    m_http.searchMaterial(text, &ended);
    return {CallOutcome::Of(ended), CloudMaterialInfo::ListFromData(ended.Data().toObject())};
}

} // namespace cloud
