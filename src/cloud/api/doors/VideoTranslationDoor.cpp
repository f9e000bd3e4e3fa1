/*
 * Submits video translations, follows them and updates them through the shared client, with a
 * continuation for each call. A submission answers with the id that the later calls take. Progress
 * and source subtitles come from the same client request, told apart by its last argument, and
 * each has its own signal and record type.
 */
#include "api/doors/VideoTranslationDoor.h"

#include "api/U7VideoHttpCallAsync.h"

namespace cloud {

using Client = U7VideoHttpCallAsync;

bool VideoTranslationDoor::Submit(const QString& fromLang, const QString& toLang, qint64 inputAudioDurationMs,
                                  int inputAudioResourceId, const QString& token, QObject* context,
                                  AnswerTo<SubmittedMediaJob> then) const
{
    // Uses the same record as the other media jobs, so code that follows a job by id and process
    // code can treat them alike.
    auto reply = ReplyBy(context, std::move(then), &Client::submitVideoTranslateFinished,
                         [](int id, const QString& processCode) {
                             return SubmittedMediaJob{id, processCode};
                         });
    return m_client.Ask(std::move(reply), [&](Client& client) {
        return client.submitVideoTranslate(fromLang, toLang, inputAudioDurationMs, inputAudioResourceId, token);
    });
}

// The false at the end asks for progress and belongs with the progress signal; changing one
// without the other would leave the reply tied to the wrong signal. The answer is a list, as
// several jobs may be asked about at once.
bool VideoTranslationDoor::Progress(const std::vector<int>& ids, const QString& token, QObject* context,
                                    AnswerTo<std::vector<VideoTranslateProgressRes>> then) const
{
    return m_client.Ask(ReplyBy(context, std::move(then), &Client::getVideoTranslateProgressFinished),
                        [&](Client& client) { return client.getVideoTranslateProgress(ids, token, false); });
}

// Same request as Progress, but with true and the subtitle signal. It takes a list although the
// answer is a single record.
bool VideoTranslationDoor::SourceSubtitle(const std::vector<int>& ids, const QString& token, QObject* context,
                                          AnswerTo<VideoTranslateProgressRes> then) const
{
    return m_client.Ask(ReplyBy(context, std::move(then), &Client::getVideoSubtitleProgressFinished),
                        [&](Client& client) { return client.getVideoTranslateProgress(ids, token, true); });
}

// The array fixes the number of files at four when compiling, but not their order: all are plain
// ints, so a swapped pair goes unnoticed.
bool VideoTranslationDoor::Update(int mediaProcessId, bool needDigitalHuman, const std::array<int, 4>& fileIds,
                                  int voiceTemplateId, const QString& token, QObject* context,
                                  AnswerTo<NoRecord> then) const
{
    return m_client.Ask(ReplyBy(context, std::move(then), &Client::updateVideoTranslateFinished), [&](Client& client) {
        return client.updateVideoTranslate(mediaProcessId, needDigitalHuman, fileIds, voiceTemplateId, token);
    });
}

bool VideoTranslationDoor::JobIds(int pageNumber, int pageCount, const QString& token, QObject* context,
                                  AnswerTo<QStringList> then) const
{
    return m_client.Ask(ReplyBy(context, std::move(then), &Client::getVideoTranslateListFinished),
                        [&](Client& client) { return client.getVideoTranslateList(pageNumber, pageCount, token); });
}

} // namespace cloud
