#pragma once

#include "clipmodel/ParamMap.h"
#include "foundation/U7Time.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class QDataStream;

/// Mix-in of the clips that carry the user's marks and detected beats. Both are pinned to positions in the material
/// (in ms), so they stay on their sound when the clip is trimmed, moved or sped up. Guarded by the scene's lock.
class U7MarkableClip {
public:
    struct BeatMarker {
        std::int64_t time = 0;
        std::string id;
        /// The id of the clip that the detection ran on.
        std::string source;
        int mode = 0;

        bool operator==(const BeatMarker&) const = default;
    };

    struct MarkState {
        std::set<std::int64_t> marks;
        std::vector<BeatMarker> beatMarkers;

        bool operator==(const MarkState&) const = default;
    };

    virtual ~U7MarkableClip() = default;

    /// Both report the material position under `time`, and are false for a time outside the clip.
    virtual bool AddMark(const U7Time& time, std::int64_t& position);
    virtual bool AddBeatMarker(const U7Time& time, const std::string& id, const std::string& source, int mode,
                               std::int64_t& position);
    /// The marks as time-scaled material positions; these are not timeline times.
    virtual std::set<U7Time> GetMarks() const = 0;
    virtual U7Time LocalMarkToTimelineTime(std::int64_t position) const = 0;

    bool RemoveMark(std::int64_t position);
    /// Removes the beat markers of one source, or all of them for an empty text.
    void ClearBeatMarkers(const std::string& source);
    /// Makes the beat markers follow a clip's new id. An empty text changes nothing.
    void RebindBeatMarkerSource(const std::string& source);
    /// Drops the marks before a position and rebinds the beat markers.
    void KeepMarksFrom(std::int64_t position, const std::string& source);

    const MarkState& CaptureMarkState() const { return m_state; }
    void RestoreMarkState(MarkState state) { m_state = std::move(state); }

protected:
    /// The material position under a timeline time that lies on the clip; negative otherwise.
    virtual std::int64_t MarkPositionAt(const U7Time& time) const = 0;

    void GetParameters(ParamMap& parameters, bool omitDefaults) const;
    /// A map without the mark keys leaves the clip without marks.
    void SetParameters(const ParamMap& parameters);
    void serialize(QDataStream& stream) const;
    void deserialize(QDataStream& stream);

private:
    MarkState m_state;
};
