#pragma once

#include "clipmodel/U7Track.h"

#include <vector>

class SceneBaseContainer;

/// Where each track's row lies, top to bottom in the scene. Track 0 is the bottom row. A plain value.
class TrackRows {
public:
    struct Row {
        U7Track::TrackType type;
        bool locked;
        int top;
        int height;
        /// Above `top`, for the keyframe curve panel and its gap.
        int reserved = 0;

        int Bottom() const { return top + height; }
    };
    /// Where a clip lands.
    struct Target {
        /// The track to join, or the index at which to insert a new one; -1 is above all.
        int track = -1;
        bool existing = false;
    };

    /// Room above one track's row.
    struct Reserve {
        int track = -1;
        int height = 0;
    };

    static int HeightOf(U7Track::TrackType type);

    TrackRows() = default;
    /// The rows are centred in a view that has room for them.
    TrackRows(const SceneBaseContainer& draft, int viewHeight);
    TrackRows(const SceneBaseContainer& draft, int viewHeight, Reserve reserve);

    int Count() const { return static_cast<int>(m_rows.size()); }
    const Row& operator[](int track) const { return m_rows[track]; }
    int SceneHeight() const { return m_sceneHeight; }
    /// -1 between and beyond the rows.
    int TrackAt(double y) const;
    Target TargetAt(ResourceType type, double y) const;
    bool IsLocked(const Target& target) const { return target.existing && m_rows[target.track].locked; }

private:
    std::vector<Row> m_rows;
    int m_sceneHeight = 0;
};
