#include "api/CloudRecords.h"

#include "api/JobStatus.h"
#include "api/JsonLists.h"
#include "transport/ReplyEnvelope.h"

#include <QJsonDocument>

using cloud::PreviewUrl;
using cloud::ReadEach;
using cloud::ReadRecords;

namespace {

QStringList PreviewUrlsOf(const QJsonValue& array, QStringView member)
{
    return ReadEach<QStringList>(array, [&](const QJsonValue& element) { return PreviewUrl(element[member]); });
}

} // namespace

CloudSpaceBasicInfo CloudSpaceBasicInfo::FromJson(const QJsonObject& json)
{
    return {
        .id = json[u"id"].toInt(),
        .spaceName = json[u"spaceName"].toString(),
        .spaceCode = json[u"spaceCode"].toString(),
        .spaceType = json[u"spaceType"].toString(),
        .spaceStatus = json[u"spaceStatus"].toString(),
        .isDefault = json[u"isDefault"].toBool(),
        .createAt = json[u"createAt"].toString(),
        .createAtStamp = json[u"createAtStamp"].toInteger(),
        .spaceMaxSize = json[u"spaceMaxSize"].toInteger(),
        .spaceUsedSize = json[u"spaceUsedSize"].toInteger(),
        .spaceAvailableSize = json[u"spaceAvailableSize"].toInteger(),
        .usagePercent = json[u"usagePercent"].toDouble(),
        .fileCount = json[u"fileCount"].toInt(),
    };
}

CloudFileResourceInfo CloudFileResourceInfo::FromJson(const QJsonObject& json)
{
    const QJsonValue media = json[u"mediaMetaData"];
    return {
        .id = json[u"id"].toInt(),
        .resourceName = json[u"resourceName"].toString(),
        .fileName = json[u"fileName"].toString(),
        .fileType = json[u"fileType"].toString(),
        .fileSize = json[u"fileSize"].toString(),
        .fileFullPath = json[u"fileFullPath"].toString(),
        .fileStatus = json[u"fileStatus"].toString(),
        .mediaDuration = json[u"mediaDuration"].toString(),
        .previewUrl = PreviewUrl(json),
        .width = media[u"width"].toInt(),
        .height = media[u"height"].toInt(),
        .durationMs = media[u"duration_ms"].toInteger(),
    };
}

CloudFileItemInfo CloudFileItemInfo::FromJson(const QJsonObject& json)
{
    return {
        .id = json[u"id"].toInt(),
        .fileName = json[u"fileName"].toString(),
        .fileCode = json[u"fileCode"].toString(),
        .fileType = json[u"fileType"].toString(),
        .fileInnerType = json[u"fileInnerType"].toString(),
        .isFolder = json[u"isFolder"].toBool(),
        .folderPath = json[u"folderPath"].toString(),
        .fileStatus = json[u"fileStatus"].toString(),
        .createAtStamp = json[u"createAtStamp"].toInteger(),
        .updateAtStamp = json[u"updateAtStamp"].toInteger(),
        .fileResource = CloudFileResourceInfo::FromJson(json[u"fileResource"].toObject()),
        .thumbResource = CloudFileResourceInfo::FromJson(json[u"thumbResource"].toObject()),
    };
}

CloudFileListResult CloudFileListResult::FromJson(const QJsonObject& json)
{
    const QJsonValue pagination = json[u"pagination"];
    const QJsonValue statistics = json[u"statistics"];
    return {
        .items = ReadRecords<CloudFileItemInfo>(cloud::ObjectsOf(json[u"list"])),
        .page = pagination[u"page"].toInt(),
        .pageSize = pagination[u"pageSize"].toInt(),
        .total = pagination[u"total"].toInt(),
        .totalPages = pagination[u"totalPages"].toInt(),
        .totalCount = statistics[u"totalCount"].toInt(),
        .folderCount = statistics[u"folderCount"].toInt(),
        .fileCount = statistics[u"fileCount"].toInt(),
    };
}

