#pragma once

#include "ai/fission/FissionRecords.h"

#include <QString>

#include <optional>
#include <vector>

/// The language model of the fission wizard: a chat-completions service of the deployment (`U7_CHAT_BASE`, model
/// `U7_CHAT_MODEL`) that answers in JSON of a given schema. Each call sends one user message, blocks its thread until
/// the whole reply has come and turns the answer into records. They wait on a worker, never on the GUI thread, which
/// the blocking road refuses: the pages run them through their CloudWaits and show they are busy meanwhile. A failure
/// gives an empty result and, when `error` is given, a text for the user; on success `error` is left as it was.
namespace VideoFussionAIInterface {

struct DoubaoMultimodalConfig {
    QString baseUrl; ///< Ends in "/aiPrompt/appChatStream/".
    QString model;
};

/// What the deployment names; empty texts when it names no chat service or no model.
DoubaoMultimodalConfig defaultDoubaoMultimodalConfig();
/// The configuration every call uses, read afresh for each.
DoubaoMultimodalConfig getDoubaoConfig();

/// The request address: the base resolved against "chat/completions"; empty unless the base is a URL with a scheme.
QString BuildChatCompletionsUrl(const QString& baseUrl);

/// The reference video as the analysis describes it.
struct VideoMediaDesc {
    QString name;           ///< The file name without its last suffix.
    double durationSec = 0; ///< Seconds of the chosen span.
    int width = 0;
    int height = 0;
    double frameRate = 0;
    /// Where the span begins in the file. Change points and keyframes carry file times; the model is told times
    /// from the span's start.
    double startSec = 0;
};

/// One entry a scene and a description of the whole video. Empty (no storyboards) on failure.
VideoAnalysisResult analyzeWithMultimodal(const VideoMediaDesc& media, const std::vector<SceneKeyframeInfo>& keyframes,
                                          const std::vector<SceneChangePoint>& scenePoints, const QString& token,
                                          const QString& subtitleText, QString* error = nullptr);

/// The scene scripts of the chosen scheme as the user adjusted it, in the model's order.
std::vector<FissionRewriteDocument> generateFissionDocuments(const VideoFissionGenerationData& data,
                                                             const QString& token, QString* error = nullptr);

/// Three schemes (as many as the model gives) that each change a few aspects of the reference.
std::vector<FissionDocument> rewriteFissionDocuments(const FissionGoodsInfo& goods, const VideoAnalysisResult& analysis,
                                                     const QString& token, QString* error = nullptr);

/// The reference copied for the user's product. Without scene scripts on failure.
FissionDuplicateDocument duplicateFissionDocument(const FissionGoodsInfo& goods, const VideoAnalysisResult& analysis,
                                                  const QString& token, QString* error = nullptr);

/// The readers of the model's answers, given the content text that follows the call's schema.
std::optional<VideoAnalysisResult> ParseVideoAnalysisReply(const QString& content);
std::vector<FissionRewriteDocument> ParseStoryboardItemsReply(const QString& content);
std::vector<FissionDocument> ParseRewriteSchemesReply(const QString& content);
FissionDuplicateDocument ParseDuplicateReply(const QString& content, const QString& goodsName);

} // namespace VideoFussionAIInterface
