#pragma once

#include "api/AsyncAnswer.h"
#include "api/CloudRecords.h"

#include <QStringList>

namespace cloud {

/// Selling lines for a product: titles, each with its description.
struct ProductStyles {
    QStringList titles;
    QStringList descriptions;
};

/// Titles for a video, each with its introduction.
struct GeneratedTitles {
    QStringList titles;
    QStringList introductions;
};

/// The calls that write texts from pictures and prompts, each answered to its own caller: the continuation runs once
/// on the context's thread with the call's answer, refusal or failure, and not at all once the context is gone. Each
/// returns whether the call went out; when it did not, the continuation is not called. A value that borrows the
/// process-wide client.
class PictureTextDoor {
public:
    explicit PictureTextDoor(U7VideoHttpCallAsync& client) : m_client(client) {}

    bool PromptOf(const QString& imagePath, const QString& token, QObject* context, AnswerTo<QString> then) const;
    bool ProductFacts(const QStringList& imagePaths, const QString& token, QObject* context,
                      AnswerTo<ArticleImageInfo> then) const;
    bool ExtendedProductFacts(const QStringList& imagePaths, const QString& token, QObject* context,
                              AnswerTo<ArticleImageInfo2> then) const;
    bool Styles(const QStringList& imagePaths, const QString& token, QObject* context,
                AnswerTo<ProductStyles> then) const;
    bool Titles(const QString& prompt, QObject* context, AnswerTo<GeneratedTitles> then) const;

private:
    U7VideoHttpCallAsync& m_client;
};

} // namespace cloud
