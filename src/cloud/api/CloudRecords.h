#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QJsonArray;
class QJsonObject;
class QJsonValue;

// The results that U7VideoHttpCallAsync delivers: plain values. FromJson reads one from the service's object; a member
// that is missing or of another type reads as zero or empty.

/// The user's cloud space and its quota.
struct CloudSpaceBasicInfo {
    int id = 0;
    QString spaceName;
    QString spaceCode;
    QString spaceType;
    QString spaceStatus;
    bool isDefault = false;
    QString createAt;
    qint64 createAtStamp = 0;
    qint64 spaceMaxSize = 0;
    qint64 spaceUsedSize = 0;
    qint64 spaceAvailableSize = 0;
    double usagePercent = 0;
    int fileCount = 0;

    static CloudSpaceBasicInfo FromJson(const QJsonObject& json);
    bool operator==(const CloudSpaceBasicInfo&) const = default;
};

/// The stored file behind an entry of the cloud space, or its thumbnail.
struct CloudFileResourceInfo {
    int id = 0;
    QString resourceName;
    QString fileName;
    QString fileType;
    QString fileSize;
    QString fileFullPath;
    QString fileStatus;
    QString mediaDuration;
    QString previewUrl;
    int width = 0;
    int height = 0;
    qint64 durationMs = 0;

    static CloudFileResourceInfo FromJson(const QJsonObject& json);
    bool operator==(const CloudFileResourceInfo&) const = default;
};

/// A file or a folder of the cloud space.
struct CloudFileItemInfo {
    int id = 0;
    QString fileName;
    QString fileCode;
    QString fileType;
    QString fileInnerType;
    bool isFolder = false;
    QString folderPath;
    QString fileStatus;
    qint64 createAtStamp = 0;
    qint64 updateAtStamp = 0;
    CloudFileResourceInfo fileResource;
    CloudFileResourceInfo thumbResource;

    static CloudFileItemInfo FromJson(const QJsonObject& json);
    bool operator==(const CloudFileItemInfo&) const = default;
};

/// One page of a folder of the cloud space.
struct CloudFileListResult {
    std::vector<CloudFileItemInfo> items;
    int page = 1;
    int pageSize = 50;
    int total = 0;
    int totalPages = 0;
    int totalCount = 0;
    int folderCount = 0;
    int fileCount = 0;

    static CloudFileListResult FromJson(const QJsonObject& json);
    bool operator==(const CloudFileListResult&) const = default;
};

struct CloudFontInfo {
    int id = 0;
    QString fontName;
    QString fontImageUrl;
    QString fontFileUrl;
    QStringList languages; ///< One element: the service's text as it stands.

    static CloudFontInfo FromJson(const QJsonObject& json);
    bool operator==(const CloudFontInfo&) const = default;
};

/// A category of stock materials or templates.
struct MaterialClassifyInfo {
    int id = 0;
    QString classifyType;
    QString classifyName;

    static MaterialClassifyInfo FromJson(const QJsonObject& json);
    bool operator==(const MaterialClassifyInfo&) const = default;
};

/// An input picture of an AI example.
struct I2VInputImageInfo {
    int id = 0;
    QString mediaUrl;
    int mediaId = 0;
    QString coverUrl;

    static I2VInputImageInfo FromJson(const QJsonObject& json);
    bool operator==(const I2VInputImageInfo&) const = default;
};

/// An AI example: a prompt, its input pictures and what came of them.
struct I2VExampleInfo {
    int id = 0;
    QString exampleName;
    QString examplePrompt;
    QString examplePromptEnglish;
    QString exampleRatio;
    std::vector<I2VInputImageInfo> inputs;
    QString demoMediaUrl;
    QString demoCoverUrl;

    static I2VExampleInfo FromJson(const QJsonObject& json);
    bool operator==(const I2VExampleInfo&) const = default;
};

