// The blocking client's life, its ways of sending and its reply dispatcher. The calls themselves are in blocking/.
#include "api/U7VideoHttpCall.h"

#include "CheckerOrder.h"

#include "api/ApiCall.h"
#include "api/CallOutcome.h"
#include "api/JsonLists.h"
#include "transport/HttpKit.h"
#include "transport/HttpSync.h"
#include "transport/ReplyEnvelope.h"

#include <QDebug>
#include <QThread>

using cloud::ApiCall;
using cloud::ReplyEnvelope;

namespace {

/// Travels with a request to the dispatcher. An upload carries the bare number of its tag instead.
struct CallContext {
    // Stays Untagged unless ContextFor or ContextOf sets it, and EmitAnswer has no signal for that
    // tag.
    HttpCallEnum tag = HttpCallEnum::Untagged;
    QString customId;
};

/// The video analysis service's code for success.
constexpr int kAnalysisAccepted = 200;

// Takes the custom id from the request's headers, so that it is at hand even when the call fails
// and no reply can repeat it.
QVariant ContextFor(HttpCallEnum tag, const ApiCall& call)
{
    return QVariant::fromValue(CallContext{tag, call.headers.value(cloud::kCustomIdKey)});
}

// Tells the two forms apart by the variant's exact type. Anything that is neither a CallContext
// nor convertible to a number becomes the tag whose value is 0.
CallContext ContextOf(const QVariant& userParam)
{
    if (userParam.metaType() == QMetaType::fromType<CallContext>())
        return userParam.value<CallContext>();
    return {static_cast<HttpCallEnum>(userParam.toInt()), {}};
}

/// Callers take a missing "code" for success, so they must never be handed a proxy's error page.
bool IsUsable(HttpCallEnum tag, const QByteArray& body)
{
    return tag == HttpCallEnum::RawContent || ReplyEnvelope::Parse(body);
}

// An empty array is the one sign of failure that Get and Post return. An envelope with an error
// code passes through unchanged, so callers still have to read its "code".
QByteArray UsableBody(HttpCallEnum tag, const QByteArray& body)
{
    return IsUsable(tag, body) ? body : QByteArray();
}

/// The envelope of a reply, or for a call that got none, a failure code with the words for the user: listeners show
/// the message of a failed call as its reason, so it says whether the service answered. A raw call's body that is no
/// envelope is its answer.
ReplyEnvelope EnvelopeOf(HttpCallEnum tag, HttpSync::HttpResult result, const QByteArray& content)
{
    // Tested before the general failure, since a time-out is not a Success either and would
    // otherwise lose its own code and words.
    if (result == HttpSync::Timeout)
        return {cloud::kTimeoutCode, cloud::TimeoutText(), {}};
    // Without success the content is the transport's text about the failure, not a body, so it
    // becomes the message unparsed.
    if (result != HttpSync::Success)
        return {cloud::kFailCode, QString::fromUtf8(content), {}};
    if (const auto parsed = ReplyEnvelope::Parse(content))
        return *parsed;
    if (tag == HttpCallEnum::RawContent)
        return {};
    // Such as a proxy's error page: the service answered, but nothing in it is for the user.
    return {cloud::kFailCode, cloud::ServiceErrorText(), {}};
}

// Lets a blocking caller learn how its call ended, even where the returned body is empty. The
// lambda keeps the bare pointer, so the envelope must live until the answer has run. Null gives an
// empty Answer.
HttpSync::Answer EndingInto(HttpCallEnum tag, ReplyEnvelope* ended)
{
    if (!ended)
        return {};
    return [tag, ended](HttpSync::HttpResult result, const QByteArray& content) {
        *ended = EnvelopeOf(tag, result, content);
    };
}

// The analysis calls have two codes that are no error, 0 and 200. So 200 passes for CormyUpload
// but is an error for UserRegister.
bool IsError(HttpCallEnum tag, int code)
{
    const bool analysis = tag == HttpCallEnum::CormyUpload || tag == HttpCallEnum::CormyTask;
    return code != 0 && !(analysis && code == kAnalysisAccepted);
}

// An absent key, or an absent "profile", reads as an empty string, so the reply of a failed call
// gives a UserInfo with empty fields.
U7VideoHttpCall::UserInfo ReadUser(const QJsonValue& data)
{
    return {
        .uuid = data[u"uuid"].toString(),
        .username = data[u"username"].toString(),
        .roleName = data[u"roleName"].toString(),
        .profileName = data[u"profile"][u"name"].toString(),
        .avatar = data[u"profile"][u"avatar"].toString(),
        .createAt = data[u"createAt"].toString(),
    };
}

std::vector<std::pair<int, QString>> ReadVoices(const QJsonValue& data)
{
    const auto readVoice = [](const QJsonValue& voice) {
        // The percent sign has to be escaped before the comma: "A,5%" becomes "A,5%25" and then
        // "A%2C5%25". The other way round, the new "%2C" would itself turn into "%252C".
        QStringList fields;
        // Readers split the entry at its first four commas, so those fields escape theirs; the address is the rest.
        for (const QStringView key : {u"templateName", u"templateRole", u"readyStatus", u"language"})
            fields.append(
                voice[key].toString().replace(u'%', QStringLiteral("%25")).replace(u',', QStringLiteral("%2C")));
        fields.append(cloud::PreviewUrl(voice[u"demoVoiceResource"]));
        return std::pair(voice[u"id"].toInt(), fields.join(u','));
    };
    return cloud::ReadEach<std::vector<std::pair<int, QString>>>(cloud::ObjectsOf(data[u"voiceTemplateList"]),
                                                                 readVoice);
}

} // namespace

