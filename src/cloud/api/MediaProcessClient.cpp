/*
 * Runs the media-processing and digital-human calls on the borrowed blocking client and converts
 * their replies to records. Most methods pass the reply straight to a record's FromReply or
 * ListFromReply; the face swap and the two deletions let the client fill a ReplyEnvelope, because
 * they return the call's outcome beside the content. Nothing is cached between calls.
 */
#include "api/MediaProcessClient.h"

#include "api/U7VideoHttpCall.h"
#include "transport/ReplyEnvelope.h"

namespace cloud {

FaceSwapSubmission MediaProcessClient::SubmitFaceSwap(const QString& token, int videoId, int coverId, int faceId) const
{
    ReplyEnvelope ended;
    m_http.WaitForFaceTransplant("FaceTransplant", "Video", videoId, coverId, faceId, token, ended);
    const QJsonValue data = ended.Data();
    // Both fields are read whatever the outcome. A missing id, or one sent as text such as "42",
    // makes toInt() give 0, which names no job, so callers need to look at the id as well as the
    // outcome.
    return {CallOutcome::Of(ended), data[u"id"].toInt(), data[u"processCode"].toString()};
}

MediaProcessJobInfo MediaProcessClient::SubmitErase(const QString& token, const QString& input, const QString& cover,
                                                    qint64 startMs, qint64 endMs, const QList<int>& box,
                                                    const QList<int>& frameSize, int isSubtitles) const
{
    return MediaProcessJobInfo::FromReply(
        m_http.submitEraseTask(token, input, cover, startMs, endMs, box, frameSize, isSubtitles));
}

MediaProcessJobInfo MediaProcessClient::Info(int id, const QString& token) const
{
    return MediaProcessJobInfo::FromReply(m_http.getMediaProcessInfo(id, token));
}

MediaProcessList MediaProcessClient::List(const QString& token, const QString& processType, int page, int pageSize,
                                          int isSubtitles) const
{
    return MediaProcessList::FromReply(m_http.getUserMediaProcessList(token, processType, page, pageSize, isSubtitles));
}

DeletionOutcome MediaProcessClient::Delete(const QString& token, int id) const
{
    ReplyEnvelope ended;
    m_http.RequestDeleteMediaProcess(token, id, &ended);
    // One envelope supplies both halves, so the outcome and the deletion record cannot come from
    // different replies.
    return {CallOutcome::Of(ended), DeletionReply::FromObject(ended.root)};
}

GenerationHistory<DigitalHumanGenerateInfo> MediaProcessClient::DigitalHumans(const QString& token, int page,
                                                                              int pageSize) const
{
    return GenerationHistory<DigitalHumanGenerateInfo>::FromReply(m_http.getUserGenerateList(token, page, pageSize));
}

std::vector<DigitalHumanGenerateInfo> MediaProcessClient::DigitalHumanStates(const QString& token,
                                                                             const std::set<int>& ids) const
{
    return DigitalHumanGenerateInfo::ListFromReply(m_http.fetchDigitalManStatus(token, ids));
}

DigitalHumanPresetPage MediaProcessClient::Presenters(int page, int pageSize) const
{
    return DigitalHumanPresetPage::FromReply(m_http.getDigitalHumanPreset(page, pageSize));
}

// Works as Delete does, but names its target by the generate code, a string, where Delete takes a
// job's number.
DeletionOutcome MediaProcessClient::DeleteDigitalHuman(const QString& token, const QString& generateCode) const
{
    ReplyEnvelope ended;
    m_http.RequestDeleteDigitalHuman(token, generateCode, &ended);
    return {CallOutcome::Of(ended), DeletionReply::FromObject(ended.root)};
}

} // namespace cloud
