#pragma once

#include "api/CallOutcome.h"
#include "api/CloudRecords.h"
#include "api/GenerationFamily.h"

#include <optional>
#include <vector>

class U7VideoHttpCall;

namespace cloud {

/// How a question about generations' states ended, and the generations that its answer told of, in the answer's order
/// (none when it was not accepted).
struct GenerationProgress {
    CallOutcome call;
    std::vector<AiGenerateInfo> generations;

    bool operator==(const GenerationProgress&) const = default;
};

/// The calls of the AI generations that answer with a record at once: the user's history of one kind, a deletion, and
/// the style-transfer server's state and result of a restyling job. Each waits for its reply on the calling thread, as
/// the blocking client does; a value that borrows the client, which outlives it.
class GenerationClient {
public:
    explicit GenerationClient(U7VideoHttpCall& http) : m_http(http) {}

    // The submits answer by the blocking client's signals, with `customId` as their id; what comes back at once is
    // only the outcome, by which a refused login, which no signal answers, is told.
    CallOutcome SubmitGeneration(const QString& token, int count, const QString& prompt, const QString& generateType,
                                 const QString& modelName, const QString& time, const QString& ratio,
                                 const QString& quality, const QString& style, const QString& startImage,
                                 const QString& endImage, const QString& customId, const QString& frameMode,
                                 const QList<int>& refImageIds) const;
    CallOutcome SubmitAgentImages(const QString& token, int count, const QString& prompt, const QString& ratio,
                                  const QString& quality, const QString& resolution,
                                  const QStringList& imageResourceIds, const QString& customId) const;
    CallOutcome SubmitAgentVideo(const QString& token, const QString& prompt, const QString& ratio,
                                 const QString& quality, const QString& modelName, const QString& refResourceType,
                                 const QStringList& imageResources, const QString& customId) const;
    CallOutcome SubmitMusic(const QString& token, int count, const QString& prompt, const QString& lyrics,
                            bool isCustom, bool isBgm, const QString& style, const QString& customId) const;

    /// One page of the user's generations of one media type ("Video", "Music", "TextToImage"), newest first.
    GenerationHistory<AiGenerateInfo> History(const QString& token, const QString& mediaType, int page,
                                              int pageSize) const;
    DeletionOutcome Delete(const QString& token, const QString& generateCode) const;
    /// How the generations with those codes stand. The answer comes to this caller alone; the blocking client's
    /// signal of the family tells of it too, for whoever listens to the client itself.
    GenerationProgress Progress(const QString& token, GenerationFamily family, const QStringList& codes) const;

    /// Nothing when no reply came, or it was no JSON object.
    std::optional<TransferTaskStatus> TransferStatus(const QString& taskId) const;
    TransferResultInfo TransferResult(const QString& taskId) const;

private:
    U7VideoHttpCall& m_http;
};

} // namespace cloud
