#include "api/doors/CatalogueDoor.h"

#include "api/U7VideoHttpCallAsync.h"

namespace cloud {

using Client = U7VideoHttpCallAsync;

bool CatalogueDoor::Fonts(QObject* context, AnswerTo<std::vector<CloudFontInfo>> then) const
{
    return m_client.Ask(ReplyBy(context, std::move(then), &Client::getCloudFontListFinished),
                        [](Client& client) { return client.getCloudFontList(); });
}

bool CatalogueDoor::MaterialCategories(const QString& kind, QObject* context,
                                       AnswerTo<std::vector<MaterialClassifyInfo>> then) const
{
    return m_client.Ask(ReplyBy(context, std::move(then), &Client::getMaterialsTypeFinished),
                        [&](Client& client) { return client.getMaterialsType(kind); });
}

bool CatalogueDoor::Examples(const QString& exampleType, int pageNumber, int pageCount, const QString& token,
                             QObject* context, AnswerTo<std::vector<I2VExampleInfo>> then) const
{
    return m_client.Ask(ReplyBy(context, std::move(then), &Client::getI2VExampleFinished), [&](Client& client) {
        return client.getAIExampleList(exampleType, pageNumber, pageCount, token);
    });
}

bool CatalogueDoor::SendEmailCode(const QString& email, const QString& username, QObject* context,
                                  AnswerTo<int> then) const
{
    return m_client.Ask(ReplyBy(context, std::move(then), &Client::sendEmailCodeFinished),
                        [&](Client& client) { return client.sendEmailCode(email, username); });
}

bool CatalogueDoor::RegisterWithEmail(const QString& email, const QString& emailCode, const QString& password,
                                      const QString& username, QObject* context, AnswerTo<QString> then) const
{
    return m_client.Ask(ReplyBy(context, std::move(then), &Client::registerWithEmailFinished),
                        [&](Client& client) { return client.registerWithEmail(email, emailCode, password, username); });
}

} // namespace cloud
