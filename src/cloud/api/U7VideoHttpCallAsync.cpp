// The asynchronous client's life, its ways of sending and its reply dispatcher. The calls themselves are in async/.
#include "api/U7VideoHttpCallAsync.h"

#include "api/ApiCall.h"
#include "api/AsyncAnswer.h"
#include "api/CallOutcome.h"
#include "api/HttpCallAsyncEnum.h"
#include "api/JsonLists.h"
#include "transport/HttpAsyncRequestManager.h"
#include "transport/HttpKit.h"
#include "transport/ReplyEnvelope.h"
#include "transport/Singleton.h"

using cloud::ApiCall;
using cloud::ReadEach;
using cloud::ReadRecords;
using cloud::ReplyEnvelope;

namespace {

// The one holder of the client, used by both getInstance and releaseInstance. The class befriends
// Singleton because its constructor and destructor are private.
cloud::Singleton<U7VideoHttpCallAsync> s_instance;

/// The continuation that Ask gives to the next call queued on this thread.
thread_local std::shared_ptr<cloud::AsyncReply> t_nextReply;

// Reads one text member from the elements of an array. For an element without that member, or with
// something other than a string there, the lambda yields an empty string instead of failing.
QStringList TextsOf(const QJsonValue& array, QStringView member)
{
    return ReadEach<QStringList>(array, [&](const QJsonValue& element) { return element[member].toString(); });
}

// An element that is not a whole number is read as 0, so a 0 here need not be an id that the
// service sent.
std::vector<int> IntegersOf(const QJsonValue& array)
{
    return ReadEach<std::vector<int>>(array, [](const QJsonValue& element) { return element.toInt(); });
}

// Shared by the translation, erase and face transplant lists, whose listeners take the ids as
// text. An id of 12 becomes "12", and a job without a readable id becomes "0".
QStringList ProcessIdsOf(const QJsonValue& data)
{
    return ReadEach<QStringList>(data[u"mediaProcessList"],
                                 [](const QJsonValue& job) { return QString::number(job[u"id"].toInt()); });
}

/// A refusal still names its job, and says nothing else of it.
QJsonObject JobOf(const QJsonValue& job, int code)
{
    // With code 0 the whole job passes. With code 500, {"id": 7, "state": "x"} shrinks to {"id":
    // 7}. A refusal that carries no job at all gives the id 0.
    return code == 0 ? job.toObject() : QJsonObject{{"id", job[u"id"].toInt()}};
}

} // namespace

U7VideoHttpCallAsync* U7VideoHttpCallAsync::getInstance()
{
    return s_instance.Get();
}

void U7VideoHttpCallAsync::releaseInstance()
{
    s_instance.Release();
}

U7VideoHttpCallAsync::U7VideoHttpCallAsync()
{
    // Queue() needs the lock held, here too. Calling it now connects the queue's signals before
    // the first request can be made.
    const QMutexLocker lock(&m_mutex);
    Queue();
}

// Leaves the queue alone, since m_queue is a QPointer and owns nothing. QObject cuts the signal
// connections, and calls still pending go with the map, along with their hold on their replies.
U7VideoHttpCallAsync::~U7VideoHttpCallAsync() = default;

// Hands the reply over through t_nextReply, so that the many call methods need no parameter for
// it. This works only because `call` runs at once on this thread: Enqueue must be reached before
// it returns, and on the same thread.
bool U7VideoHttpCallAsync::Ask(std::shared_ptr<cloud::AsyncReply> reply,
                               const std::function<bool(U7VideoHttpCallAsync&)>& call)
{
    t_nextReply = std::move(reply);
    const bool taken = call(*this);
    // If the queue refused the request, or `call` gave up before Enqueue, the reply is still
    // parked here. Left in place, it would attach itself to the next unrelated call made on this
    // thread.
    t_nextReply.reset();
    return taken;
}

void U7VideoHttpCallAsync::SetAppInfo(const QString& version, const QString& channel)
{
    const QMutexLocker lock(&m_mutex);
    // The values go straight to the queue, and the client keeps no copy. The lock is needed
    // because Queue() may replace m_queue and clear the pending calls.
    Queue().setAppInfo({version, channel});
}

