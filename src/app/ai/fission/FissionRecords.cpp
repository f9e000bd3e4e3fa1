/*
 * Turns a fission job into JSON and its enums into the names used there. `ToJson` walks the whole
 * record, with `ArrayOf` for the lists and `DetailJson` and `ScenesJson` for the shapes that occur
 * more than once; `ToJsonText` prints its result. The stream operators carry the video model as a
 * number, and a static initialiser registers the records with Qt's meta-type system. The
 * conversions only read the record, so they need no order of calls.
 */
#include "ai/fission/FissionRecords.h"

#include <QDataStream>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Shared by the analysis, the new description and the one-to-one copy, so a key changed here
// changes in all three places of the job. An empty aspect is written as an empty string, not left
// out.
QJsonObject DetailJson(const VideoAnalysisDetail& detail)
{
    return {
        {"goodsName", detail.goodsName},
        {"viewpoint", detail.viewpoint},
        {"scene", detail.scene},
        {"character", detail.character},
        {"photographMethod", detail.photographMethod},
        {"photographDevice", detail.photographDevice},
        {"stageProp", detail.stageProp},
        {"action", detail.action},
        {"result", detail.result},
        {"style", detail.style},
    };
}

// Writes the scenes of a scheme and of a one-to-one copy in the same form. The array order is the
// scene order; no scenes give an empty array.
QJsonArray ScenesJson(const std::vector<FissionRewriteDocument>& scenes)
{
    QJsonArray array;
    for (const auto& scene : scenes)
        array.append(QJsonObject{
            {"title", scene.title}, {"scene", scene.scene}, {"action", scene.action}, {"speech", scene.speech}});
    return array;
}

// `toJson` is called once an item, in order, and must return something a `QJsonArray` can append.
// An empty list gives `[]`, so its key still appears in the job.
template <typename Item, typename ToJson>
QJsonArray ArrayOf(const std::vector<Item>& items, ToJson toJson)
{
    QJsonArray array;
    for (const Item& item : items)
        array.append(toJson(item));
    return array;
}

// Registered once the library is loaded, so that the records can travel as queued signal arguments.
[[maybe_unused]] const int kRegistered = [] {
    // The constant exists for the side effect of its initialiser; nothing reads its value. A
    // record that is to cross threads as a signal argument needs its `Q_DECLARE_METATYPE` in the
    // header and its line here.
    qRegisterMetaType<FissionGoodsInfo>();
    qRegisterMetaType<VideoFissionGenerationData>();
    qRegisterMetaType<VideoFissionGenerateModel>();
    return 0;
}();

} // namespace

// The JSON carries these names and not the enum's numbers, so renumbering the enum would leave the
// JSON as it is.
QString CutTypeText(SceneCutType type)
{
    switch (type) {
    case HardCut: return QStringLiteral("HardCut");
    case Gradual: return QStringLiteral("Gradual");
    default: return QStringLiteral("Uniform");
    }
}

// A number without an enumerator, which the stream reader below lets through, ends in the default:
// 9 gives "NewKling".
QString ModelName(VideoFissionGenerateModel model)
{
    switch (model) {
    case Seedance2: return QStringLiteral("Seedance2");
    case HappyHorse1: return QStringLiteral("HappyHorse1");
    default: return QStringLiteral("NewKling");
    }
}

QJsonObject VideoFissionGenerationData::ToJson() const
{
    const FissionGoodsInfo& goods = goodsInfo;
    const QJsonObject goodsJson{
        {"imagePaths", QJsonArray::fromStringList(goods.imagePaths)},
        {"goodsName", goods.goodsName},
        {"targetCustomer", goods.targetCustomer},
        {"targetMarket", goods.targetMarket},
        {"mainSellingPoint", goods.mainSellingPoint},
        {"secondSellingPoint1", goods.secondSellingPoint1},
        {"secondSellingPoint2", goods.secondSellingPoint2},
    };
    // Times and scores are written as JSON numbers. JSON has no infinity or NaN, and Qt writes
    // such a value as null.
    const auto point = [](const SceneChangePoint& each) {
        return QJsonObject{{"time", each.time}, {"score", each.score}, {"cutType", CutTypeText(each.cutType)}};
    };
    const auto keyframe = [](const SceneKeyframeInfo& each) {
        return QJsonObject{{"timestamp", each.timestamp},
                           {"keyframePath", each.keyframePath},
                           {"sceneScore", each.sceneScore},
                           {"storyBoardIndex", each.storyBoardIndex},
                           {"cutType", CutTypeText(each.cutType)}};
    };
    // A storyboard of the reference has a subject and a photograph where a scene script has a
    // title and an action, so `ScenesJson` can't serve it.
    const auto storyboard = [](const StoryBoard& each) {
        return QJsonObject{
            {"subject", each.subject}, {"scene", each.scene}, {"photograph", each.photograph}, {"speech", each.speech}};
    };
    const auto change = [](const FissionDocumentChange& each) {
        return QJsonObject{
            {"subject", each.subject}, {"orgDocument", each.orgDocument}, {"newDocument", each.newDocument}};
    };
    // The scheme and the copy are both written whatever the job carries. A job with a scheme alone
    // still has `dupDocument` with `newDocuments` as `[]`. `QJsonObject` keeps its keys sorted, so
    // the order of these lines does not show in the text.
    return {
        {"goodsInfo", goodsJson},
        {"videoPath", videoPath},
        {"duration", duration},
        {"sceneChangePoints", ArrayOf(sceneChangePoints, point)},
        {"keyframeInfos", ArrayOf(keyframeInfos, keyframe)},
        {"videoResult", QJsonObject{{"storyboards", ArrayOf(videoResult.storyboards, storyboard)},
                                    {"finalResult", DetailJson(videoResult.finalResult)}}},
        {"fissionDocument", QJsonObject{{"title", fissionDocument.title},
                                        {"changeDesc1", fissionDocument.changeDesc1},
                                        {"changeDesc2", fissionDocument.changeDesc2},
                                        {"docChanges", ArrayOf(fissionDocument.docChanges, change)},
                                        {"newDocuments", ScenesJson(fissionDocument.newDocuments)}}},
        {"newDocDetail", DetailJson(newDocDetail)},
        {"dupDocument", QJsonObject{{"newDocuments", ScenesJson(dupDocument.newDocuments)},
                                    {"sceneDetail", DetailJson(dupDocument.sceneDetail)}}},
    };
}

QString VideoFissionGenerationData::ToJsonText() const
{
    // `toJson` returns UTF-8 bytes; decoding them as anything else would break the Chinese texts.
    return QString::fromUtf8(QJsonDocument(ToJson()).toJson(QJsonDocument::Indented));
}

// Written as 32 bits, the enum's underlying type; the reader below must take the same width, or
// whatever follows in the stream shifts.
QDataStream& operator<<(QDataStream& stream, VideoFissionGenerateModel model)
{
    return stream << static_cast<qint32>(model);
}

QDataStream& operator>>(QDataStream& stream, VideoFissionGenerateModel& model)
{
    // A read that fails leaves 0, which is `NewKling`; the stream's status tells that case from a
    // real 0.
    qint32 value = 0;
    stream >> value;
    model = static_cast<VideoFissionGenerateModel>(value);
    return stream;
}
