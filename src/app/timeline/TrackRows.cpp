/*
 * Stacks the draft's tracks into rows from the bottom up, and turns a pointer height back into a
 * track or a place to insert one. The constructor does the whole layout once; TrackAt and TargetAt
 * only read its rows, so a changed draft needs a new object.
 */
#include "timeline/TrackRows.h"

#include "clipmodel/SceneBaseContainer.h"

#include <algorithm>

namespace {

using TrackType = U7Track::TrackType;

constexpr int kRowGap = 4;
/// Half above the rows and half below.
constexpr int kSpareHeight = 220;

} // namespace

int TrackRows::HeightOf(TrackType type)
{
    switch (type) {
    case TrackType::Audio: return 44;
    case TrackType::Text:
    case TrackType::Filter:
    case TrackType::Effect: return 20;
    default: return 72;
    }
}

TrackRows::TrackRows(const SceneBaseContainer& draft, int viewHeight) : TrackRows(draft, viewHeight, Reserve()) {}

TrackRows::TrackRows(const SceneBaseContainer& draft, int viewHeight, Reserve reserve) : m_sceneHeight(viewHeight)
{
    // Starts one gap below zero, as n rows have n - 1 gaps. An audio row under a 72 high one gives
    // -4 + 48 + 76 = 120; in a view of 400 the rows then span 140 to 260, with 140 free on both
    // sides.
    int total = -kRowGap;
    for (int index = 0; index < draft.GetTrackCount(); ++index) {
        const U7Track& track = *draft.GetTrack(index);
        const int reserved = index == reserve.track ? reserve.height + kRowGap : 0;
        m_rows.push_back({track.GetType(), !track.GetEnable(), 0, HeightOf(track.GetType()), reserved});
        total += reserved + m_rows.back().height + kRowGap;
    }
    if (m_rows.empty())
        return;
    m_sceneHeight = std::max(viewHeight, total + kSpareHeight);
    int bottom = (m_sceneHeight - total) / 2 + total;
    for (Row& row : m_rows) {
        row.top = bottom - row.height;
        bottom = row.top - row.reserved - kRowGap;
    }
}

int TrackRows::TrackAt(double y) const
{
    const auto row = std::ranges::find_if(
        m_rows, [y](const Row& each) { return y >= each.top - each.reserved && y <= each.Bottom(); });
    return row == m_rows.end() ? -1 : static_cast<int>(row - m_rows.begin());
}

TrackRows::Target TrackRows::TargetAt(ResourceType type, double y) const
{
    const TrackType wanted = U7Track::toTrackType(type);
    const int over = TrackAt(y);
    if (over >= 0 && m_rows[over].type == wanted)
        return {over, true};

    // A new track goes between the rows nearest to the pointer, but sound stays below everything else.
    int index =
        static_cast<int>(std::ranges::count_if(m_rows, [y](const Row& row) { return y < row.top + row.height / 2.0; }));
    // Relies on the audio tracks having the lowest indices. With one audio row below one other
    // row, text dropped under both gets max(0, 1) = 1 and goes between them.
    const int audioRows = static_cast<int>(std::ranges::count(m_rows, TrackType::Audio, &Row::type));
    index = wanted == TrackType::Audio ? std::min(index, audioRows) : std::max(index, audioRows);
    return {index < Count() ? index : -1, false};
}