// Goes around Enqueue, so no pending call is recorded. When the queue signals this task,
// TakePendingCall returns Unanswered and the dispatcher emits nothing. A reply given through Ask
// is not picked up here either.
QString U7VideoHttpCallAsync::GetUploadParam(const QString& filePath, const QString& fileName, qint64 fileSize,
                                             const QString& fileMimeType, const QString& fileMd5)
{
    const ApiCall call = ApiCall::ForUploadParam(fileName, fileSize, fileMimeType, fileMd5);
    const QMutexLocker lock(&m_mutex);
    return Queue().addPostRequest(call.url, QString::fromUtf8(cloud::CompactJson(call.body)), call.headers,
                                  call.timeoutSeconds, filePath);
}

HttpAsyncRequestManager& U7VideoHttpCallAsync::Queue()
{
    // The QPointer turns null by itself when the queue is destroyed, which makes the next call
    // fetch the current one. Connecting only in this branch keeps each queue connected once; a
    // second connection would deliver its signals twice.
    if (!m_queue) {
        m_queue = HttpAsyncRequestManager::getInstance();
        // These entries belong to the queue that is gone and will not be answered by it. Kept,
        // they could be mistaken for tasks of the new queue if it gave out the same ids.
        m_pendingCalls.clear();
        connect(m_queue, &HttpAsyncRequestManager::requestSuccess, this, &U7VideoHttpCallAsync::onRequestSucc);
        connect(m_queue, &HttpAsyncRequestManager::requestFailed, this, &U7VideoHttpCallAsync::onRequestFail);
        connect(m_queue, &HttpAsyncRequestManager::requestTimeout, this, &U7VideoHttpCallAsync::onRequestTimeout);
    }
    return *m_queue;
}

// Sends a JSON body and records what is needed to answer it. `requestId` stays on this side: it
// goes into the pending call, not into the headers.
bool U7VideoHttpCallAsync::Post(HttpCallAsyncEnum kind, const ApiCall& call, int jobId, const QString& requestId)
{
    cloud::StringMap headers = call.headers;
    headers.insert(cloud::kContentType, "application/json;charset=utf-8");
    const QString json = QString::fromUtf8(cloud::CompactJson(call.body));
    // With the request id "p1" the pending call holds "p1". Without one it holds the custom id
    // from the headers, or an empty string if there is none, and then EmitAnswer skips the signals
    // that carry a request id.
    const QString customId = requestId.isEmpty() ? headers.value(cloud::kCustomIdKey) : requestId;
    return Enqueue({kind, customId, jobId}, [&](HttpAsyncRequestManager& queue) {
        return queue.addPostRequest(call.url, json, headers, call.timeoutSeconds);
    });
}

// The images all go under the one field name "files". The pending call gets no custom id and job
// id 0, so an answer here can be matched by its kind alone.
bool U7VideoHttpCallAsync::PostImages(HttpCallAsyncEnum kind, const QString& path, const QStringList& imagePaths,
                                      const QString& token)
{
    constexpr int kTimeoutSeconds = 20;
    const ApiCall call = ApiCall(path).Token(token);
    const QMap<QString, QStringList> files{{"files", imagePaths}};
    return Enqueue({kind, {}}, [&](HttpAsyncRequestManager& queue) {
        return queue.addPostFileRequest(call.url, files, {}, call.headers, kTimeoutSeconds);
    });
}

// The lock covers both adding and recording. A reply that arrives on another thread meanwhile
// waits in TakePendingCall until the entry exists; otherwise it would be taken for a foreign task
// and lost.
bool U7VideoHttpCallAsync::Enqueue(const PendingCall& call, const std::function<QString(HttpAsyncRequestManager&)>& add)
{
    const QMutexLocker lock(&m_mutex);
    const QString taskId = add(Queue());
    // An empty task id means that the queue did not take the request. Nothing is recorded, and a
    // reply parked by Ask stays there for Ask to drop.
    if (taskId.isEmpty())
        return false;
    // emplace keeps an entry that already has this key, so task ids must be unique among the
    // pending calls.
    PendingCall& pending = m_pendingCalls.emplace(taskId, call).first->second;
    // Emptying the slot gives the reply to the first request taken. A second one queued within the
    // same Ask finds null and is answered by signals alone.
    pending.reply = std::exchange(t_nextReply, nullptr);
    return true;
}