/// The detail of an image-agent task. The addresses are filled once it is complete.
struct PictureAgentTaskInfo {
    int id = 0;
    QString taskStatus;
    qint64 createAtStamp = 0;
    int taskProgress = 0;
    QString taskStatusText;
    QStringList inputImageUrls;
    QStringList outputImageUrls;
    QStringList outputCoverUrls;

    static PictureAgentTaskInfo FromJson(const QJsonObject& json);
    bool operator==(const PictureAgentTaskInfo&) const = default;
};

/// One row of a list of image-agent tasks. The input lists run in step, and so do the output lists.
struct PictureAgentTaskList {
    int id = 0;
    qint64 createAtStamp = 0;
    QString taskStatus;
    QString userPrompt;
    int outputCount = 0;
    int width = 1024;
    int height = 1080;
    QString inputCoverUrl;
    std::vector<int> inputImageIds;
    QStringList inputImageUrls;
    std::vector<int> outputIds;
    QStringList outputImageUrls;

    static PictureAgentTaskList FromJson(const QJsonObject& json);
    bool operator==(const PictureAgentTaskList&) const = default;
};

/// A group of image-agent tasks, such as an image suite.
struct PictureAgentGroupList {
    QString groupCode;
    QString groupType;
    std::vector<PictureAgentTaskList> tasks;

    static PictureAgentGroupList FromJson(const QJsonObject& json);
    bool operator==(const PictureAgentGroupList&) const = default;
};

/// The progress of a video translation.
struct VideoTranslateProgressRes {
    int id = 0;
    QString processStatus;
    int processProgress = 0;
    QString processErrorMessage;
    QString sourceSrtStatus;
    QString sourceSrtUrl;
    QString resultVideoUrl;
    QString resultCoverUrl;
    // Filled once the job is complete.
    QString inputVideoUrl;
    QString targetSrtUrl;
    QStringList voiceUrls;

    /// Everything but the source subtitle.
    static VideoTranslateProgressRes FromJson(const QJsonObject& json);
    /// Only the id and the source subtitle.
    static VideoTranslateProgressRes SubtitleFromJson(const QJsonObject& json);
    bool operator==(const VideoTranslateProgressRes&) const = default;
};

/// Product facts recognised in product photos.
struct ArticleImageInfo {
    QString goodsName;
    QString goodsType;
    QString corePoint;
    QString targetUser;
    QString targetScene;
    QString sizeParam;

    static ArticleImageInfo FromJson(const QJsonObject& json);
    bool operator==(const ArticleImageInfo&) const = default;
};

/// The extended product facts.
struct ArticleImageInfo2 {
    QString goodsName;
    QString corePoint1;
    QString corePoint2;
    QString corePoint3;
    QString targetUser;
    QString targetCountry;
    QString secondaryPoint1;
    QString secondaryPoint2;
    QString secondaryPoint3;

    static ArticleImageInfo2 FromJson(const QJsonObject& json);
    bool operator==(const ArticleImageInfo2&) const = default;
};

/// The state of a cut-out job. The addresses are filled once it is complete.
struct ImageEraseProcessInfo {
    int id = 0;
    QString processStatus;
    QString processProgress;
    QString outputUrl;
    QString outputInvertUrl;

    static ImageEraseProcessInfo FromJson(const QJsonObject& json);
    bool operator==(const ImageEraseProcessInfo&) const = default;
};

/// One row of the list of product-video fission results.
struct VideoFissionTaskList {
    int id = 0;
    qint64 createAt = 0;
    QString generateStatus;
    QString outputFileUrl;
    QString outputCoverUrl;

    static VideoFissionTaskList FromJson(const QJsonObject& json);
    bool operator==(const VideoFissionTaskList&) const = default;
};

// Digital humans, media processing, generations, subtitles and the text stream. The blocking calls return their bodies
// undecoded: FromReply reads one whole, its envelope beside its fields.

/// What a reply body says of its call. A body that is no JSON object, or none at all, says nothing.
struct CloudReplyStatus {
    bool answered = false;   ///< The body is a JSON object with at least one member.
    std::optional<int> code; ///< Where the body holds a whole number as its code.
    QString msg;

