#pragma once

#include "api/CallOutcome.h"
#include "api/CloudRecords.h"

#include <QList>
#include <QStringList>

#include <vector>

class U7VideoHttpCall;

namespace cloud {

/// The voice-overs that a request for speech started: each generation's id beside the text it speaks.
struct SpeechOrder {
    CallOutcome call;
    QList<int> ids;
    QStringList contents;

    bool operator==(const SpeechOrder&) const = default;
};

/// The states of some voice-over generations.
struct SpeechStates {
    CallOutcome call;
    std::vector<VoiceGenerateInfo> generations; ///< In the reply's order; none unless the service agreed.

    bool operator==(const SpeechStates&) const = default;
};

/// The calls of the voice-overs that answer with a record at once. Each waits for its reply on the calling thread, as
/// the blocking client does; a value that borrows the client, which outlives it.
class VoiceClient {
public:
    explicit VoiceClient(U7VideoHttpCall& http) : m_http(http) {}

    /// Has each text spoken with the voice.
    SpeechOrder Speak(const QString& token, const QStringList& contents, int voiceTemplateId,
                      const QString& prompt) const;
    SpeechStates States(const QString& token, const QList<int>& ids) const;
    /// One page of the user's voice-overs.
    GenerationHistory<VoiceGenerateInfo> History(const QString& token, int page, int pageSize) const;
    DeletionOutcome Delete(const QString& token, int id) const;

private:
    U7VideoHttpCall& m_http;
};

} // namespace cloud