CloudFontInfo CloudFontInfo::FromJson(const QJsonObject& json)
{
    return {
        .id = json[u"id"].toInt(),
        .fontName = json[u"fontName"].toString(),
        .fontImageUrl = PreviewUrl(json[u"fontImage"]),
        .fontFileUrl = PreviewUrl(json[u"fontFile"]),
        .languages = {json[u"languages"].toString()},
    };
}

MaterialClassifyInfo MaterialClassifyInfo::FromJson(const QJsonObject& json)
{
    return {
        .id = json[u"id"].toInt(),
        .classifyType = json[u"classifyType"].toString(),
        .classifyName = json[u"classifyName"].toString(),
    };
}

I2VInputImageInfo I2VInputImageInfo::FromJson(const QJsonObject& json)
{
    return {
        .id = json[u"id"].toInt(),
        .mediaUrl = PreviewUrl(json[u"inputMedia"]),
        .mediaId = json[u"inputMedia"][u"id"].toInt(),
        .coverUrl = PreviewUrl(json[u"inputCover"]),
    };
}

I2VExampleInfo I2VExampleInfo::FromJson(const QJsonObject& json)
{
    return {
        .id = json[u"id"].toInt(),
        .exampleName = json[u"exampleName"].toString(),
        .examplePrompt = json[u"examplePrompt"].toString(),
        .examplePromptEnglish = json[u"examplePromptEnglish"].toString(),
        .exampleRatio = json[u"exampleRatio"].toString(),
        .inputs = ReadRecords<I2VInputImageInfo>(json[u"inputs"]),
        .demoMediaUrl = PreviewUrl(json[u"exampleDemoMedia"]),
        .demoCoverUrl = PreviewUrl(json[u"exampleDemoCover"]),
    };
}

PictureAgentTaskInfo PictureAgentTaskInfo::FromJson(const QJsonObject& json)
{
    PictureAgentTaskInfo info;
    info.id = json[u"id"].toInt();
    info.taskStatus = json[u"taskStatus"].toString();
    info.createAtStamp = json[u"createAtStamp"].toInteger();
    info.taskProgress = json[u"taskProgress"].toString().toInt();
    info.taskStatusText = json[u"taskStatusText"].toString();
    if (cloud::IsJobComplete(info.taskStatus)) {
        info.inputImageUrls = PreviewUrlsOf(json[u"inputs"], u"image");
        info.outputImageUrls = PreviewUrlsOf(json[u"outputs"], u"image");
        info.outputCoverUrls = PreviewUrlsOf(json[u"outputs"], u"imageCover");
    }
    return info;
}

PictureAgentTaskList PictureAgentTaskList::FromJson(const QJsonObject& json)
{
    PictureAgentTaskList row;
    row.id = json[u"id"].toInt();
    row.createAtStamp = json[u"createAtStamp"].toInteger();
    row.taskStatus = json[u"taskStatus"].toString();
    row.userPrompt = json[u"userPrompt"].toString();
    row.outputCount = json[u"outputCount"].toInt();
    if (const QStringList size = json[u"resolution"].toString().split(u'*'); size.size() == 2) {
        row.width = size[0].toInt();
        row.height = size[1].toInt();
    }
    row.inputCoverUrl = PreviewUrl(json[u"inputCover"]);
    row.inputImageIds = ReadEach<std::vector<int>>(
        json[u"inputs"], [](const QJsonValue& input) { return input[u"image"][u"id"].toInt(); });
    row.inputImageUrls = PreviewUrlsOf(json[u"inputs"], u"image");
    row.outputIds =
        ReadEach<std::vector<int>>(json[u"outputs"], [](const QJsonValue& output) { return output[u"id"].toInt(); });
    row.outputImageUrls = PreviewUrlsOf(json[u"outputs"], u"image");
    return row;
}