    /// A code of 0 was given: a reply without one is refused too.
    bool Accepted() const { return code == 0; }
    /// No code other than 0 was given: a reply without one reads as a success.
    bool NotRefused() const { return code.value_or(0) == 0; }
    bool operator==(const CloudReplyStatus&) const = default;
};

/// The service's word on an uploaded resource.
struct ResourceCheckInfo {
    CloudReplyStatus reply;
    bool hasEnvelope = false; ///< The body holds a code, a message and data.
    bool hasFacts = false;    ///< The data holds all three facts below.
    bool exist = false;
    QString note;
    qint64 contentLength = 0;    ///< Bytes; a number or a decimal text, 0 for anything else.
    bool lengthIsNumber = false; ///< The size came as a whole number, not as text: the only form some pages trust.

    static ResourceCheckInfo FromReply(const QByteArray& body);
    bool operator==(const ResourceCheckInfo&) const = default;
};

/// The files of a media-processing job, under the name of its kind. The output is there once it is complete.
struct MediaProcessFiles {
    QString outputUrl;
    QString outputCoverUrl;
    QString inputCoverUrl;

    static MediaProcessFiles FromJson(const QJsonObject& json);
    bool operator==(const MediaProcessFiles&) const = default;
};

/// One job of the media-processing service, as its detail or a row of a list gives it, with the files of each kind
/// that the pages follow.
struct MediaProcessDetail {
    int id = 0; ///< 0 when the reply names no job, as a refused submission.
    QString processCode;
    QString processStatus;
    QString processProgress; ///< Stored as the text the service sent.
    MediaProcessFiles faceTransplant;
    MediaProcessFiles videoErase;
    MediaProcessFiles superResolution;

    static MediaProcessDetail FromJson(const QJsonObject& json);
    bool operator==(const MediaProcessDetail&) const = default;
};

/// The reply to a submitted media-processing job, whose data carries the new job's id, or to a request for a job's
/// detail.
struct MediaProcessJobInfo {
    CloudReplyStatus reply;
    MediaProcessDetail job;

    static MediaProcessJobInfo FromReply(const QByteArray& body);
    bool operator==(const MediaProcessJobInfo&) const = default;
};

/// One page of the user's media-processing jobs of one kind.
struct MediaProcessList {
    CloudReplyStatus reply;
    std::vector<MediaProcessDetail> items;

    static MediaProcessList FromReply(const QByteArray& body);
    bool operator==(const MediaProcessList&) const = default;
};

/// A presenter that the service offers for a digital human.
struct DigitalHumanPresetInfo {
    int id = 0;
    QString fileName;
    QString coverUrl;
    int coverResourceId = 0;
    QString videoUrl;
    int videoResourceId = 0;

    static DigitalHumanPresetInfo FromJson(const QJsonObject& json);
    bool operator==(const DigitalHumanPresetInfo&) const = default;
};

/// One page of the presenters.
struct DigitalHumanPresetPage {
    CloudReplyStatus reply;
    int materialCount = 0; ///< Of all pages.
    std::vector<DigitalHumanPresetInfo> materials;

    static DigitalHumanPresetPage FromReply(const QByteArray& body);
    bool operator==(const DigitalHumanPresetPage&) const = default;
};

/// The state of one digital-human generation.
struct DigitalHumanGenerateInfo {
    int id = 0;
    QString generateStatus;
    QString generateProgress; ///< Stored as the text the service sent.
    QString generateCode;
    QString mediaCoverUrl;
    QString resultUrl;

    static DigitalHumanGenerateInfo FromJson(const QJsonObject& json);
    /// The generations of a status reply, in its order; none when it holds no list.
    static std::vector<DigitalHumanGenerateInfo> ListFromReply(const QByteArray& body);
    bool operator==(const DigitalHumanGenerateInfo&) const = default;
};

/// The state of one speech-recognition job.
struct SrtResultInfo {
    CloudReplyStatus reply;
    QString status;
    QString url; ///< Of the subtitle text, once complete.

