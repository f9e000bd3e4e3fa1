/*
 * Asks the service for texts about pictures or from a prompt, each answer going to the caller who
 * asked. Where the signal brings one value it is passed on as it is; where it brings two lists, a
 * converter joins them into one record. The two lists belong together by position, and their
 * lengths are not compared here.
 */
#include "api/doors/PictureTextDoor.h"

#include "api/U7VideoHttpCallAsync.h"

namespace cloud {

using Client = U7VideoHttpCallAsync;

bool PictureTextDoor::PromptOf(const QString& imagePath, const QString& token, QObject* context,
                               AnswerTo<QString> then) const
{
    return m_client.Ask(ReplyBy(context, std::move(then), &Client::imageToPromptFinished),
                        [&](Client& client) { return client.imageToPrompt(imagePath, token); });
}

bool PictureTextDoor::ProductFacts(const QStringList& imagePaths, const QString& token, QObject* context,
                                   AnswerTo<ArticleImageInfo> then) const
{
    return m_client.Ask(ReplyBy(context, std::move(then), &Client::abstractImageInfoFinished),
                        [&](Client& client) { return client.abstractImageInfo(imagePaths, token); });
}

// Differs from ProductFacts in request, signal and record type, so the three have to be changed as
// a set.
bool PictureTextDoor::ExtendedProductFacts(const QStringList& imagePaths, const QString& token, QObject* context,
                                           AnswerTo<ArticleImageInfo2> then) const
{
    return m_client.Ask(ReplyBy(context, std::move(then), &Client::abstractImageInfo2Finished),
                        [&](Client& client) { return client.abstractImageInfo2(imagePaths, token); });
}

bool PictureTextDoor::Styles(const QStringList& imagePaths, const QString& token, QObject* context,
                             AnswerTo<ProductStyles> then) const
{
    // Entry 0 of the titles goes with entry 0 of the descriptions, so neither list may be sorted
    // or filtered alone. A reader should stay within the shorter of the two.
    auto reply = ReplyBy(context, std::move(then), &Client::abstractProductStyleFinished,
                         [](const QStringList& titles, const QStringList& descriptions) {
                             return ProductStyles{titles, descriptions};
                         });
    return m_client.Ask(std::move(reply),
                        [&](Client& client) { return client.abstractProductStyle(imagePaths, token); });
}

// The only call here that takes no token and no picture; the prompt is all that is sent. Its lists
// pair up by position as in Styles.
bool PictureTextDoor::Titles(const QString& prompt, QObject* context, AnswerTo<GeneratedTitles> then) const
{
    auto reply = ReplyBy(context, std::move(then), &Client::submitTitleGenerateFinished,
                         [](const QStringList& titles, const QStringList& introductions) {
                             return GeneratedTitles{titles, introductions};
                         });
    return m_client.Ask(std::move(reply), [&](Client& client) { return client.submitTitleGenerate(prompt); });
}

} // namespace cloud