void U7VideoHttpCallAsync::onRequestSucc(const QString& taskId, const QByteArray& data)
{
    // Listeners show the message as the reason: a body that is no envelope was the service's error.
    const ReplyEnvelope invalid{cloud::kFailCode, cloud::ServiceErrorText(), {}};
    // A refusal by the service comes this way too, not through onRequestFail: its envelope parses,
    // and its own nonzero code and message are passed on.
    HttpCallbackDispatch(TakePendingCall(taskId), ReplyEnvelope::Parse(data).value_or(invalid));
}

void U7VideoHttpCallAsync::onRequestFail(const QString& taskId, const QString& /*errorString*/, int errorCode)
{
    // Listeners show the message as the reason, so it is in the words of the interface.
    HttpCallbackDispatch(TakePendingCall(taskId), {cloud::kFailCode, cloud::FailureText(errorCode), {}});
}

void U7VideoHttpCallAsync::onRequestTimeout(const QString& taskId)
{
    // The code differs from that of other failures, so listeners can tell a timeout apart.
    HttpCallbackDispatch(TakePendingCall(taskId), {cloud::kTimeoutCode, cloud::TimeoutText(), {}});
}

U7VideoHttpCallAsync::PendingCall U7VideoHttpCallAsync::TakePendingCall(const QString& taskId)
{
    const QMutexLocker lock(&m_mutex);
    // Taking the entry out makes the answer come at most once: a second signal for the same task
    // finds nothing. The lock ends with this method, before any signal is emitted, so a slot may
    // start a new call at once. Emitting under this non-recursive mutex would deadlock there.
    const auto entry = m_pendingCalls.extract(taskId);
    return entry ? entry.mapped() : PendingCall{HttpCallAsyncEnum::Unanswered, {}};
}

void U7VideoHttpCallAsync::HttpCallbackDispatch(const PendingCall& call, const ReplyEnvelope& reply)
{
    // The caller's continuation hears its own answer, or ends with the code where no signal answers.
    const cloud::AsyncReply::Dispatch answering(call.reply.get(), *this, reply.code, reply.msg);
    // Tasks of the queue's other users and uploads stop here, before httpError, so their failures
    // are not announced as errors of this client.
    if (call.kind == HttpCallAsyncEnum::Unanswered)
        return;
    // Code 0 skips this and goes to the finished signal. A refusal or timeout emits here first and
    // then the finished signal too, so a listener to both hears it twice.
    if (reply.code != 0)
        Q_EMIT httpError(reply.code, reply.msg);
    if (!cloud::IsLoginExpired(reply.code))
        EmitAnswer(call, reply, cloud::AnsweredCustomId(reply, call.customId));
}

