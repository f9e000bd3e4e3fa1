// The user's arrangement of a text template, as layout JSON.

#include "text/TextTemplateParams.h"
#include "text/U7TextClip.h"
#include "text/U7TextTemplateClip.h"
#include "text/template/TemplateJson.h"

#include <QJsonDocument>

#include <nlohmann/json.hpp>

#include <algorithm>

using namespace TextTemplate;
using Manifest::Json;

namespace {

/// Slot id to the id of the slot it is placed against; empty for the root.
using Relations = std::map<QString, QString>;

/// An array; empty when the text holds none.
Json SegmentsOf(const QString& json)
{
    // Text that does not parse and an object without a "segments" array both end as an empty
    // array, so callers can loop over the result without a check of their own.
    const std::optional<Json> layout = Manifest::ParseText(json.toStdString());
    return layout ? Manifest::ArrayIf(*layout, "segments") : Json::array();
}

QString IdOf(const Json& segment, const char* key)
{
    return Manifest::TextIf(segment, {key}).value_or(QString());
}

// Follows the targets from one slot until it meets an empty one. With b placed against a, and a
// against nothing, b takes two steps: b gives a, a gives the empty id. A chain through n slots
// needs at most n steps, which is why the size of the map bounds the walk. A target that is not a
// slot ends the walk with false.
bool ReachesRoot(const Relations& relations, QString id)
{
    // A walk longer than the list has gone round a cycle.
    for (std::size_t steps = 0; steps < relations.size() && relations.contains(id); ++steps) {
        id = relations.at(id);
        if (id.isEmpty())
            return true;
    }
    return false;
}

/// Holds the number `object[key]` to the row; true when that changed it. Anything else is left as it is.
bool Hold(Json& object, const char* key, const ParamSpec& row)
{
    if (!object.is_object())
        return false;
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number())
        return false;
    const double value = found->get<double>();
    const double held = row.Limit(value);
    // The value is written back and reported only when the limit moved it, so LimitLayout can tell
    // an untouched layout from a changed one.
    if (held == value)
        return false;
    *found = held;
    return true;
}

bool HoldOffset(Json& object)
{
    const auto found = object.is_object() ? object.find("offset") : object.end();
    if (found == object.end())
        return false;
    // Both coordinates have to be held. The first result is kept in a variable and the second call
    // stands left of the ||, so neither is skipped when the other has changed.
    const bool x = Hold(*found, "x", TextTemplateParam::kOffsetX);
    return Hold(*found, "y", TextTemplateParam::kOffsetY) || x;
}

/// The width's factor is held, and the height's follows it, so that the image keeps its shape.
bool HoldImageScale(Json& image)
{
    const auto found = image.is_object() ? image.find("scale") : image.end();
    if (found == image.end())
        return false;
    // One number stands for both directions, so there is no proportion to keep.
    if (found->is_number()) {
        const double value = found->get<double>();
        const double held = TextTemplateParam::kImageScale.Limit(value);
        *found = held;
        return held != value;
    }
    if (!found->is_object() || !found->contains("x") || !(*found)["x"].is_number())
        return false;
    // Read before Hold, which overwrites it; the old width is needed below for the ratio.
    const double width = (*found)["x"].get<double>();
    if (!Hold(*found, "x", TextTemplateParam::kImageScale))
        return false;
    const double held = (*found)["x"].get<double>();
    // If a width of 4 were held to 2, a height of 3 would become 3 * 2 / 4 = 1.5. A zero or
    // negative width gives no usable ratio, so the height then takes the held width.
    if (Json& height = (*found)["y"]; height.is_number())
        height = width > 0 ? height.get<double>() * held / width : held;
    return true;
}

// Null for a type other than these three, which tells the caller to leave that duration alone.
const ParamSpec* DurationRow(const Json& anim)
{
    const QString type = IdOf(anim, "type");
    if (type == "enter")
        return &TextTemplateParam::kEnterDuration;
    if (type == "exit")
        return &TextTemplateParam::kExitDuration;
    return type == "loop" ? &TextTemplateParam::kLoopCycle : nullptr;
}

} // namespace

