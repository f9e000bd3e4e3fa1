// The user's arrangement of a text template, as layout JSON.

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
    const std::optional<Json> layout = Manifest::ParseText(json.toStdString());
    return layout ? Manifest::ArrayIf(*layout, "segments") : Json::array();
}

QString IdOf(const Json& segment, const char* key)
{
    return Manifest::TextIf(segment, {key}).value_or(QString());
}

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

} // namespace

std::vector<SegmentEdit> U7TextTemplateClip::GetSegmentEdits() const
{
    std::vector<SegmentEdit> segments;
    for (const TextSlot& slot : m_slots) {
        SegmentEdit& segment = segments.emplace_back();
        static_cast<Placement&>(segment) = slot;
        segment.id = slot.id;
        segment.backgroundSplitByLine = slot.backgroundSplitByLine;
        segment.images.assign(slot.images.begin(), slot.images.end());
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

bool U7TextTemplateClip::CanApplyLayoutJson(const QString& json) const
{
    if (json.isEmpty())
        return true;
    const Json segments = SegmentsOf(json);
    if (segments.empty())
        return false;

    Relations relations;
    for (const TextSlot& slot : m_slots)
        relations[slot.id] = slot.relativeTo;
    for (const Json& segment : segments) {
        if (const auto relation = relations.find(IdOf(segment, "id")); relation != relations.end())
            relation->second = IdOf(segment, "relative_to");
    }
    return std::ranges::count(relations, QString(), &Relations::value_type::second) == 1 &&
           std::ranges::all_of(relations, [&](const auto& relation) { return ReachesRoot(relations, relation.first); });
}

bool U7TextTemplateClip::ApplyLayoutJson(const QString& json)
{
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