// Turns the recorded kind into its typed signal. Members missing from the JSON read as 0, false or
// empty text, so the cases need no checks of their own. The switch has no default: a new kind
// needs a case here, or its callers hear no finished signal.
void U7VideoHttpCallAsync::EmitAnswer(const PendingCall& call, const ReplyEnvelope& reply, const QString& genId)
{
    const HttpCallAsyncEnum kind = call.kind;
    const int code = reply.code;
    const QString& msg = reply.msg;
    // Some answers pass on whatever came with a refusal (`data`); the others are empty after one (`result`).
    const QJsonValue data = reply.Data();
    // If a refusal brings {"id": 7}, `data` still holds it and `id` is 7, while `result` is null
    // and anything read from it is 0, false or empty. Choosing between the two decides what
    // listeners see after an error.
    const QJsonValue result = code == 0 ? data : QJsonValue();
    const int id = data[u"id"].toInt();
    // Listeners tell the category lists apart by the message.
    const auto categories = [&](const char* name, QStringView key) {
        Q_EMIT getMaterialsTypeFinished(code, code == 0 ? name : msg,
                                        ReadRecords<MaterialClassifyInfo>(cloud::ObjectsOf(result[key])));
    };

    using enum HttpCallAsyncEnum;
    switch (kind) {
    case CloudSpaceInfo:
        Q_EMIT getCloudSpaceBasicInfoFinished(code, msg, CloudSpaceBasicInfo::FromJson(result.toObject()));
        break;
    case CloudFileList:
        Q_EMIT getCloudFileListFinished(
            code, msg, code == 0 ? CloudFileListResult::FromJson(data.toObject()) : CloudFileListResult());
        break;
    case CreateCloudFile: Q_EMIT createCloudFileFinished(code, msg, result[u"newId"].toInt()); break;
    case CreateCloudFolder: Q_EMIT createCloudFolderFinished(code, msg, result[u"newId"].toInt()); break;
    case DeleteCloudFile: Q_EMIT deleteCloudFileFinished(code, msg, result[u"success"].toBool()); break;
    case MoveCloudFile: Q_EMIT moveCloudFileFinished(code, msg, result[u"success"].toBool()); break;
    case RenameCloudFile: Q_EMIT renameCloudFileFinished(code, msg); break;

    // Here the data itself is the array, not an object with a list inside.
    case CloudFontList: Q_EMIT getCloudFontListFinished(code, msg, ReadRecords<CloudFontInfo>(data)); break;
    case VideoCategories: categories("Video", u"materialClassifyList"); break;
    case AudioCategories: categories("Audio", u"materialClassifyList"); break;
    case StickerCategories: categories("Decal", u"materialClassifyList"); break;
    case TemplateCategories: categories("Template", u"templateClassifyList"); break;
    case I2VExamples:
        Q_EMIT getI2VExampleFinished(code, msg, ReadRecords<I2VExampleInfo>(result[u"aiExampleList"]));
        break;
    case SendEmailCode: Q_EMIT sendEmailCodeFinished(code, msg, result[u"expiresIn"].toInt()); break;
    case RegisterWithEmail: Q_EMIT registerWithEmailFinished(code, msg, result[u"uuid"].toString()); break;

    case SubmitImageAgentTask: Q_EMIT submitImageAgentTaskFinished(code, msg, id, genId); break;
    case SubmitImageAgentGroup:
        Q_EMIT submitImageAgentTask2Finished(code, msg, IntegersOf(data[u"ids"]), data[u"groupCode"].toString(), genId);
        break;
    case ImageAgentTaskInfo:
        Q_EMIT getImageAgentTaskInfoFinished(code, msg,
                                             PictureAgentTaskInfo::FromJson(JobOf(data[u"imageAgent"], code)));
        break;
    case ImageAgentTaskList: {
        const auto tasks = ReadRecords<PictureAgentTaskList>(data[u"taskList"]);
        Q_EMIT getImageAgentTaskListFinished(code, msg, tasks);
        // The general signal goes out in either case; the second is added only for a call recorded
        // with an id. Both carry the same records, so a reader with its own id should listen to
        // one of them.
        if (!call.customId.isEmpty())
            Q_EMIT imageAgentTaskPageAnswered(call.customId, code, msg, tasks);
        break;
    }
    case ImageAgentGroupList: {
        const auto groups = ReadRecords<PictureAgentGroupList>(data[u"groupList"]);
        Q_EMIT getImageAgentTaskList2Finished(code, msg, groups);
        if (!call.customId.isEmpty())
            Q_EMIT imageAgentGroupPageAnswered(call.customId, code, msg, groups);
        break;
    }

    case SubmitVideoTranslate:
        // A refusal that brings the id 7 gives 7 with an empty process code here, but 0 in the
        // signal with the request id.
        Q_EMIT submitVideoTranslateFinished(code, msg, id, result[u"processCode"].toString());
        if (!call.customId.isEmpty())
            Q_EMIT videoTranslateSubmitted(call.customId, code, msg, code == 0 ? id : 0);
        break;
    case VideoSubtitleProgress: {
        // A refusal names no job: it is the one that was asked about.
        const QJsonObject job = code == 0 ? data[u"mediaProcessInfo"].toObject() : QJsonObject{{"id", call.jobId}};
        // If a poll for job 42 times out, the record is built from {"id": 42} alone.
        Q_EMIT getVideoSubtitleProgressFinished(code, msg, VideoTranslateProgressRes::SubtitleFromJson(job));
        break;
    }
    case VideoTranslateProgress: {
        // Read from `result`, so a refusal gives no records, and listeners must look at the code
        // to tell that from an empty answer.
        const auto records = ReadRecords<VideoTranslateProgressRes>(result[u"mediaProcessInfos"]);
        Q_EMIT getVideoTranslateProgressFinished(code, msg, records);
        if (!call.customId.isEmpty())
            Q_EMIT videoTranslateProgressAnswered(call.customId, code, msg, records);
        break;
    }
    case UpdateVideoTranslate:
        Q_EMIT updateVideoTranslateFinished(code, msg);
        if (!call.customId.isEmpty())
            Q_EMIT videoTranslateUpdated(call.customId, code, msg);
        break;
    case VideoTranslateList: Q_EMIT getVideoTranslateListFinished(code, msg, ProcessIdsOf(data)); break;

    case ImageToPrompt: Q_EMIT imageToPromptFinished(code, msg, result[u"prompt"].toString()); break;
    case ProductFacts:
        // Only the first item is used. An empty or absent list gives an empty object, and the
        // record is then read from that.
        Q_EMIT abstractImageInfoFinished(code, msg, ArticleImageInfo::FromJson(result[u"items"][0].toObject()));
        break;
    case ExtendedProductFacts:
        Q_EMIT abstractImageInfo2Finished(code, msg, ArticleImageInfo2::FromJson(result[u"items"][0].toObject()));
        break;
    case ProductStyles:
        Q_EMIT abstractProductStyleFinished(code, msg, TextsOf(result[u"items"], u"title"),
                                            TextsOf(result[u"items"], u"desc"));
        break;
    case TitleGenerate: {
        // The titles lie beside the envelope's data, at the root of the reply, so `result` cannot
        // serve and the code is checked again here.
        const QJsonValue titles = code == 0 ? reply.root[u"result"] : QJsonValue();
        Q_EMIT submitTitleGenerateFinished(code, msg, TextsOf(titles, u"title"), TextsOf(titles, u"introduction"));
        break;
    }

    case SubmitImageErase: Q_EMIT submitImageEraseFinished(code, msg, id, data[u"processCode"].toString()); break;
    case ImageEraseInfo: {
        // The service names no job in a refusal, and a failed request has no reply at all: the poller still has to
        // know that its own poll ended.
        const ImageEraseProcessInfo info =
            code == 0 ? ImageEraseProcessInfo::FromJson(result.toObject()) : ImageEraseProcessInfo{.id = call.jobId};
        Q_EMIT getImageEraseInfoFinished(code, msg, info);
        break;
    }
    case VideoEraseList: Q_EMIT getVideoEraseListFinished(code, msg, ProcessIdsOf(data)); break;
    case FaceTransplantList: Q_EMIT getFaceTransplantListFinished(code, msg, ProcessIdsOf(data)); break;
    case FissionGenerateList: {
        const auto tasks = ReadRecords<VideoFissionTaskList>(data[u"generateVideoList"]);
        Q_EMIT getFissionGenerateListFinished(code, msg, tasks);
        if (!call.customId.isEmpty())
            Q_EMIT fissionGenerateListAnswered(call.customId, code, msg, tasks);
        break;
    }
    // The data itself is the text; anything but a string becomes empty.
    case VoiceTemplateRecord: Q_EMIT submitVoiceTemplateRecordFinished(code, msg, result.toString()); break;

    // The deletes do reach this switch: a failed one has already been told through httpError, and
    // a successful one emits no signal.
    case Unanswered:
    case DeleteImageAgentRecord:
    case DeleteImageAgentGroup: break;
    }
}