// Walks the offsets, animation durations and image scales of each segment. Text that is not a
// layout comes back as it was given, and so does a layout in which nothing had to be held, so it
// is not rewritten by a pass through the parser.
std::string TextTemplateParam::LimitLayout(const std::string& json)
{
    std::optional<Json> layout = Manifest::ParseText(json);
    if (!layout || !layout->is_object() || !layout->contains("segments") || !(*layout)["segments"].is_array())
        return json;
    bool held = false;
    for (Json& segment : (*layout)["segments"]) {
        // The call stands before `held` here and below; the other way round, the first change
        // would short-circuit the rest and leave later values unlimited.
        held = HoldOffset(segment) || held;
        if (!segment.is_object())
            continue;
        if (const auto anims = segment.find("text_anims"); anims != segment.end() && anims->is_array()) {
            for (Json& anim : *anims) {
                if (const ParamSpec* row = DurationRow(anim))
                    held = Hold(anim, "duration", *row) || held;
            }
        }
        if (const auto images = segment.find("images"); images != segment.end() && images->is_array()) {
            for (Json& image : *images) {
                held = HoldOffset(image) || held;
                held = HoldImageScale(image) || held;
            }
        }
    }
    return held ? layout->dump() : json;
}

std::string U7TextTemplateClip::LimitParameter(const std::string& key, const std::string& value) const
{
    return key == TextTemplateParam::kLayoutKey ? TextTemplateParam::LimitLayout(value)
                                                : U7TrackClip::LimitParameter(key, value);
}

std::vector<SegmentEdit> U7TextTemplateClip::GetSegmentEdits() const
{
    std::vector<SegmentEdit> segments;
    for (const TextSlot& slot : m_slots) {
        SegmentEdit& segment = segments.emplace_back();
        // Copies just the placement part that the slot and the edit have in common.
        static_cast<Placement&>(segment) = slot;
        segment.id = slot.id;
        segment.backgroundSplitByLine = slot.backgroundSplitByLine;
        segment.images.assign(slot.images.begin(), slot.images.end());
        // The animations are read from the live text clip, as the slot itself does not supply
        // them.
        CaptureTextClip(*slot.textClip, segment);
    }
    return segments;
}

QString U7TextTemplateClip::MakeLayoutJson(const std::vector<SegmentEdit>& segments) const
{
    QJsonArray objects;
    for (const SegmentEdit& segment : segments)
        objects << SegmentToJson(segment, m_directory);
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"segments", objects}}).toJson(QJsonDocument::Compact));
}

// Tests the arrangement that would result, without changing a slot. Empty text is accepted and
// means no change. A clip without slots refuses other text, since it has no root.
bool U7TextTemplateClip::CanApplyLayoutJson(const QString& json) const
{
    if (json.isEmpty())
        return true;
    const Json segments = SegmentsOf(json);
    if (segments.empty())
        return false;

    // Starts from the present targets, so a slot that the layout does not mention keeps its own.
    // Segments with an unknown id are ignored.
    Relations relations;
    for (const TextSlot& slot : m_slots)
        relations[slot.id] = slot.relativeTo;
    for (const Json& segment : segments) {
        if (const auto relation = relations.find(IdOf(segment, "id")); relation != relations.end())
            relation->second = IdOf(segment, "relative_to");
    }
    // Exactly one slot may be the root, and each slot must lead to a root. With a as root and b
    // against a, a layout that puts a against b leaves no root and is refused. The count is needed
    // as well as the walk, which would accept two roots.
    return std::ranges::count(relations, QString(), &Relations::value_type::second) == 1 &&
           std::ranges::all_of(relations, [&](const auto& relation) { return ReachesRoot(relations, relation.first); });
}

bool U7TextTemplateClip::ApplyLayoutJson(const QString& json)
{
    // Checked as a whole first, so a refused layout leaves the slots as they were.
    if (!CanApplyLayoutJson(json))
        return false;
    // The texts must have this clip's length by now, as it bounds their animations.
    SyncChildren();
    for (const Json& segment : SegmentsOf(json)) {
        const auto slot = std::ranges::find(m_slots, IdOf(segment, "id"), &TextSlot::id);
        if (slot == m_slots.end())
            continue;
        ReadPlacement(segment, *slot);
        ApplySlotContent(*slot, segment);
    }
    m_layoutDirty = true;
    return true;
}
