/*
 * Carries voice requests to the cloud and brings the answers back as typed values. The voice list
 * and a new clone template are queued on `m_waits`; the list returns through the HTTP client's
 * signal, connected in the constructor, and goes out again once `VoiceOf` has parsed its entries.
 * Speech requests and their status go straight to the voice client and answer by return value.
 * `ProblemOf` decides success for both of these.
 */
#include "shell/U7VoiceActing.h"

#include "api/CloudRecords.h"
#include "api/U7VideoHttpCall.h"
#include "api/VoiceClient.h"
#include "shell/U7VideoApp.h"

#include <QDebug>
#include <QPointer>
#include <QUrl>

namespace {

/// What went wrong with a call, or nothing when the service took the request. A call without a reply carries the
/// client's words for what happened to it.
QString ProblemOf(const cloud::CallOutcome& reply)
{
    // The code alone decides: with 0 any message is dropped.
    if (reply.code == 0)
        return {};
    return reply.msg.isEmpty() ? U7VoiceActing::tr("服务拒绝了请求（%1）").arg(reply.code) : reply.msg;
}

QString Unescaped(const QString& field)
{
    // Runs on one field after the split, so an escaped comma cannot divide it: "a%2Cb" stays one
    // field and becomes "a,b".
    return QUrl::fromPercentEncoding(field.toUtf8());
}

} // namespace

U7VoiceActing* U7VoiceActing::GetU7VoiceActing()
{
    if (s_instance)
        return s_instance;
    const std::lock_guard lock(s_mutex);
    if (!s_instance)
        s_instance = new U7VoiceActing();
    return s_instance;
}

void U7VoiceActing::ReleaseInstance()
{
    const std::lock_guard lock(s_mutex);
    // Deleting null does nothing, so a release without an instance has no effect.
    delete std::exchange(s_instance, nullptr);
}

U7VoiceActing::U7VoiceActing()
{
    // A queued connection can only carry the vector once its type is registered.
    qRegisterMetaType<std::vector<U7VoiceTemplate>>();
    connect(U7VideoApp::GetU7VideoApp()->GetHttpCall(), &U7VideoHttpCall::submitGetVoiceListFinished, this,
            &U7VoiceActing::GetVoiceListFinished);
}

void U7VoiceActing::GetVoiceList(bool withToken, QObject* context, std::function<void()> answered)
{
    U7VideoApp* app = U7VideoApp::GetU7VideoApp();
    // The list comes through the client's signal, queued to this thread before the continuation.
    m_waits.Run(
        [http = app->GetHttpCall(), token = withToken ? app->GetUserToken() : QString()] {
            // The token was read on the calling thread when the closure was made; an empty one
            // asks without a session.
            http->GetVoiceList(token);
            return true;
        },
        [context = QPointer(context), answered = std::move(answered)](bool) {
            // A null `context` reads like a deleted one, so a continuation runs only if its caller
            // also passed a living object.
            if (answered && context)
                answered();
        });
}

void U7VoiceActing::CreateVoiceTemplate(const QString& token)
{
    m_waits.Run([http = U7VideoApp::GetU7VideoApp()->GetHttpCall(), token] { http->createVoiceTemplate(token); });
}

QString U7VoiceActing::RequestMediaFromText(const QString& token, const QList<QString>& contents, int voiceTemplateId,
                                            const QString& prompt, int* code)
{
    const cloud::SpeechOrder order =
        U7VideoApp::GetU7VideoApp()->Voices().Speak(token, contents, voiceTemplateId, prompt);
    // Written before the outcome is judged, so the caller gets it on success and failure alike.
    if (code)
        *code = order.call.code;
    if (QString problem = ProblemOf(order.call); !problem.isEmpty())
        return problem;
    const QList<int>& ids = order.ids;
    const QList<QString>& texts = order.contents;
    // An accepted request that yields no ids is still a success, but announces nothing.
    if (!ids.isEmpty()) {
        qDebug() << "IDs:" << ids << "Contents:" << texts;
        // The texts go out before the start, so a directly connected listener can already look up
        // each id when generation is announced.
        Q_EMIT voiceIdMappingReady(ids, texts);
        Q_EMIT startGenerateVoiceAssets(ids);
    }
    return {};
}

bool U7VoiceActing::RequestVoiceFromText(const QString& token, const QString& text, int voiceTemplateId,
                                         const QString& prompt)
{
    return RequestMediaFromText(token, {text}, voiceTemplateId, prompt).isEmpty();
}

bool U7VoiceActing::GetVoiceGenStatus(const QList<int>& ids, QList<U7VoiceGeneration>& generations)
{
    U7VideoApp* app = U7VideoApp::GetU7VideoApp();
    const cloud::SpeechStates states = app->Voices().States(app->GetUserToken(), ids);
    if (const QString problem = ProblemOf(states.call); !problem.isEmpty()) {
        qDebug() << "Voice generate status failed:" << problem;
        return false;
    }
    const std::vector<VoiceGenerateInfo>& list = states.generations;
    // An empty list is still an answer: the call returns true and appends nothing.
    if (list.empty())
        qDebug() << "The service listed no voice generation.";
    for (const VoiceGenerateInfo& each : list) {
        const QString& status = each.generateStatus;
        // Any word other than these two, even an empty one, counts as still generating.
        const U7VoiceGeneration::State state = status == u"Complete" ? U7VoiceGeneration::Finished
                                               // The service has given the generation up; it will not finish.
                                               : status.compare(u"Error", Qt::CaseInsensitive) == 0
                                                   ? U7VoiceGeneration::Failed
                                                   : U7VoiceGeneration::Generating;
        generations.append({.id = each.id, .previewUrl = each.resultUrl, .state = state, .prompt = each.userPrompt});
    }
    return true;
}

U7VoiceTemplate U7VoiceActing::VoiceOf(int id, const QString& joined)
{
    // The demo address is the rest of the entry, commas and all.
    const QStringList fields = joined.split(u',');
    // An entry too short to hold an address keeps only its id; the defaults then show it as not
    // ready.
    if (fields.size() < 5)
        return {.id = id};
    const QString status = Unescaped(fields[2]);
    // "Soft%2C low,User,Ready,en,demo,1" splits into six fields and gives the name "Soft, low", a
    // user voice, state 0 and the address "demo,1". The address is not unescaped, since its
    // percent signs belong to it.
    return {.id = id,
            .name = Unescaped(fields[0]),
            .language = Unescaped(fields[3]),
            .previewUrl = fields.mid(4).join(u','),
            .userVoice = Unescaped(fields[1]) != u"System",
            .readyState = status == u"Ready"             ? 0
                          : status == u"WaitUploadVoice" ? 1
                                                         : 2};
}

void U7VoiceActing::GetVoiceListFinished(int code, const std::vector<std::pair<int, QString>>& entries)
{
    std::vector<U7VoiceTemplate> voices;
    voices.reserve(entries.size());
    for (const auto& [id, joined] : entries)
        voices.push_back(VoiceOf(id, joined));
    // The code is passed on unchanged with whatever entries came, so listeners must check it
    // themselves.
    Q_EMIT submitGetVoiceListFinished(code, voices);
}
