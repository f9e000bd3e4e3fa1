#pragma once

#include "api/AsyncAnswer.h"
#include "api/CloudRecords.h"

#include <vector>

namespace cloud {

/// The catalogues of the service (fonts, material categories, examples) and the sign-up by e-mail, each answered to
/// its own caller: the continuation runs once on the context's thread with the call's answer, refusal or failure, and
/// not at all once the context is gone. Each returns whether the call went out; when it did not, the continuation is
/// not called. A value that borrows the process-wide client.
class CatalogueDoor {
public:
    explicit CatalogueDoor(U7VideoHttpCallAsync& client) : m_client(client) {}

    bool Fonts(QObject* context, AnswerTo<std::vector<CloudFontInfo>> then) const;
    /// "Video", "Audio" or "Voice", "Sticker" and "Default"; the record is empty for any other kind.
    bool MaterialCategories(const QString& kind, QObject* context,
                            AnswerTo<std::vector<MaterialClassifyInfo>> then) const;
    /// The record is empty for an example type other than "TextToVideo".
    bool Examples(const QString& exampleType, int pageNumber, int pageCount, const QString& token, QObject* context,
                  AnswerTo<std::vector<I2VExampleInfo>> then) const;
    /// Answers with the seconds for which the code holds.
    bool SendEmailCode(const QString& email, const QString& username, QObject* context, AnswerTo<int> then) const;
    /// Answers with the new user's id.
    bool RegisterWithEmail(const QString& email, const QString& emailCode, const QString& password,
                           const QString& username, QObject* context, AnswerTo<QString> then) const;

private:
    U7VideoHttpCallAsync& m_client;
};

} // namespace cloud