PictureAgentGroupList PictureAgentGroupList::FromJson(const QJsonObject& json)
{
    return {
        .groupCode = json[u"groupCode"].toString(),
        .groupType = json[u"groupType"].toString(),
        .tasks = ReadRecords<PictureAgentTaskList>(json[u"tasks"]),
    };
}

VideoTranslateProgressRes VideoTranslateProgressRes::FromJson(const QJsonObject& json)
{
    const QJsonValue job = json[u"videoTranslate"];
    VideoTranslateProgressRes progress;
    progress.id = json[u"id"].toInt();
    progress.processStatus = json[u"processStatus"].toString();
    progress.processProgress = json[u"processProgress"].toString().toInt();
    progress.processErrorMessage = json[u"processErrorMessage"].toString();
    progress.resultVideoUrl = PreviewUrl(job[u"resultVideoMedia"]);
    progress.resultCoverUrl = PreviewUrl(job[u"resultVideoCover"]);
    if (cloud::IsJobComplete(progress.processStatus)) {
        progress.inputVideoUrl = PreviewUrl(job[u"inputVideoMedia"]);
        progress.targetSrtUrl = PreviewUrl(job[u"targetSrt"][u"resultSrt"]);
        progress.voiceUrls = ReadEach<QStringList>(job[u"voiceGenerateRelations"], [](const QJsonValue& relation) {
            return PreviewUrl(relation[u"voiceGenerate"][u"resultVoice"]);
        });
    }
    return progress;
}

VideoTranslateProgressRes VideoTranslateProgressRes::SubtitleFromJson(const QJsonObject& json)
{
    const QJsonValue subtitle = json[u"videoTranslate"][u"sourceSrt"];
    VideoTranslateProgressRes progress;
    progress.id = json[u"id"].toInt();
    progress.sourceSrtStatus = subtitle[u"taskStatus"].toString();
    progress.sourceSrtUrl = PreviewUrl(subtitle[u"resultSrt"]);
    return progress;
}

ArticleImageInfo ArticleImageInfo::FromJson(const QJsonObject& json)
{
    return {
        .goodsName = json[u"goodsName"].toString(),
        .goodsType = json[u"goodsType"].toString(),
        .corePoint = json[u"corePoint"].toString(),
        .targetUser = json[u"targetUser"].toString(),
        .targetScene = json[u"targetScene"].toString(),
        .sizeParam = json[u"sizeParam"].toString(),
    };
}

ArticleImageInfo2 ArticleImageInfo2::FromJson(const QJsonObject& json)
{
    return {
        .goodsName = json[u"goodsName"].toString(),
        .corePoint1 = json[u"corePoint1"].toString(),
        .corePoint2 = json[u"corePoint2"].toString(),
        .corePoint3 = json[u"corePoint3"].toString(),
        .targetUser = json[u"targetUser"].toString(),
        .targetCountry = json[u"targetCountry"].toString(),
        .secondaryPoint1 = json[u"secondaryPoint1"].toString(),
        .secondaryPoint2 = json[u"secondaryPoint2"].toString(),
        .secondaryPoint3 = json[u"secondaryPoint3"].toString(),
    };
}

ImageEraseProcessInfo ImageEraseProcessInfo::FromJson(const QJsonObject& json)
{
    ImageEraseProcessInfo info;
    info.id = json[u"id"].toInt();
    info.processStatus = json[u"processStatus"].toString();
    info.processProgress = json[u"processProgress"].toString();
    if (cloud::IsJobComplete(info.processStatus)) {
        info.outputUrl = PreviewUrl(json[u"imageErase"][u"outputMedia"]);
        info.outputInvertUrl = PreviewUrl(json[u"imageErase"][u"outputMediaInvert"]);
    }
    return info;
}