// The helper stays on the constructing thread until Initialize moves it.
U7VideoHttpCall::U7VideoHttpCall()
    : m_helper(std::make_unique<HttpSync>()), m_networkManager(cloud::NewDirectManager(this))
{
}

// The thread must be joined before the members go: Qt aborts the program when a running QThread is
// destroyed, and the helper may still be at work on it.
U7VideoHttpCall::~U7VideoHttpCall()
{
    Uninitialize();
    if (m_helperThread) {
        m_helperThread->wait();
        platform::TakeOver(m_helperThread.get());
    }
}

void U7VideoHttpCall::SetAppInfo(const QString& version, const QString& channel)
{
    m_helper->SetAppInfo({version, channel});
}

void U7VideoHttpCall::Initialize()
{
    // Uninitialize stops the thread but keeps the object, so a client is initialised once and a
    // later call does nothing.
    if (m_helperThread)
        return;
    m_helper->Initialize();
    m_helperThread = std::make_unique<QThread>();
    m_helperThread->setObjectName("U7HttpHelper");
    // An object can only be pushed away from the thread it lives on, so Initialize has to be
    // called on the thread that made the client.
    m_helper->moveToThread(m_helperThread.get());
    // Replies must be aborted on the thread they live on, which is where `finished` is emitted.
    // What the thread did last is then seen by the destructor, which joins it.
    connect(
        m_helperThread.get(), &QThread::finished, m_helper.get(),
        [helper = m_helper.get(), thread = m_helperThread.get()] {
            helper->Uninitialize();
            platform::HandOver(thread);
        },
        Qt::DirectConnection);
    // With the client as context, the lambda runs on the client's thread, whichever thread the
    // helper emits from. Without this connection no reply reaches the dispatcher, which is why an
    // uninitialised client emits no answers.
    connect(m_helper.get(), &HttpSync::httpRespond, this,
            [this](HttpSync::HttpResult result, int, const QByteArray& content, const QVariant& userParam) {
                const CallContext call = ContextOf(userParam);
                HttpCallbackDispatch(call.tag, EnvelopeOf(call.tag, result, content), call.customId);
            });
    m_helperThread->start();
}

