/*
 * Converts between layout or template JSON and the placement, image and animation structures.
 * Reading fills structures that already hold defaults, so a member that is left out usually keeps
 * its value. Writing goes from a SegmentEdit, filled in part by CaptureTextClip, through
 * SegmentToJson, which gathers the images, their keyframe tracks and the text animations. The key
 * names must agree on both sides, and one table of tracks serves both for image animations.
 */
#include "text/template/TemplateJson.h"

#include "text/U7TextClip.h"

#include <QDir>

#include <nlohmann/json.hpp>

namespace TextTemplate {
namespace {

using Manifest::Json;
using Manifest::MemberIf;
using Manifest::NumberOrText;

QString TextOf(const Json& object, const char* key, const QString& absent = {})
{
    return Manifest::TextIf(object, {key}).value_or(absent);
}

// Ties the name of a track in JSON to the member of ImageEdit that holds its keys. `vector` tells
// whether a value is written as a point or as one number.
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

// The present value is the fallback for each coordinate, so a point with only "x" leaves y alone.
void ReadPoint(const Json& value, float& x, float& y)
{
    x = NumberOrText(MemberIf(value, "x"), x);
    y = NumberOrText(MemberIf(value, "y"), y);
}

/// A point, or one number for both coordinates.
void ReadScalePair(const Json& value, float& x, float& y)
{
    // A value of 2 sets both coordinates to 2. A value that is neither an object, a number nor
    // text, such as a missing one, changes neither.
    if (value.is_object())
        ReadPoint(value, x, y);
    else if (value.is_number() || value.is_string())
        x = y = NumberOrText(value, x);
}

// Each keyframe adds one entry to the times and to both value lists, so the three stay the same
// length. A track with single numbers has the number in both lists.
AnimKeys ReadAnimKeys(const Json& track, bool vector)
{
    AnimKeys keys;
    keys.vector = vector;
    keys.start = NumberOrText(MemberIf(track, "start"), 0);
    keys.duration = NumberOrText(MemberIf(track, "duration"), 0);
    for (const Json& key : Manifest::ArrayIf(track, "keyframes")) {
        keys.times.push_back(NumberOrText(MemberIf(key, "time"), 0));
        // The new entries start at 0, which is what a keyframe without a value keeps.
        ReadScalePair(MemberIf(key, "value"), keys.xValues.emplace_back(), keys.yValues.emplace_back());
    }
    // An animation needs two keys and a span of time. Keys at 0 and 1 are enough without a
    // duration, but two keys at the same time count only when the track gives a duration above 0.
    keys.valid = keys.times.size() >= 2 && (keys.duration > 0 || keys.times.back() > keys.times.front());
    return keys;
}

QJsonArray TracksToJson(const ImageEdit& image)
{
    QJsonArray tracks;
    for (const TrackRow& row : kTracks) {
        const AnimKeys& keys = image.*row.keys;
        // Tracks that could not be played are left out. The x values must match the times one for
        // one, while missing y values are written as 0.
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

// With the directory "/t/a", "/t/a/img/b.png" is stored as "img/b.png", while "/t/ab/c.png" stays
// whole because the added slash has to match too. The directory must be in clean form, without a
// slash at its end.
QString StoreImagePath(const QString& path, const QString& directory)
{
    const QString clean = QDir::cleanPath(path);
    return !directory.isEmpty() && clean.startsWith(directory + u'/') ? clean.sliced(directory.size() + 1) : clean;
}

} // namespace

QJsonObject PointToJson(double x, double y)
{
    return {{"x", x}, {"y", y}};
}

void ReadPlacement(const Json& object, Placement& placement)
{
    // There is no fallback to the present target: leaving the key out makes the slot the root, and
    // CanApplyLayoutJson counts it the same way.
    placement.relativeTo = TextOf(object, "relative_to");
    placement.selfAnchor = TextOf(object, "self_anchor", placement.selfAnchor);
    placement.targetAnchor = TextOf(object, "target_anchor", placement.targetAnchor);
    ReadPoint(MemberIf(object, "offset"), placement.offsetX, placement.offsetY);
}

std::optional<ImageEdit> ReadImage(const Json& object, const QString& directory)
{
    const QString file = TextOf(object, "file");
    if (file.isEmpty())
        return std::nullopt;
    ImageEdit image;
    image.id = TextOf(object, "id");
    // An absolute file name passes through filePath unchanged; a relative one is joined to the
    // directory.
    image.file = QDir::cleanPath(QDir(directory).filePath(file));
    image.anchor = TextOf(object, "anchor", image.anchor);
    ReadPoint(MemberIf(object, "offset"), image.offsetX, image.offsetY);
    ReadScalePair(MemberIf(object, "scale"), image.scaleX, image.scaleY);
    for (const Json& track : Manifest::ArrayIf(object, "animations")) {
        for (const TrackRow& row : kTracks) {
            // A track with a property that is not in the table is skipped. When a property occurs
            // twice, the later track replaces the earlier one.
            if (Manifest::TextIf(track, {"property"}) == QString::fromLatin1(row.property))
                image.*row.keys = ReadAnimKeys(track, row.vector);
        }
    }
    return image;
}

// A type that the array does not mention keeps the clip's present animation, and an unknown type
// is skipped. An entry without a name sets an empty id.
void ApplyTextAnims(U7TextClip& clip, const Json& anims)
{
    if (!anims.is_array())
        return;
    // A missing duration falls back to these defaults, not to the duration that the clip has now.
    const TextAnimTiming defaults;
    for (const Json& anim : anims) {
        const QString type = TextOf(anim, "type");
        const QString name = TextOf(anim, "name");
        if (type == u"enter") {
            clip.SetTextEnterAnimId(name);
            clip.SetTextEnterAnimDuration(NumberOrText(MemberIf(anim, "duration"), defaults.enterSec));
        } else if (type == u"exit") {
            clip.SetTextExitAnimId(name);
            clip.SetTextExitAnimDuration(NumberOrText(MemberIf(anim, "duration"), defaults.exitSec));
        } else if (type == u"loop") {
            clip.SetTextLoopAnimId(name);
            clip.SetTextLoopCycle(NumberOrText(MemberIf(anim, "duration"), defaults.loopCycleSec));
        }
    }
}

void CaptureTextClip(const U7TextClip& clip, SegmentEdit& segment)
{
    segment.backgroundPerChar = clip.Style().GetBackgroundPerChar();
    segment.enterAnim = clip.GetTextEnterAnimId();
    segment.exitAnim = clip.GetTextExitAnimId();
    segment.loopAnim = clip.GetTextLoopAnimId();
    segment.enterDuration = clip.GetTextEnterAnimDuration();
    segment.exitDuration = clip.GetTextExitAnimDuration();
    segment.loopCycle = clip.GetTextLoopCycle();
}

// All three animations are written even when their ids are empty, so that reading the array back
// also replaces an animation that the clip had before.
QJsonArray TextAnimsToJson(const SegmentEdit& segment)
{
    const auto anim = [](const char* type, const QString& id, float seconds) {
        return QJsonObject{{"type", type}, {"name", TextAnimTiming::NameFromId(id)}, {"duration", seconds}};
    };
    return {anim("enter", segment.enterAnim, segment.enterDuration),
            anim("exit", segment.exitAnim, segment.exitDuration), anim("loop", segment.loopAnim, segment.loopCycle)};
}

// The counterpart of ReadPlacement, ReadImage and ApplyTextAnims. LimitLayout looks for the same
// "offset", "scale", "text_anims" and "images" keys, so a renamed key has to change there too.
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