VideoFissionTaskList VideoFissionTaskList::FromJson(const QJsonObject& json)
{
    return {
        .id = json[u"id"].toInt(),
        .createAt = json[u"createAt"].toInteger(),
        .generateStatus = json[u"generateStatus"].toString(),
        .outputFileUrl = PreviewUrl(json[u"outputFile"]),
        .outputCoverUrl = PreviewUrl(json[u"outputCover"]),
    };
}

// Digital humans, media processing, generations, subtitles and the text stream; enhancement, effects, fission and
// pictures

namespace {

/// A reply body read once: what it says of its call, and its object (empty when it is no JSON object).
struct Reply {
    CloudReplyStatus status;
    QJsonObject root;
    bool object = false; ///< The body is a JSON object, perhaps an empty one.

    explicit Reply(const QByteArray& body)
    {
        if (const std::optional<cloud::ReplyEnvelope> envelope = cloud::ReplyEnvelope::Parse(body))
            Read(envelope->root);
    }

    explicit Reply(const QJsonObject& decoded) { Read(decoded); }

    QJsonValue Data() const { return root.value(u"data"); }

private:
    void Read(const QJsonObject& body)
    {
        root = body;
        object = true;
        status.answered = !root.isEmpty();
        status.msg = root.value(u"msg").toString();
        // A whole number reads the same whatever the default; anything else is no code.
        if (const QJsonValue code = root.value(u"code"); code.isDouble() && code.toInt(0) == code.toInt(1))
            status.code = code.toInt();
    }
};

/// "7" and 7 alike.
int NumberOf(const QJsonValue& value)
{
    return value.isString() ? value.toString().toInt() : value.toInt();
}

} // namespace

ResourceCheckInfo ResourceCheckInfo::FromReply(const QByteArray& body)
{
    const Reply reply(body);
    const QJsonObject& root = reply.root;
    const QJsonObject data = reply.Data().toObject();
    return {
        .reply = reply.status,
        .hasEnvelope = root.contains(u"code") && root.contains(u"msg") && root.contains(u"data"),
        .hasFacts = data.contains(u"exist") && data.contains(u"note") && data.contains(u"contentLength"),
        .exist = data.value(u"exist").toBool(),
        .note = data.value(u"note").toString(),
        .contentLength = data.value(u"contentLength").toVariant().toLongLong(),
        .lengthIsNumber = data.value(u"contentLength").toInteger(-1) != -1,
    };
}

MediaProcessFiles MediaProcessFiles::FromJson(const QJsonObject& json)
{
    return {
        .outputUrl = PreviewUrl(json[u"outputMedia"]),
        .outputCoverUrl = PreviewUrl(json[u"outputCover"]),
        .inputCoverUrl = PreviewUrl(json[u"inputMediaCover"]),
    };
}

MediaProcessDetail MediaProcessDetail::FromJson(const QJsonObject& json)
{
    return {
        .id = json[u"id"].toInt(),
        .processCode = json[u"processCode"].toString(),
        .processStatus = json[u"processStatus"].toString(),
        .processProgress = json[u"processProgress"].toString(),
        .faceTransplant = MediaProcessFiles::FromJson(json[u"faceTransplant"].toObject()),
        .videoErase = MediaProcessFiles::FromJson(json[u"videoErase"].toObject()),
        .superResolution = MediaProcessFiles::FromJson(json[u"superResolution"].toObject()),
    };
}

MediaProcessJobInfo MediaProcessJobInfo::FromReply(const QByteArray& body)
{
    const Reply reply(body);
    return {
        .reply = reply.status,
        .job = MediaProcessDetail::FromJson(reply.Data().toObject()),
    };
}

MediaProcessList MediaProcessList::FromReply(const QByteArray& body)
{
    const Reply reply(body);
    return {
        .reply = reply.status,
        .items = ReadRecords<MediaProcessDetail>(reply.Data()[u"mediaProcessList"]),
    };
}

