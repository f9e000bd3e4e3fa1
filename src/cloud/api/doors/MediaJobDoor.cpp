/*
 * Starts and queries media-processing jobs through the shared client, one continuation per call.
 * Several client requests are general and take the kind of job as text, while the signals are
 * particular to a kind. Each method therefore has to keep the text it sends and the signal it
 * listens to in step.
 */
#include "api/doors/MediaJobDoor.h"

#include "api/U7VideoHttpCallAsync.h"

namespace cloud {

using Client = U7VideoHttpCallAsync;

// The converter packs the signal's two arguments into one record, since a continuation takes a
// single value.
bool MediaJobDoor::SubmitImageErase(int inputResourceId, int inputCoverResourceId, const QString& token,
                                    QObject* context, AnswerTo<SubmittedMediaJob> then) const
{
    auto reply =
        ReplyBy(context, std::move(then), &Client::submitImageEraseFinished, [](int id, const QString& processCode) {
            return SubmittedMediaJob{id, processCode};
        });
    return m_client.Ask(std::move(reply), [&](Client& client) {
        return client.submitImageErase(inputResourceId, inputCoverResourceId, token);
    });
}

// The request serves several kinds of job; the literal "ImageErase" must stay paired with the
// image-erase signal.
bool MediaJobDoor::ImageEraseInfo(int id, const QString& token, QObject* context,
                                  AnswerTo<ImageEraseProcessInfo> then) const
{
    return m_client.Ask(ReplyBy(context, std::move(then), &Client::getImageEraseInfoFinished),
                        [&](Client& client) { return client.getMediaProcessInfo(id, "ImageErase", token); });
}

bool MediaJobDoor::JobIds(const QString& token, const QString& processType, int pageNumber, int pageCount,
                          int isSubtitles, QObject* context, AnswerTo<QStringList> then) const
{
    // The comparison is exact and case-sensitive, and any text but "FaceTransplant" listens to the
    // video-erase signal. The request still carries the caller's own text, so supporting another
    // kind means adding its signal here. Both signals must have the same type for the choice to
    // compile.
    const auto signal =
        processType == u"FaceTransplant" ? &Client::getFaceTransplantListFinished : &Client::getVideoEraseListFinished;
    return m_client.Ask(ReplyBy(context, std::move(then), signal), [&](Client& client) {
        return client.getUserMediaProcessList(token, processType, pageNumber, pageCount, isSubtitles);
    });
}

// The two literals fix the kind of list. The request id is passed on even when empty, unlike in
// ImageAgentDoor, which switches to another call.
bool MediaJobDoor::FissionPage(int pageNumber, int pageCount, const QString& token, const QString& requestId,
                               QObject* context, AnswerTo<std::vector<VideoFissionTaskList>> then) const
{
    return m_client.Ask(
        ReplyBy(context, std::move(then), &Client::getFissionGenerateListFinished), [&](Client& client) {
            return client.getUserAiGenerateList("Video", "VideoFission", pageNumber, pageCount, token, requestId);
        });
}

bool MediaJobDoor::SubmitVoiceTemplateRecord(const QString& templateCode, int resourceId, const QString& token,
                                             const QString& templateName, QObject* context,
                                             AnswerTo<QString> then) const
{
    return m_client.Ask(ReplyBy(context, std::move(then), &Client::submitVoiceTemplateRecordFinished),
                        [&](Client& client) {
                            return client.submitVoiceTemplateRecord(templateCode, resourceId, token, templateName);
                        });
}

} // namespace cloud
