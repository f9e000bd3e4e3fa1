/*
 * Asks a chat model four kinds of question about a reference video and a new product, and turns
 * the replies into records. Each public request writes a Chinese prompt, adds pictures where it
 * uses them, and passes both with a JSON schema to Exchange, whose answer text goes to a matching
 * parser. The analysis comes first in the flow, as the other three requests build their prompts on
 * a VideoAnalysisResult. Schema and parser share literal key names, so the two must change
 * together. Failures come back as empty results, with a message through the optional error
 * pointer. The calls wait for the network and belong off the GUI thread.
 */
#include "ai/fission/FissionLanguageModel.h"

#include "PlatformOpen.h"

#include "api/CloudRecords.h"
#include "api/Deployment.h"
#include "api/TextClient.h"
#include "resources/ai/TextService.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

namespace VideoFussionAIInterface {
namespace {

// The closing slash matters: BuildChatCompletionsUrl resolves a relative path against this one,
// and without the slash the last segment would be replaced instead of extended.
constexpr char kChatPath[] = "/aiPrompt/appChatStream/";
constexpr double kTemperature = 0.5;
// Caps on the length of the analysis reply, chosen by whether subtitles were passed. The three
// script requests send no cap.
constexpr int kTokensWithSubtitles = 3000;
constexpr int kTokensWithoutSubtitles = 1500;
constexpr char kAnalysisSchema[] = "video_analysis";
constexpr char kScriptsSchema[] = "video_scripts";

// The place markers follow the argument order of FillDetail: scene, viewpoint, character, action,
// method, device, result, props, style. Reordering the sentence means moving the numbers with it.
// The product name is not among the nine; prompts that need it add it themselves.
const QString kReferenceIntro = QStringLiteral(
    "你是视频编导专家。已有一个参考视频，视频具体拍摄信息描述如下。场景：%1。拍摄视角：%2。人物：%3。人物动作：%4。"
    "拍摄方法：%5。拍摄设备：%6。结果：%7。拍摄道具：%8。风格：%9。\n");
const QString kDetailSentence = QStringLiteral(
    "视频具体拍摄信息描述如下。场景：%1。拍摄视角：%2。人物：%3。人物动作：%4。拍摄方法：%5。拍摄设备：%6。结果：%7。"
    "拍摄道具：%8。风格：%9。\n");
// The same nine aspects without a lead-in, for generateFissionDocuments, which puts its own words
// about changing the original video in front.
const QString kBareDetail = QStringLiteral(
    "场景：%1。拍摄视角：%2。人物：%3。人物动作：%4。拍摄方法：%5。拍摄设备：%6。结果：%7。拍摄道具：%8。风格：%9。\n");
const QString kShotInstruction = QStringLiteral(
    "每个分镜的剧本包含四个信息：1)总结标题； 2)对人物和场景的画面描述； 3)人物的动作； 4)字幕和配音文字。\n");

/// Fills the nine shooting aspects in one pass, so that a "%2" inside a description stays as written.
QString FillDetail(const QString& pattern, const VideoAnalysisDetail& detail)
{
    return pattern.arg(detail.scene, detail.viewpoint, detail.character, detail.action, detail.photographMethod,
                       detail.photographDevice, detail.result, detail.stageProp, detail.style);
}

// Lists the reference shots numbered from one, one line each, under a heading with their count.
// The multi-argument arg fills a line in one pass, so a percent sign followed by a digit in a
// subject or speech text is not taken for a marker.
QString StoryboardListing(const std::vector<StoryBoard>& storyboards)
{
    QString text = QStringLiteral("该参考视频共有%1个分镜，分镜的主题、场景描述、拍摄方法和语音文本分别是：\n")
                       .arg(storyboards.size());
    int number = 0;
    for (const StoryBoard& each : storyboards) {
        text += QStringLiteral("第%1个分镜，主题是：%2；场景描述是：%3；拍摄方法是：%4；对应的语音文本是：%5。\n")
                    .arg(QString::number(++number), each.subject, each.scene, each.photograph, each.speech);
    }
    return text + '\n';
}

// Selling points are left out when empty, so that the model sees no blank headings. The second
// minor point is joined to the first with a semicolon and therefore appears only together with it.
QString ProductBlock(const FissionGoodsInfo& goods)
{
    QString text = QStringLiteral("现在有一个新商品，商品信息如下。");
    text += QStringLiteral("商品名称：%1。").arg(goods.goodsName);
    text += QStringLiteral("目标客户：%1。").arg(goods.targetCustomer);
    text += QStringLiteral("目标市场：%1。").arg(goods.targetMarket);
    if (!goods.mainSellingPoint.isEmpty())
        text += QStringLiteral("主要卖点：\n%1").arg(goods.mainSellingPoint);
    if (!goods.secondSellingPoint1.isEmpty()) {
        text += QStringLiteral("次要卖点：\n%1").arg(goods.secondSellingPoint1);
        if (!goods.secondSellingPoint2.isEmpty())
            text += ';' + goods.secondSellingPoint2;
    }
    return text;
}

// Fills in the number of reference shots, so that the new script is asked for with as many scenes.
// The request is made in words alone: the schemas set no array length and the parsers accept
// whatever count arrives.
QString SceneCountSentence(const QString& pattern, std::size_t count)
{
    return pattern.arg(count);
}

QJsonObject TextPart(const QString& text)
{
    return {{"type", "text"}, {"text", text}};
}

/// A picture part of the file, or nothing when it cannot be read or is empty.
std::optional<QJsonObject> ImagePart(const QString& path)
{
    QFile file(path);
    if (!platform::OpenForReading(file))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return std::nullopt;
    const QString url = QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(bytes.toBase64());
    return QJsonObject{{"type", "image_url"}, {"image_url", QJsonObject{{"url", url}}}};
}

// Each picture is followed by a text part that names it by number, which lets the model tell them
// apart. The number advances only for pictures that were read: if the second of three files cannot
// be opened, the first and third are sent as numbers 1 and 2.
void AppendProductPictures(QJsonArray& content, const QStringList& paths)
{
    int number = 0;
    for (const QString& path : paths) {
        if (const auto part = ImagePart(path)) {
            content.append(*part);
            content.append(TextPart(QStringLiteral("商品的第%1张图片。").arg(++number)));
        }
    }
}

QJsonObject StringProperty()
{
    return {{"type", "string"}};
}

// Builds an object schema in which each key is a string, is required, and no further keys are
// allowed.
QJsonObject StrictObject(const QStringList& keys)
{
    QJsonObject properties;
    for (const QString& key : keys)
        properties.insert(key, StringProperty());
    return {{"type", "object"},
            {"properties", properties},
            {"required", QJsonArray::fromStringList(keys)},
            {"additionalProperties", false}};
}

QJsonObject ShotItemSchema()
{
    return StrictObject({"title", "description", "action", "speech"});
}

QJsonObject ArrayOf(const QJsonObject& items)
{
    return {{"type", "array"}, {"items", items}};
}

// These spellings are the keys ReadDetail looks up. A key changed here alone would be requested
// under one name and read under another, leaving its field empty.
const QStringList kNineDetailKeys{"viewpoint",         "scene description", "character",        "photograph method",
                                  "photograph device", "stage property",    "character action", "result",
                                  "video style"};

// Unlike StrictObject, this names no required keys, so a reply may omit an aspect; ReadDetail then
// leaves that field empty. The product name is requested for the analysis, while a replica gets it
// from the caller.
QJsonObject DetailSchema(bool withGoodsName)
{
    QJsonObject properties;
    if (withGoodsName)
        properties.insert("goods name", StringProperty());
    for (const QString& key : kNineDetailKeys)
        properties.insert(key, StringProperty());
    return {{"type", "object"}, {"properties", properties}};
}

// A missing key or a value that is not a string gives an empty string, so the readers built on
// this need no checks of their own.
QString Text(const QJsonObject& object, const char* key)
{
    return object.value(QLatin1String(key)).toString();
}

FissionRewriteDocument ReadShot(const QJsonObject& object)
{
    return {Text(object, "title"), Text(object, "description"), Text(object, "action"), Text(object, "speech")};
}

VideoAnalysisDetail ReadDetail(const QJsonObject& object, bool withGoodsName)
{
    VideoAnalysisDetail detail;
    if (withGoodsName)
        detail.goodsName = Text(object, "goods name");
    detail.viewpoint = Text(object, "viewpoint");
    detail.scene = Text(object, "scene description");
    detail.character = Text(object, "character");
    detail.photographMethod = Text(object, "photograph method");
    detail.photographDevice = Text(object, "photograph device");
    detail.stageProp = Text(object, "stage property");
    detail.action = Text(object, "character action");
    detail.result = Text(object, "result");
    detail.style = Text(object, "video style");
    return detail;
}

// Tolerates a loose reply: a value that is not an array counts as an empty one, and elements that
// are not objects are skipped. The reader thus runs once per object, in the order of the array.
template <typename Read>
void ForEachObject(const QJsonValue& array, Read read)
{
    for (const QJsonValue& element : array.toArray()) {
        if (element.isObject())
            read(element.toObject());
    }
}

// Callers may pass null when they do not want the message.
void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

/// Sends one request and returns the content text of the model's answer; nothing when the exchange failed (with
/// `error` set) or the answer was empty (without).
std::optional<QString> Exchange(const char* function, const QJsonArray& content, const char* schemaName,
                                const QJsonObject& schema, std::optional<int> maxTokens, const QString& token,
                                QString* error)
{
    const DoubaoMultimodalConfig config = getDoubaoConfig();
    // Checked before anything is sent, so a missing setting is reported as such and not as a
    // network failure.
    if (config.baseUrl.isEmpty() || config.model.isEmpty()) {
        SetError(error, QStringLiteral("未配置豆包(火山引擎)模型，请在 AI 设置中配置"));
        return std::nullopt;
    }
    const QString url = BuildChatCompletionsUrl(config.baseUrl);
    if (url.isEmpty()) {
        SetError(error, QStringLiteral("无效的 API baseUrl"));
        return std::nullopt;
    }
    const cloud::text::ChatRequest request{
        .model = config.model,
        .content = content,
        .schemaName = QLatin1String(schemaName),
        .schema = schema,
        .temperature = kTemperature,
        .maxTokens = maxTokens,
    };
    // Blocks until the exchange ends. The limit passed is one on silence, taken from the text
    // service, and not a length set here.
    const cloud::text::ChatAnswer answer = cloud::text::AskChatAndWait(
        QUrl(url), request, token, std::chrono::milliseconds(textservice::SilenceLimitMs()));
    const QString prefix = QStringLiteral("[VideoFussionAIInterface] ") + QLatin1String(function);
    switch (answer.end) {
    case cloud::text::ChatAnswer::End::NetworkFailed:
        SetError(error, QStringLiteral("网络错误: %1").arg(answer.replyText));
        qWarning().noquote() << prefix + " network:" << answer.errorName << answer.replyText;
        return std::nullopt;
    // The user's message carries just the status number; the reply body goes to the log, where it
    // can help to explain the refusal.
    case cloud::text::ChatAnswer::End::Status:
        SetError(error, QStringLiteral("API 调用失败: %1").arg(answer.status));
        qWarning().noquote() << prefix + " HTTP" << answer.status << answer.replyText;
        return std::nullopt;
    case cloud::text::ChatAnswer::End::Unreadable:
        SetError(error, QStringLiteral("响应 JSON 解析失败"));
        return std::nullopt;
    case cloud::text::ChatAnswer::End::NoChoices:
        SetError(error, QStringLiteral("响应无 choices"));
        return std::nullopt;
    case cloud::text::ChatAnswer::End::Content: break;
    }
    // No message is set here, so a caller sees an empty result with its error text unchanged.
    // Whoever tells failure from success by that text must clear it before the call.
    if (answer.content.isEmpty())
        return std::nullopt;
    return answer.content;
}

// Six significant digits without trailing zeros: 4.0 becomes "4" and 7.25 stays "7.25".
QString Seconds(double value)
{
    return QString::number(value, 'g', 6);
}

QString CutLabel(SceneCutType type)
{
    switch (type) {
    case HardCut: return QStringLiteral("硬切");
    case Gradual: return QStringLiteral("渐变");
    default: return QStringLiteral("采样");
    }
}

// Describes the video and the time span of each shot, measured from the start of the analysed
// span. With startSec 10, durationSec 12 and cuts at 14 and 17.5, the boundaries are 4 and 7.5,
// and the prompt lists three shots: 0 to 4, 4 to 7.5 and 7.5 to 12. The points must come in
// ascending time, because each span starts where the one before it ended.
QString AnalysisPrompt(const VideoMediaDesc& media, const std::vector<SceneChangePoint>& points,
                       const QString& subtitleText)
{
    std::vector<double> boundaries; // From the span's start.
    for (const SceneChangePoint& point : points) {
        // Uniform points are samples and not cuts, so they do not divide shots. Counting them
        // would raise the number of shots the model is told to describe.
        if (point.cutType != Uniform)
            boundaries.push_back(point.time - media.startSec);
    }
    // Cuts separate shots, so there is one more shot than cuts; a video without cuts is a single
    // shot from 0 to its full duration.
    const auto scenes = static_cast<qsizetype>(boundaries.size()) + 1;
    QString prompt =
        QStringLiteral("你是视频内容分析专家。视频「%1」（时长%2秒，分辨率%3x%4）是一个商品广告视频，有%5个分镜。")
            .arg(media.name, QString::number(media.durationSec, 'f', 1), QString::number(media.width),
                 QString::number(media.height), QString::number(scenes));
    prompt += QStringLiteral("每个分镜的时间范围是：");
    double previous = 0;
    for (std::size_t j = 0; j < boundaries.size(); ++j) {
        prompt += QStringLiteral("第%1个分镜的开始时间是：%2，结束时间是：%3;")
                      .arg(QString::number(j + 1), Seconds(previous), Seconds(boundaries[j]));
        previous = boundaries[j];
    }
    // Closes the last shot at the end of the video, unless the final cut lies within a hundredth
    // of a second of it and would leave an empty span.
    if (previous < media.durationSec - 0.01) {
        prompt += QStringLiteral("第%1个分镜的开始时间是：%2，结束时间是：%3。")
                      .arg(QString::number(scenes), Seconds(previous), Seconds(media.durationSec));
    }
    if (!subtitleText.isEmpty())
        prompt += QStringLiteral("\n\n视频字幕/语音原文：\n%1\n").arg(subtitleText);
    prompt += QStringLiteral("\n请为每个分镜分析：1)主题；2)场景描述；3)拍摄方法。");
    prompt += QStringLiteral("\n请根据整个视频进行如下分析：a, 视频中的主题商品名称；");
    prompt += QStringLiteral(
        "b, 视角；c, 人物；d, 场景；e, 拍摄方法；f, 拍摄设备；g, 道具；h, 人物动作；i, 结果；j, 视频风格。");
    return prompt;
}

// The caption that follows a keyframe picture and ties it to a time and a shot. A frame at 14 with
// startSec 10, a hard cut and a score of 0.42 is noted as second 4.0, hard cut, change 42%. The
// shot index is written as given, so it has to count from one to agree with the spans in
// AnalysisPrompt.
QString KeyframeNote(const SceneKeyframeInfo& keyframe, double startSec)
{
    QString note = QStringLiteral("(第%1秒").arg(QString::number(keyframe.timestamp - startSec, 'f', 1));
    // A uniformly sampled frame marks no cut, so its kind and change score are left out.
    if (keyframe.cutType != Uniform) {
        note += QStringLiteral(" [%1,变化度%2%]")
                    .arg(CutLabel(keyframe.cutType), QString::number(keyframe.sceneScore * 100, 'f', 0));
    }
    return note + QStringLiteral(",属于第%1个分镜。").arg(keyframe.storyBoardIndex);
}

QJsonObject AnalysisSchema()
{
    const QJsonObject storyboard = StrictObject({"subject", "scene description", "photograph method"});
    return {{"type", "object"},
            {"properties", QJsonObject{{"storyboards", ArrayOf(storyboard)}, {"analysis detail", DetailSchema(true)}}}};
}

// StrictObject can describe string properties only, so the two arrays are added afterwards. The
// properties are edited in a copy and must be inserted again, and the required list is replaced to
// take in the arrays; the ban on further keys stays from StrictObject.
QJsonObject RewriteSchema()
{
    QJsonObject scheme = StrictObject({"title", "description 1", "description 2"});
    QJsonObject properties = scheme.value("properties").toObject();
    properties.insert("changes", ArrayOf(StrictObject({"subject", "new_script"})));
    properties.insert("storyboard", ArrayOf(ShotItemSchema()));
    scheme.insert("properties", properties);
    scheme.insert("required", QJsonArray{"title", "description 1", "description 2", "changes", "storyboard"});
    return {{"type", "object"}, {"properties", QJsonObject{{"new_video_script", ArrayOf(scheme)}}}};
}

QJsonObject ItemsSchema()
{
    return {{"type", "object"}, {"properties", QJsonObject{{"items", ArrayOf(ShotItemSchema())}}}};
}

// The scripts as in ItemsSchema, plus the nine aspects of the new video, which this request has
// the model describe as well.
QJsonObject DuplicateSchema()
{
    return {
        {"type", "object"},
        {"properties", QJsonObject{{"items", ArrayOf(ShotItemSchema())}, {"analysis detail", DetailSchema(false)}}}};
}

} // namespace

// An empty base stays empty instead of becoming the bare path, since Exchange recognises a missing
// setting by the empty baseUrl.
DoubaoMultimodalConfig defaultDoubaoMultimodalConfig()
{
    const QString base = deployment::Value(deployment::Setting::ChatBase);
    return {base.isEmpty() ? QString() : base + kChatPath, deployment::Value(deployment::Setting::ChatModel)};
}

DoubaoMultimodalConfig getDoubaoConfig()
{
    return defaultDoubaoMultimodalConfig();
}

// Resolves by the rules for relative URLs, so the end of the base path counts: "/v1/" gives
// "/v1/chat/completions", while "/v1" gives "/chat/completions". A base that is invalid or has no
// scheme gives an empty string, which Exchange reports as an error.
QString BuildChatCompletionsUrl(const QString& baseUrl)
{
    const QUrl base(baseUrl, QUrl::TolerantMode);
    if (!base.isValid() || base.scheme().isEmpty())
        return {};
    return base.resolved(QUrl(QStringLiteral("chat/completions"))).toString();
}

// Returns nothing only when no JSON object is found in the text. An object that lacks the expected
// keys still gives a result, with empty fields and no storyboards.
std::optional<VideoAnalysisResult> ParseVideoAnalysisReply(const QString& content)
{
    const auto object = ChatCompletionReply::ObjectIn(content);
    if (!object)
        return std::nullopt;
    VideoAnalysisResult result;
    result.finalResult = ReadDetail(object->value("analysis detail").toObject(), true);
    ForEachObject(object->value("storyboards"), [&result](const QJsonObject& each) {
        // The last member stays empty because the schema asks the model for three texts per shot.
        result.storyboards.push_back(
            {Text(each, "subject"), Text(each, "scene description"), Text(each, "photograph method"), {}});
    });
    return result;
}

// An unreadable reply and a reply without items both give an empty list; the caller cannot tell
// them apart.
std::vector<FissionRewriteDocument> ParseStoryboardItemsReply(const QString& content)
{
    std::vector<FissionRewriteDocument> scenes;
    if (const auto object = ChatCompletionReply::ObjectIn(content))
        ForEachObject(object->value("items"), [&scenes](const QJsonObject& each) { scenes.push_back(ReadShot(each)); });
    return scenes;
}

// Keeps the schemes in the order of the reply and does not check that there are three, as the
// prompt asks, so callers must cope with fewer, more or none.
std::vector<FissionDocument> ParseRewriteSchemesReply(const QString& content)
{
    std::vector<FissionDocument> schemes;
    const auto object = ChatCompletionReply::ObjectIn(content);
    if (!object)
        return schemes;
    ForEachObject(object->value("new_video_script"), [&schemes](const QJsonObject& each) {
        FissionDocument scheme{Text(each, "title"), Text(each, "description 1"), Text(each, "description 2"), {}, {}};
        ForEachObject(each.value("changes"), [&scheme](const QJsonObject& change) {
            // The middle member is left empty, since the reply carries just the aspect and its new
            // wording.
            scheme.docChanges.push_back({Text(change, "subject"), {}, Text(change, "new_script")});
        });
        ForEachObject(each.value("storyboard"),
                      [&scheme](const QJsonObject& shot) { scheme.newDocuments.push_back(ReadShot(shot)); });
        schemes.push_back(std::move(scheme));
    });
    return schemes;
}

FissionDuplicateDocument ParseDuplicateReply(const QString& content, const QString& goodsName)
{
    FissionDuplicateDocument replica;
    if (const auto object = ChatCompletionReply::ObjectIn(content)) {
        ForEachObject(object->value("items"),
                      [&replica](const QJsonObject& shot) { replica.newDocuments.push_back(ReadShot(shot)); });
        replica.sceneDetail = ReadDetail(object->value("analysis detail").toObject(), false);
    }
    // Set after the detail is read, because ReadDetail returns a whole new record and would wipe
    // the name. It is set for an unreadable reply too, so a filled name does not show that scripts
    // arrived.
    replica.sceneDetail.goodsName = goodsName;
    return replica;
}

// Sends the prompt first, then each keyframe followed by its caption. A keyframe whose file cannot
// be read is dropped together with its caption, so no caption ends up beside the wrong picture.
VideoAnalysisResult analyzeWithMultimodal(const VideoMediaDesc& media, const std::vector<SceneKeyframeInfo>& keyframes,
                                          const std::vector<SceneChangePoint>& scenePoints, const QString& token,
                                          const QString& subtitleText, QString* error)
{
    QJsonArray content{TextPart(AnalysisPrompt(media, scenePoints, subtitleText))};
    for (const SceneKeyframeInfo& keyframe : keyframes) {
        if (const auto part = ImagePart(keyframe.keyframePath)) {
            content.append(*part);
            content.append(TextPart(KeyframeNote(keyframe, media.startSec)));
        }
    }
    const int maxTokens = subtitleText.isEmpty() ? kTokensWithoutSubtitles : kTokensWithSubtitles;
    const auto answer =
        Exchange("analyzeWithMultimodal", content, kAnalysisSchema, AnalysisSchema(), maxTokens, token, error);
    if (!answer)
        return {};
    auto result = ParseVideoAnalysisReply(*answer);
    if (!result) {
        // This is the one request that reports an answer it could not parse; the script requests
        // return an empty result without a message.
        SetError(error, QStringLiteral("模型输出不是合法的视频分析JSON"));
        qWarning().noquote() << "[VideoFussionAIInterface] invalid video analysis json:" << *answer;
        return {};
    }
    return *result;
}

// Writes the scripts again from the aspects in newDocDetail, with the analysed video as the model
// to follow. It sends text alone, without the product pictures.
std::vector<FissionRewriteDocument> generateFissionDocuments(const VideoFissionGenerationData& data,
                                                             const QString& token, QString* error)
{
    const VideoAnalysisResult& reference = data.videoResult;
    QString prompt = FillDetail(kReferenceIntro, reference.finalResult);
    prompt += StoryboardListing(reference.storyboards);
    prompt += ProductBlock(data.goodsInfo);
    prompt += QStringLiteral("请基于以上商品信息，根据参考视频进行复刻改写，编写一个针对新商品的视频分镜方案。");
    prompt += QStringLiteral("商品视频方案对原始视频的方案信息修改为：");
    prompt += FillDetail(kBareDetail, data.newDocDetail);
    prompt += SceneCountSentence(
        QStringLiteral("新的视频方案由多个分镜的描述组成。分镜的个数为%1个，和原视频的分镜个数保持一致。"),
        reference.storyboards.size());
    prompt += kShotInstruction;
    const auto answer = Exchange("generateFissionDocuments", QJsonArray{TextPart(prompt)}, kScriptsSchema,
                                 ItemsSchema(), std::nullopt, token, error);
    return answer ? ParseStoryboardItemsReply(*answer) : std::vector<FissionRewriteDocument>{};
}

// Asks for three schemes, each changing two or three aspects of the reference. The prompt goes
// ahead of the pictures, whose captions then refer back to the product it describes.
std::vector<FissionDocument> rewriteFissionDocuments(const FissionGoodsInfo& goods, const VideoAnalysisResult& analysis,
                                                     const QString& token, QString* error)
{
    QString prompt = FillDetail(kReferenceIntro, analysis.finalResult);
    prompt += StoryboardListing(analysis.storyboards);
    prompt += ProductBlock(goods);
    prompt += QStringLiteral("请基于以上商品信息，根据参考视频进行复刻改写，编写三个针对新商品的视频方案。");
    prompt += QStringLiteral("每个商品视频方案通过对原始视频的两个或三个方面的视频拍摄信息进行修改得到。");
    prompt += QStringLiteral("每个新的视频方案包含内容如下：\n1, 改写方案的标题;\n2, 改写方案的描述，用两句话概括；\n");
    prompt += QStringLiteral("3, 对原有视频某几个方面改写后的新内容，改写后的内容只描述新内容即可，");
    prompt += QStringLiteral("每一个方面对应结果输出的items的一个元素。\n");
    prompt += QStringLiteral("改写的方面限定在视频拍摄信息描述中的八个主题：场景、拍摄视角、人物、人物动作、拍摄方法、"
                             "拍摄设备、拍摄道具、风格。\n");
    prompt += SceneCountSentence(QStringLiteral("4, 新的分镜剧本。分镜的个数为%1个，和原视频的分镜个数保持一致。"),
                                 analysis.storyboards.size());
    prompt += kShotInstruction;
    prompt += QStringLiteral("再次强调一下，请生成三个商品视频方案。\n");
    QJsonArray content{TextPart(prompt)};
    AppendProductPictures(content, goods.imagePaths);
    const auto answer =
        Exchange("rewriteFissionDocuments", content, kScriptsSchema, RewriteSchema(), std::nullopt, token, error);
    return answer ? ParseRewriteSchemesReply(*answer) : std::vector<FissionDocument>{};
}

// Asks for a one-to-one replica in which the product alone is exchanged, so the prompt names both
// the old product, from the analysis, and the new one.
FissionDuplicateDocument duplicateFissionDocument(const FissionGoodsInfo& goods, const VideoAnalysisResult& analysis,
                                                  const QString& token, QString* error)
{
    const QString& referenceName = analysis.finalResult.goodsName;
    QString prompt = QStringLiteral("你是视频编导专家。已有一个商品%1的视频做为参考视频。").arg(referenceName);
    prompt += FillDetail(kDetailSentence, analysis.finalResult);
    prompt += StoryboardListing(analysis.storyboards);
    prompt += ProductBlock(goods);
    prompt += QStringLiteral("请基于以上商品信息，根据参考视频进行1:1复刻改写，并编写针对新商品的视频分镜剧本。");
    prompt +=
        QStringLiteral(
            "新商品视频通过替换参考视频中的商品%1为新商品%2，并保持参考视频的场景、拍摄视角、动作、风格、道具等得到。")
            .arg(referenceName, goods.goodsName);
    prompt += QStringLiteral(
        "请给出新视频的信息描述，包括：场景、拍摄视角、人物、人物动作、拍摄方法、拍摄设备、拍摄道具、风格。");
    prompt += SceneCountSentence(QStringLiteral("并请给出新的分镜剧本。分镜的个数为%1个，和原视频的分镜个数保持一致。"),
                                 analysis.storyboards.size());
    prompt += kShotInstruction;
    QJsonArray content{TextPart(prompt)};
    AppendProductPictures(content, goods.imagePaths);
    const auto answer =
        Exchange("duplicateFissionDocument", content, kScriptsSchema, DuplicateSchema(), std::nullopt, token, error);
    // With no answer the whole record is empty, product name included, unlike an unreadable
    // answer, for which ParseDuplicateReply still fills in the name.
    if (!answer)
        return {};
    return ParseDuplicateReply(*answer, goods.goodsName);
}

} // namespace VideoFussionAIInterface