// Only asks the event loop to end; the replies are aborted afterwards by the handler of
// `finished`, on the helper's thread. The destructor calls this again, which does no harm.
void U7VideoHttpCall::Uninitialize()
{
    if (m_helperThread)
        m_helperThread->quit();
}

// The tag serves three ends: it decides whether a body that is no envelope may be returned,
// travels with the request to the dispatcher, and shapes what `ended` gets. A reply with an error
// code is returned as well as described in `ended`.
QByteArray U7VideoHttpCall::Get(HttpCallEnum tag, const ApiCall& call, ReplyEnvelope* ended)
{
    return UsableBody(tag, m_helper->Get_v2(call.url, call.headers, ContextFor(tag, call), call.timeoutSeconds,
                                            EndingInto(tag, ended)));
}

QByteArray U7VideoHttpCall::Post(HttpCallEnum tag, const ApiCall& call, ReplyEnvelope* ended)
{
    return UsableBody(tag, m_helper->Post_v2(call.url, call.body, call.headers, ContextFor(tag, call),
                                             call.timeoutSeconds, EndingInto(tag, ended)));
}

// Does not pass on the call's timeoutSeconds, and reports nothing to the caller: the outcome comes
// through the dispatcher alone.
void U7VideoHttpCall::PostQueued(HttpCallEnum tag, const ApiCall& call)
{
    m_helper->Post(call.url, call.body, call.headers, ContextFor(tag, call));
}

bool U7VideoHttpCall::Upload(HttpCallEnum tag, const ApiCall& call, const QString& filePath, const QByteArray& data)
{
    QVariantMap fields = call.body.toVariantMap();
    // The tag travels as a form field, which ContextOf later reads as a bare number. Being
    // inserted last, it replaces a field of the same name in the call's body.
    fields.insert(HttpSync::kUploadTagField, static_cast<int>(tag));
    QByteArray body;
    // True means that the upload went through and its reply was usable, not that the service
    // reported success: an envelope with an error code still gives true.
    return m_helper->UploadFile(call.url, call.headers, filePath, fields, data, &body) && IsUsable(tag, body);
}

void U7VideoHttpCall::HttpCallbackDispatch(HttpCallEnum tag, const ReplyEnvelope& reply, const QString& customId)
{
    // Code 0 emits only the call's own signal, another error emits httpError and then that signal,
    // and an expired login stops after httpError.
    if (IsError(tag, reply.code))
        Q_EMIT httpError(reply.code, reply.msg);
    if (!cloud::IsLoginExpired(reply.code))
        EmitAnswer(tag, reply, cloud::AnsweredCustomId(reply, customId));
}

