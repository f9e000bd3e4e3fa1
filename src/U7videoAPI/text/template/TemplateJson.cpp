#include "text/template/TemplateJson.h"

#include "text/U7TextClip.h"

#include <QDir>

namespace TextTemplate {
namespace {

struct TrackRow {
    const char* property;
    AnimKeys ImageEdit::*keys;
    bool vector;
};

constexpr TrackRow kTracks[] = {
    {"visibility", &ImageEdit::visibilityKeys, false},
    {"scale", &ImageEdit::scaleKeys, true},
    {"position", &ImageEdit::positionKeys, true},
    {"rotation", &ImageEdit::rotationKeys, false},
};

void ReadPoint(const QJsonValue& value, float& x, float& y)
{
    x = ReadJsonFloat(value["x"], x);
    y = ReadJsonFloat(value["y"], y);
}

/// A point, or one number for both coordinates.
void ReadScalePair(const QJsonValue& value, float& x, float& y)
{
    if (value.isObject())
        ReadPoint(value, x, y);
    else if (value.isDouble() || value.isString())
        x = y = ReadJsonFloat(value, x);
}

AnimKeys ReadAnimKeys(const QJsonValue& track, bool vector)
{
    AnimKeys keys;
    keys.vector = vector;
    keys.start = ReadJsonFloat(track["start"], 0);
    keys.duration = ReadJsonFloat(track["duration"], 0);
    for (const QJsonValue key : track["keyframes"].toArray()) {
        keys.times.push_back(ReadJsonFloat(key["time"], 0));
        ReadScalePair(key["value"], keys.xValues.emplace_back(), keys.yValues.emplace_back());
    }
    keys.valid = keys.times.size() >= 2 && (keys.duration > 0 || keys.times.back() > keys.times.front());
    return keys;
}

QJsonArray TracksToJson(const ImageEdit& image)
{
    QJsonArray tracks;
    for (const TrackRow& row : kTracks) {
        const AnimKeys& keys = image.*row.keys;
        if (!keys.valid || keys.times.size() < 2 || keys.xValues.size() != keys.times.size())
            continue;
        QJsonArray keyframes;
        for (std::size_t i = 0; i < keys.times.size(); ++i) {
            const float x = keys.xValues[i];
            const float y = i < keys.yValues.size() ? keys.yValues[i] : 0;
            keyframes << QJsonObject{{"time", keys.times[i]},
                                     {"value", row.vector ? QJsonValue(PointToJson(x, y)) : x}};
        }
        tracks << QJsonObject{
            {"property", row.property}, {"start", keys.start}, {"duration", keys.duration}, {"keyframes", keyframes}};
    }
    return tracks;
}

QString StoreImagePath(const QString& path, const QString& directory)
{
    const QString clean = QDir::cleanPath(path);
    return !directory.isEmpty() && clean.startsWith(directory + u'/') ? clean.sliced(directory.size() + 1) : clean;
}

} // namespace

float ReadJsonFloat(const QJsonValue& value, float fallback)
{
    bool isNumber = value.isDouble();
    const float number = isNumber ? static_cast<float>(value.toDouble()) : value.toString().toFloat(&isNumber);
    return isNumber && qIsFinite(number) ? number : fallback;
}

bool ReadJsonBool(const QJsonValue& value, bool fallback)
{
    if (value.isDouble())
        return value.toInt() != 0;
    const QString text = value.toString().trimmed().toLower();
    if (text == u"1" || text == u"true")
        return true;
    return text != u"0" && text != u"false" && value.toBool(fallback);
}

QJsonObject PointToJson(double x, double y)
{
    return {{"x", x}, {"y", y}};
}

void ReadPlacement(const QJsonObject& object, Placement& placement)
{
    placement.relativeTo = object["relative_to"].toString();
    placement.selfAnchor = object["self_anchor"].toString(placement.selfAnchor);
    placement.targetAnchor = object["target_anchor"].toString(placement.targetAnchor);
    ReadPoint(object["offset"], placement.offsetX, placement.offsetY);
}

std::optional<ImageEdit> ReadImage(const QJsonObject& object, const QString& directory)
{
    const QString file = object["file"].toString();
    if (file.isEmpty())
        return std::nullopt;
    ImageEdit image;
    image.id = object["id"].toString();
    image.file = QDir::cleanPath(QDir(directory).filePath(file));
    image.anchor = object["anchor"].toString(image.anchor);
    ReadPoint(object["offset"], image.offsetX, image.offsetY);
    ReadScalePair(object["scale"], image.scaleX, image.scaleY);
    for (const QJsonValue track : object["animations"].toArray()) {
        for (const TrackRow& row : kTracks) {
            if (track["property"] == row.property)
                image.*row.keys = ReadAnimKeys(track, row.vector);
        }
    }
    return image;
}

void ApplyTextAnims(U7TextClip& clip, const QJsonArray& anims)
{
    const TextAnimTiming defaults;
    for (const QJsonValue anim : anims) {
        const QString type = anim["type"].toString();
        const QString name = anim["name"].toString();
        if (type == u"enter") {
            clip.SetTextEnterAnimId(name);
            clip.SetTextEnterAnimDuration(ReadJsonFloat(anim["duration"], defaults.enterSec));
        } else if (type == u"exit") {
            clip.SetTextExitAnimId(name);
            clip.SetTextExitAnimDuration(ReadJsonFloat(anim["duration"], defaults.exitSec));
        } else if (type == u"loop") {
            clip.SetTextLoopAnimId(name);
            clip.SetTextLoopCycle(ReadJsonFloat(anim["duration"], defaults.loopCycleSec));
        }
    }
}

void CaptureTextClip(const U7TextClip& clip, SegmentEdit& segment)
{
    segment.backgroundPerChar = clip.GetBackgroundPerChar();
    segment.enterAnim = clip.GetTextEnterAnimId();
    segment.exitAnim = clip.GetTextExitAnimId();
    segment.loopAnim = clip.GetTextLoopAnimId();
    segment.enterDuration = clip.GetTextEnterAnimDuration();
    segment.exitDuration = clip.GetTextExitAnimDuration();
    segment.loopCycle = clip.GetTextLoopCycle();
}

QJsonArray TextAnimsToJson(const SegmentEdit& segment)
{
    const auto anim = [](const char* type, const QString& id, float seconds) {
        return QJsonObject{{"type", type}, {"name", TextAnimTiming::NameFromId(id)}, {"duration", seconds}};
    };
    return {anim("enter", segment.enterAnim, segment.enterDuration),
            anim("exit", segment.exitAnim, segment.exitDuration), anim("loop", segment.loopAnim, segment.loopCycle)};
}

QJsonObject SegmentToJson(const SegmentEdit& segment, const QString& directory)
{
    QJsonArray images;
    for (const ImageEdit& image : segment.images) {
        images << QJsonObject{
            {"id", image.id},
            {"file", StoreImagePath(image.file, directory)},
            {"anchor", image.anchor},
            {"offset", PointToJson(image.offsetX, image.offsetY)},
            {"scale", PointToJson(image.scaleX, image.scaleY)},
            {"animations", TracksToJson(image)},
        };
    }
    return {
        {"id", segment.id},
        {"relative_to", segment.relativeTo},
        {"self_anchor", segment.selfAnchor},
        {"target_anchor", segment.targetAnchor},
        {"offset", PointToJson(segment.offsetX, segment.offsetY)},
        {"background_split_by_line", segment.backgroundSplitByLine},
        {"text_anims", TextAnimsToJson(segment)},
        {"images", images},
    };
}

} // namespace TextTemplate