DigitalHumanPresetInfo DigitalHumanPresetInfo::FromJson(const QJsonObject& json)
{
    const QJsonValue source = json[u"sourceFile"];
    const QJsonValue cover = json[u"coverImage"];
    return {
        .id = json[u"id"].toInt(),
        .fileName = source[u"fileName"].toString(),
        .coverUrl = PreviewUrl(cover),
        .coverResourceId = cover[u"id"].toInt(),
        .videoUrl = PreviewUrl(source),
        .videoResourceId = source[u"id"].toInt(),
    };
}

DigitalHumanPresetPage DigitalHumanPresetPage::FromReply(const QByteArray& body)
{
    const Reply reply(body);
    const QJsonValue data = reply.Data();
    return {
        .reply = reply.status,
        .materialCount = data[u"materialCount"].toInt(),
        .materials = ReadRecords<DigitalHumanPresetInfo>(data[u"materialList"]),
    };
}

DigitalHumanGenerateInfo DigitalHumanGenerateInfo::FromJson(const QJsonObject& json)
{
    return {
        .id = json[u"id"].toInt(),
        .generateStatus = json[u"generateStatus"].toString(),
        .generateProgress = json[u"generateProgress"].toString(),
        .generateCode = json[u"generateCode"].toString(),
        .mediaCoverUrl = PreviewUrl(json[u"mediaCoverResource"]),
        .resultUrl = PreviewUrl(json[u"resultResource"]),
    };
}

std::vector<DigitalHumanGenerateInfo> DigitalHumanGenerateInfo::ListFromReply(const QByteArray& body)
{
    return ReadRecords<DigitalHumanGenerateInfo>(Reply(body).Data()[u"digitalHumanGenerateList"]);
}

SrtResultInfo SrtResultInfo::FromReply(const QByteArray& body)
{
    const Reply reply(body);
    const QJsonValue data = reply.Data();
    return {
        .reply = reply.status,
        .status = data[u"status"].toString(),
        .url = data[u"url"].toString(),
    };
}

SrtResultItem SrtResultItem::FromJson(const QJsonObject& json)
{
    return {
        .status = json[u"status"].toString(),
        .trackIndex = NumberOf(json[u"trackIndex"]),
        .clipIndex = NumberOf(json[u"clipIndex"]),
        .url = json[u"url"].toString(),
    };
}

SrtResultBatch SrtResultBatch::FromReply(const QByteArray& body)
{
    const Reply reply(body);
    return {
        .reply = reply.status,
        .items = ReadRecords<SrtResultItem>(reply.Data()),
    };
}

AiGenerateInfo AiGenerateInfo::FromJson(const QJsonObject& json)
{
    const QJsonValue output = json[u"outputFile"];
    const QJsonValue duration = output[u"mediaDuration"];
    bool whole = false;
    const qint64 durationText = duration.toString().toLongLong(&whole);
    return {
        .id = json[u"id"].toInt(),
        .generateCode = json[u"generateCode"].toString(),
        .userPrompt = json[u"userPrompt"].toString(),
        .generateStatus = json[u"generateStatus"].toString(),
        .generateProgress = json[u"generateProgress"].toString(),
        .outputFileUrl = PreviewUrl(output),
        .outputCoverUrl = PreviewUrl(json[u"outputCover"]),
        .outputDurationMs = duration.isDouble() ? static_cast<qint64>(duration.toDouble())
                            : whole             ? durationText
                                                : 0,
        .createAt = static_cast<qint64>(json[u"createAt"].toDouble()),
    };
}

std::vector<AiGenerateInfo> AiGenerateInfo::ListFromData(const QJsonObject& data)
{
    return ReadRecords<AiGenerateInfo>(data[u"generateVideoList"]);
}

VoiceGenerateInfo VoiceGenerateInfo::FromJson(const QJsonObject& json)
{
    return {
        .id = json[u"id"].toInt(),
        .generateStatus = json[u"generateStatus"].toString(),
        .resultUrl = PreviewUrl(json[u"resultVoice"]),
        .userPrompt = json[u"userPrompt"].toString(),
    };
}

