#include "resources/ai/SceneDocDataUtil.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace SceneDocDataUtil {
namespace {

constexpr char kJsonInstruction[] =
    "用json格式返回结果文档，json包含的元素有：视频风格（style）、场景（scene）、主体（subject），光线（lighting），镜"
    "头（"
    "lens），旁白风格（voiceover_style），多个动作剪辑（actions），旁白(voiceover)以及背景音乐(background_music)"
    "。json元素"
    "名请使用括号内的英文。返回结果只包含json文档，不要包含其他内容。请确保json元素名称格式的正确。";

QString Tr(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

QString LengthSentence(int seconds)
{
    return QString::fromUtf8("视频内容长度在") + QString::number(seconds) + QString::fromUtf8("秒，包含") +
           (seconds < 10 ? "2-3" : "3-4") + QString::fromUtf8("个剪辑。");
}

/// A string, or the elements of a non-empty array each followed by "; "; anything else leaves the text as it was.
void ReadJoined(const QJsonValue& value, QString& text)
{
    if (value.isString()) {
        text = value.toString();
        return;
    }
    const QJsonArray items = value.toArray();
    if (items.isEmpty())
        return;
    text.clear();
    for (const QJsonValue& item : items)
        text += item.toString() + "; ";
}

} // namespace

QString ComposePrompt(const ArticleInfo& info)
{
    // One pass: a product's text may itself hold "%3".
    return Tr("有一样%1商品，名称是%2，它的卖点是%3。该商品针对的目标受众是%4。")
               .arg(info.productCategory, info.productName, info.sellingPoints, info.targetAudience) +
           Tr("需要拍摄一段广告视频，视频的形式为%1。").arg(info.videoType) +
           QString::fromUtf8("请根据上面的商品信息为我撰写完整的广告视频创意，需要提供以下内容：广告场景，广告主体，"
                             "视频的光线控制，使用的镜头，旁白的风格，包含的动作。") +
           LengthSentence(info.videoLength) + QString::fromUtf8(kJsonInstruction);
}

QString ComposeOptimizePrompt(const QString& description, int lengthSeconds)
{
    return Tr("现在有一段商品描述信息如下：%1。").arg(description) +
           QString::fromUtf8("请根据这段商品信息为我撰写完整的广告视频创意，需要提供以下内容：广告场景，广告主体，"
                             "视频的光线控制，使用的镜头，旁白的风格，包含的动作。") +
           LengthSentence(lengthSeconds) + QString::fromUtf8(kJsonInstruction);
}

bool ParseDocumentStr(const QString& text, OneDocPage& page)
{
    QString span = text;
    const qsizetype first = text.indexOf('{');
    const qsizetype last = text.lastIndexOf('}');
    if (first >= 0 && last >= 0 && first < last)
        span = text.mid(first, last - first + 1);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(span.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        std::printf("JSON parse error: %s at offset %d\n", qUtf8Printable(error.errorString()), int(error.offset));
        return false;
    }
    const QJsonValue resultValue = document.object().value("result");
    if (!resultValue.isObject()) {
        std::printf("JSON parse error: no result document\n");
        return false;
    }
    const QJsonObject result = resultValue.toObject();
    page.style = result.value("style").toString();
    ReadJoined(result.value("scene"), page.scene);
    page.subject = result.value("subject").toString();
    page.lighting = result.value("lighting").toString();
    ReadJoined(result.value("lens"), page.lens);
    page.voiceover_style = result.value("voiceover_style").toString();
    page.actions.clear();
    for (const QJsonValue& action : result.value("actions").toArray())
        page.actions << (action.isObject() ? action.toObject().value("description").toString() : action.toString());
    page.voiceover = result.value("voiceover").toString();
    page.background_music = result.value("background_music").toString();
    return true;
}

QString DocumentToStr(const OneDocPage& page)
{
    QString text = "[风格]: " + page.style + "\n\n" + "[场景]: " + page.scene + "\n\n" +
                   "[音色音调]: " + page.voiceover_style + "\n\n" + "[镜头]: " + page.lens + "\n\n" +
                   "[光线]: " + page.lighting + "\n\n" + "[动作]:\n";
    for (const QString& action : page.actions)
        text += action + "\n";
    return text + "[旁白]: " + page.voiceover + "\n\n" + "[背景音乐]: " + page.background_music + "\n\n";
}

} // namespace SceneDocDataUtil