// Runs for failed calls too, whose envelope may hold no data: absent fields then read as empty
// strings, 0 or false, and the signals go out with those.
void U7VideoHttpCall::EmitAnswer(HttpCallEnum tag, const ReplyEnvelope& reply, const QString& genId)
{
    const auto& [code, msg, root] = reply;
    const QJsonValue data = reply.Data();
    const QJsonObject object = data.toObject();
    const int id = data[u"id"].toInt();
    const auto text = [&data](QStringView key) { return data[key].toString(); };
    // A lambda, so that the list is parsed only for the tags that report generations.
    const auto generations = [&object] { return AiGenerateInfo::ListFromData(object); };

    using enum HttpCallEnum;
    switch (tag) {
    case UserRegister: Q_EMIT userRegister(code, msg, text(u"uuid")); break;
    case PhonePasswordLogin:
        Q_EMIT phonePasswordLogin(code, msg, text(u"uuid"), text(u"accessToken"), text(u"refreshToken"));
        break;
    case QRCodeLogin: Q_EMIT qrCodeLogin(code, msg, text(u"uuid"), text(u"accessToken"), text(u"refreshToken")); break;
    case ParvaneLogin:
        Q_EMIT parvaneLogin(code, msg, text(u"uuid"), text(u"accessToken"), text(u"refreshToken"));
        break;
    case GenerateQRCode:
        Q_EMIT qrCodeGenerate(code, msg, text(u"qrCodeUrl"), data[u"sceneId"].toInt(), text(u"ticket"));
        break;
    case CurUserInfo: Q_EMIT getCurUserInfo(code, msg, ReadUser(data)); break;
    case LatestVersion:
        qDebug() << "[CheckVersion Callback]";
        Q_EMIT getLatestVersionFinished(code, text(u"latestVersion"), text(u"latestContent"),
                                        text(u"latestDownloadUrl"), data[u"forceUpdate"].toBool());
        break;
    case SubmitFeedback: Q_EMIT submitFeedbackFinished(code, msg); break;
    case SearchMaterial: Q_EMIT searchMaterialFinished(code, msg, CloudMaterialInfo::ListFromData(object)); break;
    case AudioToStr:
        // The service sends both indexes as strings: "5" gives 5, while a JSON number would read
        // as an empty string and give 0.
        Q_EMIT submitAudioToStrFinished(code, text(u"taskId"), text(u"trackIndex").toInt(), text(u"clipIndex").toInt());
        break;

    case SubmitTextToVideo: Q_EMIT submitTextGenerateVideoFinished(code, msg, genId); break;
    case SubmitVideo: Q_EMIT submitImageGenerateVideoFinished(code, msg, genId); break;
    case SubmitImage: Q_EMIT submitGenerateImageFinished(code, msg, genId); break;
    case SubmitFission: Q_EMIT submitGenerateFissionImageFinished(code, msg, genId); break;
    case SubmitMusic: Q_EMIT submitSunoAPIFinished(code, msg, genId); break;
    case TextToVideoInfo: Q_EMIT getUserAiTextGenerateInfoVideoFinished(code, msg, generations()); break;
    case ImageToVideoInfo: Q_EMIT getUserAiImageGenerateInfoVideoFinished(code, msg, generations()); break;
    case MusicInfo: Q_EMIT getUserAiGenerateInfoAudioFinished(code, msg, generations()); break;
    case DecalInfo: Q_EMIT getUserAiGenerateInfoDecalFinished(code, msg, generations()); break;
    case FissionInfo: Q_EMIT getUserAiGenerateInfoVideoFissionFinished(code, msg, generations()); break;
    // This server puts its fields beside the code instead of under "data", so they are read from
    // the root, as are the styles below.
    case SubmitTransfer:
        Q_EMIT submitTransferFinished(code, root[u"result"].toString(), msg, root[u"clientId"].toString());
        break;
    case StyleList: Q_EMIT getStyleListFinished(code, msg, TransferStyleInfo::ListOf(root[u"styles"].toArray())); break;

    case SubmitDigitalHuman: Q_EMIT submitMediaProcessDigitalHumanSubmitGenerateFinished(code, id, genId); break;
    // The signal carries no code, so an id of 0 is how its listeners see a failure.
    case SubmitFaceTransplant: Q_EMIT submitMediaProcessFaceTransplantFinished(id, text(u"processCode")); break;
    case SubmitScale:
        // A failed job is announced by httpError alone.
        if (code == 0)
            Q_EMIT submitMediaProcessFinished(id, text(u"processCode"));
        break;
    case SubmitSubtitleErase: Q_EMIT eraseWaterMarkerTask(id); break;

    case VoiceList: Q_EMIT submitGetVoiceListFinished(code, ReadVoices(data)); break;
    case CreateVoiceTemplate:
        Q_EMIT submitCreateVoiceTemplateFinished(code, text(u"templateName"), text(u"templateCode"),
                                                 text(u"sourceVoiceLongText"));
        break;
    case CormyUpload:
        // Only 200 counts as accepted. A code of 0 gives false here although no httpError came
        // before it, while 500 gives false after one. The text comes from the root's "message",
        // not from the envelope's msg.
        Q_EMIT cormyVideoUploaded(code == kAnalysisAccepted, root[u"message"].toString(), text(u"task_id"));
        break;
    // Tags without a signal end here, such as CormyTask; their errors have already gone out
    // through httpError.
    default: break;
    }
}