namespace {

/// Where each kind of history lists its rows in the reply's data.
template <typename Row>
constexpr QStringView kHistoryList = {};
template <>
constexpr QStringView kHistoryList<AiGenerateInfo> = u"generateVideoList";
template <>
constexpr QStringView kHistoryList<DigitalHumanGenerateInfo> = u"generateList";
template <>
constexpr QStringView kHistoryList<VoiceGenerateInfo> = u"voiceGenerateList";

} // namespace

std::vector<VoiceGenerateInfo> VoiceGenerateInfo::ListFromData(const QJsonObject& data)
{
    return ReadRecords<VoiceGenerateInfo>(cloud::ObjectsOf(data[kHistoryList<VoiceGenerateInfo>]));
}

template <typename Row>
GenerationHistory<Row> GenerationHistory<Row>::FromReply(const QByteArray& body)
{
    // The history keeps the envelope's own reading: a reply without a code is a page all the same.
    const std::optional<cloud::ReplyEnvelope> envelope = cloud::ReplyEnvelope::Parse(body);
    if (!envelope || envelope->code != 0)
        return {};
    return {.read = true, .rows = ReadRecords<Row>(envelope->Data()[kHistoryList<Row>])};
}

template struct GenerationHistory<AiGenerateInfo>;
template struct GenerationHistory<DigitalHumanGenerateInfo>;
template struct GenerationHistory<VoiceGenerateInfo>;

std::optional<TextStreamEvent> TextStreamEvent::FromPayload(const QByteArray& payload)
{
    const QJsonDocument document = QJsonDocument::fromJson(payload);
    if (!document.isObject())
        return std::nullopt;
    return TextStreamEvent{document[u"stage"].toString(), document[u"content"].toString()};
}

std::optional<TransferTaskStatus> TransferTaskStatus::FromReply(const QByteArray& body)
{
    const Reply reply(body);
    if (!reply.object)
        return std::nullopt;
    // The figures come in "result"; a server of the older form gives them beside "code". While the job is queued,
    // "result" is the number of jobs ahead.
    const QJsonValue result = reply.root[u"result"];
    const QJsonObject figures = result.isObject() ? result.toObject() : reply.root;
    return TransferTaskStatus{
        .reply = reply.status,
        .progress = figures[u"progress"].toDouble(),
        .finished = figures[u"stop_signal"].toBool(),
        .tasksAhead = result.toInt(),
    };
}

TransferStyleInfo TransferStyleInfo::FromJson(const QJsonObject& json)
{
    return {
        .style = json[u"style"].toString(),
        .picture = QByteArray::fromBase64(json[u"img_content"].toString().toLatin1()),
    };
}

std::vector<TransferStyleInfo> TransferStyleInfo::ListOf(const QJsonArray& styles)
{
    return ReadRecords<TransferStyleInfo>(styles);
}

TransferResultInfo TransferResultInfo::FromReply(const QByteArray& body)
{
    return {.result = Reply(body).root[u"result"].toString()};
}

namespace {

DeletionReply DeletionOf(const Reply& reply)
{
    return {
        .reply = reply.status,
        .data = reply.Data().toString(),
    };
}

} // namespace

DeletionReply DeletionReply::FromReply(const QByteArray& body)
{
    return DeletionOf(Reply(body));
}

DeletionReply DeletionReply::FromObject(const QJsonObject& root)
{
    return DeletionOf(Reply(root));
}

bool DeletionReply::Deleted() const
{
    return reply.Accepted() && data == u"删除成功";
}

ChatCompletionReply ChatCompletionReply::FromReply(const QByteArray& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonArray choices = document.object()[u"choices"].toArray();
    return {
        .read = document.isObject(),
        .hasChoices = !choices.isEmpty(),
        .content = choices.isEmpty() ? QString() : choices.first()[u"message"][u"content"].toString(),
    };
}

