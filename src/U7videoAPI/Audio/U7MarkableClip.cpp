/*
 * Keeps a clip's marks and beat markers in one MarkState and carries that state to and from a text
 * parameter map and a binary stream. New entries go through MarkPositionAt, which the concrete
 * clip supplies, so what is stored is a position in the material and not a timeline time. The text
 * form joins entries with ',' and ';' and a beat's fields with '|', and the readers at the top
 * split on the same characters. The stream form has no separators and relies on one fixed field
 * order in serialize and deserialize.
 */
#include "Audio/U7MarkableClip.h"

#include "clipmodel/StreamIO.h"

#include <QStringList>

namespace {

using BeatMarker = U7MarkableClip::BeatMarker;
using MarkState = U7MarkableClip::MarkState;

constexpr auto kMarksKey = "clip_marks";
constexpr auto kBeatMarkersKey = "clip_beat_markers_v2";
/// Read from older drafts, never written.
constexpr auto kLegacyBeatsKey = "clip_auto_beat_marks_v1";

// A missing key gives an empty list and empty pieces are dropped, so "5,,9" gives "5" and "9".
QStringList ListIn(const ParamMap& parameters, const char* key, QChar separator)
{
    const auto found = parameters.find(key);
    return found == parameters.end() ? QStringList()
                                     : QString::fromStdString(found->second).split(separator, Qt::SkipEmptyParts);
}

// Text that is not wholly a number, such as "12a", gives nullopt, which keeps it apart from a real
// position 0.
std::optional<std::int64_t> ToPosition(const QString& text)
{
    bool ok = false;
    const std::int64_t position = text.toLongLong(&ok);
    return ok ? std::optional(position) : std::nullopt;
}

/// "time|id|source|mode"
void ReadBeatMarker(const QString& record, MarkState& state)
{
    // Empty parts are kept here, so "40||s|1" still has four fields and is turned down for its
    // empty id.
    const QStringList fields = record.split('|');
    if (fields.size() != 4 || fields[1].isEmpty() || fields[2].isEmpty())
        return;
    bool hasMode = false;
    const int mode = fields[3].toInt(&hasMode);
    if (const auto time = ToPosition(fields[0]); time && hasMode)
        state.beatMarkers.push_back({*time, fields[1].toStdString(), fields[2].toStdString(), mode});
}

/// "time:source|source|...". Older drafts also listed each beat among the marks.
void ReadLegacyBeats(const QStringList& groups, MarkState& state)
{
    std::map<QString, int> countBySource;
    for (const QString& group : groups) {
        // Without a colon, section() would return the whole text, and a bare "500" would pass for
        // a time.
        const auto time = group.contains(':') ? ToPosition(group.section(':', 0, 0)) : std::nullopt;
        if (!time)
            continue;
        // The number in the id counts per source: "500:a|b" followed by "900:a" gives legacy-1 for
        // a, legacy-1 for b and legacy-2 for a.
        for (const QString& source : group.section(':', 1).split('|', Qt::SkipEmptyParts))
            state.beatMarkers.push_back(
                {*time, "legacy-" + std::to_string(++countBySource[source]), source.toStdString(), 0});
        // Works because SetParameters has filled the marks before it calls this.
        state.marks.erase(*time);
    }
}

} // namespace

bool U7MarkableClip::AddMark(const U7Time& time, std::int64_t& position)
{
    // The position is handed out even on failure, so the caller then sees the negative value. A
    // second mark at a position already in the set changes nothing and still returns true.
    position = MarkPositionAt(time);
    if (position < 0)
        return false;
    m_state.marks.insert(position);
    return true;
}

bool U7MarkableClip::AddBeatMarker(const U7Time& time, const std::string& id, const std::string& source, int mode,
                                   std::int64_t& position)
{
    position = MarkPositionAt(time);
    if (position < 0 || id.empty() || source.empty())
        return false;
    // Unlike the marks, beat markers are not merged: they keep the order of adding, and several
    // may share a position.
    m_state.beatMarkers.push_back({position, id, source, mode});
    return true;
}

bool U7MarkableClip::RemoveMark(std::int64_t position)
{
    return m_state.marks.erase(position) > 0;
}

void U7MarkableClip::ClearBeatMarkers(const std::string& source)
{
    std::erase_if(m_state.beatMarkers, [&](const BeatMarker& beat) { return source.empty() || beat.source == source; });
}

void U7MarkableClip::RebindBeatMarkerSource(const std::string& source)
{
    if (source.empty())
        return;
    for (BeatMarker& beat : m_state.beatMarkers)
        beat.source = source;
}

void U7MarkableClip::KeepMarksFrom(std::int64_t position, const std::string& source)
{
    // A mark exactly at the position stays: {100, 200, 300} kept from 200 leaves {200, 300}.
    m_state.marks.erase(m_state.marks.begin(), m_state.marks.lower_bound(position));
    RebindBeatMarkerSource(source);
}

void U7MarkableClip::GetParameters(ParamMap& parameters, bool omitDefaults) const
{
    std::string marks;
    for (const std::int64_t mark : m_state.marks)
        marks += (marks.empty() ? "" : ",") + std::to_string(mark);
    // An empty text written here reads back as no marks.
    if (!omitDefaults || !marks.empty())
        parameters[kMarksKey] = marks;

    std::string beats;
    for (const BeatMarker& beat : m_state.beatMarkers)
        beats += (beats.empty() ? "" : ";") + std::to_string(beat.time) + '|' + beat.id + '|' + beat.source + '|' +
                 std::to_string(beat.mode);
    if (beats.empty())
        parameters.erase(kBeatMarkersKey);
    else
        parameters[kBeatMarkersKey] = beats;
    // Without beats the current key is gone too, and SetParameters would then turn to this one and
    // bring old beats back.
    parameters.erase(kLegacyBeatsKey);
}

void U7MarkableClip::SetParameters(const ParamMap& parameters)
{
    m_state = {};
    for (const QString& text : ListIn(parameters, kMarksKey, ',')) {
        if (const auto mark = ToPosition(text))
            m_state.marks.insert(*mark);
    }
    for (const QString& record : ListIn(parameters, kBeatMarkersKey, ';'))
        ReadBeatMarker(record, m_state);
    // The presence of the current key decides, not whether its records could be read.
    if (!parameters.contains(kBeatMarkersKey))
        ReadLegacyBeats(ListIn(parameters, kLegacyBeatsKey, ';'), m_state);
}

void U7MarkableClip::serialize(QDataStream& stream) const
{
    // The order of the writes is the format: marks, count, then time, id, source and mode of each
    // beat. deserialize must change along with it.
    StreamWriter write(stream);
    write(m_state.marks);
    write.Count(m_state.beatMarkers.size());
    for (const BeatMarker& beat : m_state.beatMarkers)
        write(beat.time, QString::fromStdString(beat.id), QString::fromStdString(beat.source), beat.mode);
}

void U7MarkableClip::deserialize(QDataStream& stream)
{
    StreamReader read(stream);
    // Filled apart from m_state, so a stream that fails halfway leaves the present marks as they
    // were.
    MarkState state;
    read(state.marks);
    // The braces matter: a braced list is evaluated left to right, so the fields are read in
    // stream order, which function arguments would not guarantee. The Ok() test ends the loop
    // early when the stream runs out before the count does.
    for (int left = read.Count(); left > 0 && read.Ok(); --left) {
        state.beatMarkers.push_back({read.Next<std::int64_t>(), read.Next<QString>().toStdString(),
                                     read.Next<QString>().toStdString(), read.Next<qint32>()});
    }
    if (read.Ok())
        m_state = std::move(state);
}
