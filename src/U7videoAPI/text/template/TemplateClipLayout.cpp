// The user's arrangement of a text template, as layout JSON.

#include "text/U7TextClip.h"
#include "text/U7TextTemplateClip.h"
#include "text/template/TemplateJson.h"

#include <QJsonDocument>

#include <algorithm>

using namespace TextTemplate;

namespace {

/// Slot id to the id of the slot it is placed against; empty for the root.
using Relations = std::map<QString, QString>;

QJsonArray SegmentsOf(const QString& json)
{
    return QJsonDocument::fromJson(json.toUtf8())["segments"].toArray();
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
    const QJsonArray segments = SegmentsOf(json);
    if (segments.isEmpty())
        return false;

    Relations relations;
    for (const TextSlot& slot : m_slots)
        relations[slot.id] = slot.relativeTo;
    for (const QJsonValue segment : segments) {
        if (const auto relation = relations.find(segment["id"].toString()); relation != relations.end())
            relation->second = segment["relative_to"].toString();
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
    for (const QJsonValue segment : SegmentsOf(json)) {
        const auto slot = std::ranges::find(m_slots, segment["id"].toString(), &TextSlot::id);
        if (slot == m_slots.end())
            continue;
        ReadPlacement(segment.toObject(), *slot);
        ApplySlotContent(*slot, segment.toObject());
    }
    m_layoutDirty = true;
    return true;
}