    static SrtResultInfo FromReply(const QByteArray& body);
    bool operator==(const SrtResultInfo&) const = default;
};

/// The state of one of several speech-recognition jobs, named by the clip it was asked for.
struct SrtResultItem {
    QString status;
    int trackIndex = 0; ///< A number or a decimal text.
    int clipIndex = 0;
    QString url;

    static SrtResultItem FromJson(const QJsonObject& json);
    bool operator==(const SrtResultItem&) const = default;
};

/// The states of several speech-recognition jobs.
struct SrtResultBatch {
    CloudReplyStatus reply;
    std::vector<SrtResultItem> items;

    static SrtResultBatch FromReply(const QByteArray& body);
    bool operator==(const SrtResultBatch&) const = default;
};

/// One AI generation (a video, a picture set, a piece of music) as the service tells of its state.
struct AiGenerateInfo {
    int id = 0;
    QString generateCode;
    QString userPrompt;
    QString generateStatus;
    QString generateProgress; ///< Stored as the text the service sent.
    QString outputFileUrl;
    QString outputCoverUrl;
    qint64 outputDurationMs = 0; ///< 0 unless the service gives a whole number, as text or as a number.
    qint64 createAt = 0;         ///< Milliseconds since the epoch.

    static AiGenerateInfo FromJson(const QJsonObject& json);
    /// The generations of the data of a state answer, in its order.
    static std::vector<AiGenerateInfo> ListFromData(const QJsonObject& data);
    bool operator==(const AiGenerateInfo&) const = default;
};

/// One generation of a voice-over, as the history and the state answer list it.
struct VoiceGenerateInfo {
    int id = 0;
    QString generateStatus;
    QString resultUrl;
    QString userPrompt;

    static VoiceGenerateInfo FromJson(const QJsonObject& json);
    /// The generations of the data of a state answer, in its order, without its elements that are no objects.
    static std::vector<VoiceGenerateInfo> ListFromData(const QJsonObject& data);
    bool operator==(const VoiceGenerateInfo&) const = default;
};

/// One page of the user's history of one kind of generation, as a blocking call answers it. Each kind lists its rows
/// under a name of its own: the videos, pictures and music as AiGenerateInfo, the digital humans as
/// DigitalHumanGenerateInfo, the voice-overs as VoiceGenerateInfo.
template <typename Row>
struct GenerationHistory {
    bool read = false;     ///< The service answered with a code of 0 or none; otherwise the page failed.
    std::vector<Row> rows; ///< In the service's order; an element that is no object gives the empty row.

    static GenerationHistory FromReply(const QByteArray& body);
    bool operator==(const GenerationHistory&) const = default;
};

extern template struct GenerationHistory<AiGenerateInfo>;
extern template struct GenerationHistory<DigitalHumanGenerateInfo>;
extern template struct GenerationHistory<VoiceGenerateInfo>;

/// One event of the text service's stream: a piece of text of a stage ("reasoning", "answer") or an error.
struct TextStreamEvent {
    QString stage;
    QString content;

    /// Nothing when the event's payload is no JSON object.
    static std::optional<TextStreamEvent> FromPayload(const QByteArray& payload);
    bool operator==(const TextStreamEvent&) const = default;
};

// Enhancement, effects, fission and pictures

/// The state of a restyling job of the style-transfer service.
struct TransferTaskStatus {
    CloudReplyStatus reply;
    /// From 0 to 1.
    double progress = 0;
    bool finished = false;
    /// While the job is queued: how many jobs are ahead of it.
    int tasksAhead = 0;

    /// Nothing when the body is no JSON object.
    static std::optional<TransferTaskStatus> FromReply(const QByteArray& body);
    bool operator==(const TransferTaskStatus&) const = default;
};

/// A look that the style-transfer service offers, with its sample picture.
struct TransferStyleInfo {
    QString style;
    QByteArray picture; ///< The sample's image file, decoded from the Base64 text that the service sends.