std::optional<QJsonObject> ChatCompletionReply::ObjectIn(const QString& content)
{
    const QJsonDocument document = QJsonDocument::fromJson(content.toUtf8());
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

PictureSuitePlan PictureSuitePlan::FromText(const QString& text)
{
    // The service may wrap the object in words of its own.
    const qsizetype first = text.indexOf(u'{');
    const qsizetype last = text.lastIndexOf(u'}');
    const QString kept = first >= 0 && last > first ? text.mid(first, last - first + 1) : text;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(kept.toUtf8(), &error);
    PictureSuitePlan plan;
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        plan.parseError = error.errorString();
        plan.parseErrorOffset = error.offset;
        return plan;
    }
    plan.read = true;
    const QJsonValue result = document.object()[u"result"];
    if (const QJsonArray images = result[u"images"].toArray(); !images.isEmpty()) {
        plan.listed = true;
        for (const QJsonValue image : images) {
            plan.titles.append(image[u"title"].toString());
            plan.descriptions.append(image[u"description"].toString());
        }
        return plan;
    }
    const QJsonArray titles = result[u"图片标题"].toArray();
    const QJsonArray descriptions = result[u"图片描述"].toArray();
    if (titles.isEmpty() || descriptions.isEmpty())
        return plan;
    plan.listed = true;
    for (const QJsonValue title : titles)
        plan.titles.append(title.toVariant().toString());
    for (const QJsonValue description : descriptions)
        plan.descriptions.append(description.toVariant().toString());
    return plan;
}

// Sign-in, translation, uploads and materials

namespace {

/// The data of a reply with a code of 0; null for any other.
QJsonValue AgreedData(const QByteArray& body)
{
    const std::optional<cloud::ReplyEnvelope> envelope = cloud::ReplyEnvelope::Parse(body);
    return envelope && envelope->code == 0 ? envelope->Data() : QJsonValue();
}

} // namespace

SignInInfo SignInInfo::FromReply(const QByteArray& body)
{
    const QJsonValue data = AgreedData(body);
    return {
        .uuid = data[u"uuid"].toString(),
        .accessToken = data[u"accessToken"].toString(),
        .refreshToken = data[u"refreshToken"].toString(),
    };
}

TranslationResult TranslationResult::FromReply(const QByteArray& body)
{
    return {
        ReadEach<QStringList>(AgreedData(body)[u"results"], [](const QJsonValue& text) { return text.toString(); })};
}

RegisterActivityInfo RegisterActivityInfo::FromReply(const QByteArray& body)
{
    const QJsonValue data = AgreedData(body);
    const QJsonValue info = data[u"activityInfo"];
    return {
        .hasActivity = data[u"hasActivity"].toBool(),
        .fullBannerUrl = info[u"fullBannerUrl"].toString(),
        .leftBannerUrl = info[u"leftBannerUrl"].toString(),
        .fullButtonText = info[u"fullButtonText"].toString(),
    };
}

CloudMaterialInfo CloudMaterialInfo::FromJson(const QJsonObject& json)
{
    return {
        .id = json[u"id"].toInt(),
        .title = json[u"templateName"].toString(json[u"materialName"].toString()),
        .materialName = json[u"materialName"].toString(),
        .sourceFileUrl = PreviewUrl(json[u"sourceFile"]),
        .sourceFileText = json[u"sourceFile"].toString(),
        .coverImageUrl = PreviewUrl(json[u"coverImage"]),
        .coverImageText = json[u"coverImage"].toString(),
        .coverGifImageUrl = PreviewUrl(json[u"coverGifImage"]),
    };
}

std::vector<CloudMaterialInfo> CloudMaterialInfo::ListOf(const QJsonValue& list)
{
    return ReadRecords<CloudMaterialInfo>(cloud::ObjectsOf(list));
}

std::vector<CloudMaterialInfo> CloudMaterialInfo::ListFromData(const QJsonObject& data)
{
    return ListOf(data[u"materialList"]);
}