    static TransferStyleInfo FromJson(const QJsonObject& json);
    /// The styles of the list that the cloud client hands over, in its order.
    static std::vector<TransferStyleInfo> ListOf(const QJsonArray& styles);
    bool operator==(const TransferStyleInfo&) const = default;
};

/// The outcome of a finished restyling job: the restyled video's address, where the reply gives one.
struct TransferResultInfo {
    QString result;

    static TransferResultInfo FromReply(const QByteArray& body);
    bool operator==(const TransferResultInfo&) const = default;
};

/// The reply to the deletion of a generation.
struct DeletionReply {
    CloudReplyStatus reply;
    QString data;

    static DeletionReply FromReply(const QByteArray& body);
    /// The same of a reply that a blocking call has decoded already.
    static DeletionReply FromObject(const QJsonObject& root);
    /// The service's own word that the generation is gone.
    bool Deleted() const;
    bool operator==(const DeletionReply&) const = default;
};

/// The answer of a chat-completion language model.
struct ChatCompletionReply {
    /// The body is a JSON object.
    bool read = false;
    bool hasChoices = false;
    /// The message of the first choice.
    QString content;

    static ChatCompletionReply FromReply(const QByteArray& body);
    /// The object of a content written to a JSON schema; nothing when the content is none.
    static std::optional<QJsonObject> ObjectIn(const QString& content);
    bool operator==(const ChatCompletionReply&) const = default;
};

/// The plan of a product-picture suite, which the text service answers with an object inside its text: "result" lists
/// the pictures as "images" of titles and descriptions, or as a list of titles beside a list of descriptions.
struct PictureSuitePlan {
    QStringList titles;
    QStringList descriptions;
    /// The text held an object.
    bool read = false;
    /// When it held none, the parser's words and where it stopped.
    QString parseError;
    int parseErrorOffset = 0;
    /// The object listed the pictures in one of the two forms.
    bool listed = false;

    static PictureSuitePlan FromText(const QString& text);
    bool operator==(const PictureSuitePlan&) const = default;
};

// Sign-in, translation, uploads and materials

/// The session that the service opens on a login. The tokens are credentials: never log them or show them.
struct SignInInfo {
    QString uuid;
    QString accessToken;
    QString refreshToken;

    /// The data of a reply with a code of 0; empty for any other.
    static SignInInfo FromReply(const QByteArray& body);
    bool operator==(const SignInInfo&) const = default;
};

/// The texts of a translation, in the order they were sent.
struct TranslationResult {
    QStringList results; ///< Empty unless the service agreed; an element that is no text reads as empty.

    static TranslationResult FromReply(const QByteArray& body);
    bool operator==(const TranslationResult&) const = default;
};

/// The sign-up promotion as the service tells of it; all empty unless it agreed.
struct RegisterActivityInfo {
    bool hasActivity = false;
    QString fullBannerUrl;
    QString leftBannerUrl;
    QString fullButtonText;

    static RegisterActivityInfo FromReply(const QByteArray& body);
    bool operator==(const RegisterActivityInfo&) const = default;
};

/// A stock material or template as a list gives it. The category lists give each file as an object that holds its
/// address; the search gives the address itself as text.
struct CloudMaterialInfo {
    int id = 0;
    QString title; ///< The template's name where the row is a template's, otherwise the material's name.
    QString materialName;
    QString sourceFileUrl;  ///< The address of the file given as an object.
    QString sourceFileText; ///< The file given as text.
    QString coverImageUrl;
    QString coverImageText;
    QString coverGifImageUrl;

    static CloudMaterialInfo FromJson(const QJsonObject& json);
    /// The materials of a list, in its order, without its elements that are no objects.
    static std::vector<CloudMaterialInfo> ListOf(const QJsonValue& list);
    /// The materials of the data of a search.
    static std::vector<CloudMaterialInfo> ListFromData(const QJsonObject& data);
    bool operator==(const CloudMaterialInfo&) const = default;
};
