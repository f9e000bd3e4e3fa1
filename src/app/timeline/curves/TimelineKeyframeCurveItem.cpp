// The panel's state: its clip, rows, value range, geometry and toolbar.

#include "timeline/curves/TimelineKeyframeCurveItem.h"

#include "clipmodel/U7AnimPropertyInterface.h"
#include "clipmodel/U7TrackClip.h"
#include "kit/Translations.h"
#include "timeline/TimelineCalls.h"
#include "timeline/TimelineScene.h"
#include "timeline/items/SizedItem.h"
#include "timeline/items/TimelineBar.h"

#include <QFontMetricsF>
#include <QTimer>

#include <algorithm>
#include <cfloat>
#include <cmath>

using namespace timeline;

namespace {

// Insets the plot at the top and bottom of the graph band. With a band of 120 pixels the plot is
// 100 tall, the height that the examples below use.
constexpr double kPlotMargin = 10;
constexpr double kBottomMargin = 6;
constexpr double kMinPanelWidth = 480;
// Floor for the clip's width, and the width used when there is no clip or scene, so the time axis
// gets a positive width.
constexpr double kMinClipWidth = 10;
constexpr double kHeaderWidth = TimeScale::kOriginX;
/// Samples between two keys when the value range is fitted.
constexpr int kFitSamples = 32;
constexpr double kMinHandleLength = 16;
constexpr int kButtonFontPixels = 11;
/// The least room left of the buttons for the current row's name and value.
constexpr double kMinInfoWidth = 100;

// The text is the untranslated source string; it goes through Tr() at each use, so the table can
// be constexpr and still follow the current language.
struct ButtonText {
    TimelineKeyframeCurveItem::ButtonId id;
    const char* text;
};

/// Right to left, as they are laid out; after the symbols comes the wider gap.
constexpr ButtonText kPresetButtons[] = {
    {TimelineKeyframeCurveItem::ButtonId::Hold, QT_TR_NOOP("定格")},
    {TimelineKeyframeCurveItem::ButtonId::EaseInOut, QT_TR_NOOP("缓动")},
    {TimelineKeyframeCurveItem::ButtonId::EaseOut, QT_TR_NOOP("缓出")},
    {TimelineKeyframeCurveItem::ButtonId::EaseIn, QT_TR_NOOP("缓入")},
    {TimelineKeyframeCurveItem::ButtonId::Linear, QT_TR_NOOP("线性")},
};

/// The width that shows every button there may be, in the current language, and the row's name and value beside them:
/// the buttons end 6 pixels left of the right edge, 4 apart and 12 after the symbols, and the name and value keep 8
/// pixels to each side.
double ToolbarWidth()
{
    // Must be the font and the 14-pixel padding that BuildButtons() lays out with, or the reserved
    // width no longer matches the buttons.
    QFont font;
    font.setPixelSize(kButtonFontPixels);
    const QFontMetricsF metrics(font);
    // The fit button counts although it shows only after a manual zoom, so the panel's width does
    // not change when it appears. The close button is left out because it sits in the title row.
    QStringList texts = {Tr("适配"), "▶", "◆", "◀"};
    for (const ButtonText& preset : kPresetButtons)
        texts << Tr(preset.text);
    // 130 pixels before any button. The loop adds a gap of 4 after each text, so the one wide gap
    // needs just 12 - 4 more here. A text 22 pixels wide then adds 22 + 14 + 4 = 40.
    double width = 6 + kMinInfoWidth + 16 + 12 - 4;
    for (const QString& text : texts)
        width += metrics.horizontalAdvance(text) + 14 + 4;
    return width;
}

} // namespace

TimelineKeyframeCurveItem::TimelineKeyframeCurveItem(TimelineScene* scene) : m_scene(scene)
{
    setZValue(ItemLayer::kCurvePanel);
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);
    // LivePreview() has a timer to measure against from the start; an unstarted QElapsedTimer
    // gives no defined elapsed time.
    m_previewTimer.start();
}

// Looks the clip up by id on each call. Callers fetch it once per method, check for null and do
// not store it, because an edit elsewhere may remove the clip.
U7TrackClip* TimelineKeyframeCurveItem::Clip() const
{
    return KeyframeCurveOps::ResolveClip(m_clipId);
}

double TimelineKeyframeCurveItem::ClipWidth() const
{
    const U7TrackClip* clip = Clip();
    if (!clip || !m_scene)
        return kMinClipWidth;
    return std::max(m_scene->Scale().WidthOf(clip->GetDuration()), kMinClipWidth);
}

// At least 1, also for an empty or vanished clip, so that Axis() has a positive frame count to
// spread over the width.
int TimelineKeyframeCurveItem::DurationFrames() const
{
    const U7TrackClip* clip = Clip();
    return clip ? std::max(clip->GetDuration().getFrameNo(), 1) : 1;
}

// Linear, with m_min at the plot's bottom and m_max at its top, as item y grows downwards. With a
// range of 0 to 1, the value 0.25 lies 25 pixels above the bottom. Values outside the range are
// not clamped and land outside the plot.
double TimelineKeyframeCurveItem::ValueToY(double value) const
{
    const QRectF plot = PlotRect();
    // An empty range would divide by zero; its values go to the middle instead.
    if (m_max - m_min <= 0)
        return plot.center().y();
    return plot.bottom() - plot.height() * (value - m_min) / (m_max - m_min);
}

// The inverse of ValueToY(): 25 pixels above the bottom of a 0 to 1 range gives 0.25 again. A y
// outside the plot extrapolates beyond the range.
double TimelineKeyframeCurveItem::YToValue(double y) const
{
    const QRectF plot = PlotRect();
    if (plot.height() <= 0)
        return m_min;
    return m_min + (m_max - m_min) * (plot.bottom() - y) / plot.height();
}

int TimelineKeyframeCurveItem::RowsShown() const
{
    return m_rows.empty() ? 1 : std::min(static_cast<int>(m_rows.size()), kMaxRowsShown);
}

// With 3 rows the toolbar starts at 3 * 20 + 22 = 82, the graph at 106, and the panel is 232 high.
// An empty row list still takes one row's height.
double TimelineKeyframeCurveItem::ToolbarTop() const
{
    return RowsShown() * kRowHeight + kTitleHeight;
}

// As wide as the clip, not the panel, which may be wider; this keeps a frame in the graph under
// the same frame of the timeline.
QRectF TimelineKeyframeCurveItem::GraphRect() const
{
    return {0, ToolbarTop() + kToolbarHeight, ClipWidth(), kGraphHeight};
}

QRectF TimelineKeyframeCurveItem::PlotRect() const
{
    return GraphRect().adjusted(0, kPlotMargin, 0, -kPlotMargin);
}

int TimelineKeyframeCurveItem::PanelHeight() const
{
    return static_cast<int>(ToolbarTop() + kToolbarHeight + kGraphHeight + kBottomMargin);
}

void TimelineKeyframeCurveItem::VisibleRange(double& left, double& right) const
{
    left = 0;
    right = m_width;
    if (!m_scene || m_scene->views().isEmpty())
        return;
    const QRectF visible = m_scene->VisibleRect();
    // Subtracting x() turns scene coordinates into item coordinates. The left limit starts after
    // the pinned headers and does not go below the panel's own edge.
    left = std::max(visible.left() + kHeaderWidth - x(), 0.0);
    // Not less than left, so a panel scrolled out of view gives an empty range instead of an
    // inverted one.
    right = std::max(std::min(visible.right() - x(), m_width), left);
}

double TimelineKeyframeCurveItem::TitleTop() const
{
    if (!m_scene || m_scene->views().isEmpty())
        return 0;
    const double underRuler = m_scene->VisibleRect().top() + TimelineBar::kHeight - y();
    // With the ruler's lower edge at scene y 130 and the panel at 100, the title moves down to 30.
    // The upper limit keeps it inside the panel; the inner max matters before the first
    // UpdateGeometry(), when m_height is 0 and std::clamp would get its bounds in the wrong order,
    // which is undefined.
    return std::clamp(underRuler, 0.0, std::max(m_height - kTitleHeight, 0.0));
}

bool TimelineKeyframeCurveItem::InTitle(const QPointF& point) const
{
    const double top = TitleTop();
    // Tests the lower edge alone, so points of the panel above a title that has moved down count
    // as title too.
    return point.y() < top + kTitleHeight;
}

int TimelineKeyframeCurveItem::ValueDecimals() const
{
    const double span = std::abs(m_max - m_min);
    // The wider the range, the fewer decimals: a span of 2 shows two, 30 shows one, 200 shows
    // none.
    return span <= 5 ? 2 : span <= 50 ? 1 : 0;
}

QString TimelineKeyframeCurveItem::FormatValue(double value) const
{
    return QString::number(value, 'f', ValueDecimals());
}

// Null when the clip has gone, when no row is current, or when the property does not support curve
// editing. Callers must allow for each of these.
U7AnimPropertyInterface* TimelineKeyframeCurveItem::CurrentProp() const
{
    U7TrackClip* clip = Clip();
    U7AnimPropertyInterface* property = clip && m_propId >= 0 ? clip->GetAnimProperty(m_propId) : nullptr;
    return property && property->SupportsCurveEditing() ? property : nullptr;
}

int TimelineKeyframeCurveItem::CurrentRowIndex() const
{
    const auto row = std::ranges::find_if(
        m_rows, [this](const Row& each) { return each.propId == m_propId && each.channel == m_channel; });
    return row == m_rows.end() ? -1 : static_cast<int>(row - m_rows.begin());
}

int TimelineKeyframeCurveItem::PlayheadOffset() const
{
    const U7TrackClip* clip = Clip();
    return clip ? clip->GetOffsetFrame(Cutter().GetCurTime()) : -1;
}

QPointF TimelineKeyframeCurveItem::KeyPoint(int key) const
{
    const U7AnimPropertyInterface* property = CurrentProp();
    return {FrameToX(key), ValueToY(property ? property->GetKeyChannelValue(key, m_channel) : 0.0)};
}

// Finds where a key's tangent handle is drawn and grabbed. Returns false and leaves out untouched
// when the key is missing, has no neighbour on that side, or the segment there holds its value.
bool TimelineKeyframeCurveItem::HandlePoint(int key, bool inSide, QPointF& out) const
{
    const U7AnimPropertyInterface* property = CurrentProp();
    if (!property || !property->HasKey(key))
        return false;
    const int neighbour = inSide ? property->GetPrevKeyTime(key) : property->GetNextKeyTime(key);
    if (neighbour < 0)
        return false;
    // A segment that holds its value has no handles.
    const int segmentStart = inSide ? neighbour : key;
    // The mode is stored at the key that starts the segment, so the incoming side has to ask the
    // previous key.
    if (property->GetKeyMeta(segmentStart).outMode == AnimTangentMode::Step)
        return false;
    const AnimChannelTangent tangent = property->GetKeyTangent(key, m_channel);
    const double slope = inSide ? tangent.inSlope : tangent.outSlope;
    const double weight = inSide ? tangent.inWeight : tangent.outWeight;
    // Signed distance in frames: a share of the segment given by the weight, negative on the
    // incoming side. For a key at 10 with its neighbour at 40, a weight of 0.5 and a slope of 2,
    // the handle lies at frame 25, 30 above the key's value.
    const double reach = weight * (inSide ? -1 : 1) * std::abs(key - neighbour);
    const QPointF point = KeyPoint(key);
    const double value = property->GetKeyChannelValue(key, m_channel);
    // Measured in pixels, after both axes are mapped, so the minimum length below holds at any
    // zoom.
    QPointF vector = QPointF(FrameToX(key + reach), ValueToY(value + slope * reach)) - point;
    const double length = std::hypot(vector.x(), vector.y());
    if (length < kMinHandleLength) {
        // A short handle keeps its direction and is stretched: one of 4 pixels is multiplied by 4.
        // One of almost no length has no direction to keep and is laid out flat, away from the key
        // on its own side.
        vector = length < 1e-6 ? QPointF(inSide ? -kMinHandleLength : kMinHandleLength, 0)
                               : vector * (kMinHandleLength / length);
    }
    out = point + vector;
    return true;
}

void TimelineKeyframeCurveItem::RebuildRows(U7TrackClip* clip)
{
    m_rows.clear();
    if (clip) {
        clip->ForEachAnimProperty([&](const U7AnimPropertyInterface* property) {
            if (!property->SupportsCurveEditing() || property->GetKeyCount() == 0)
                return;
            const int channels = property->GetChannelCount();
            for (int channel = 0; channel < channels; ++channel)
                m_rows.push_back({property->GetId(), channel,
                                  KeyframeCurveOps::PropertyName(clip, property->GetId(), channel, channels)});
        });
    }
    // Makes the order independent of how the clip enumerates its properties and keeps a property's
    // channels together.
    std::ranges::sort(m_rows, [](const Row& a, const Row& b) {
        return std::pair(a.propId, a.channel) < std::pair(b.propId, b.channel);
    });
    // Keeps the scroll position valid when rows vanish: with 8 rows and 6 shown, the first row is
    // at most 2.
    m_firstRow = std::min(m_firstRow, std::max(static_cast<int>(m_rows.size()) - kMaxRowsShown, 0));
}

// Starts afresh for the clip: selection, scrolling and zoom are reset before the rows are built
// and one is chosen. A null clip leaves no rows, no current property and the default value range.
void TimelineKeyframeCurveItem::SetClip(U7TrackClip* clip, int propId, int keyOffset)
{
    m_clipId = clip ? clip->GetIDString() : QString();
    m_selected.clear();
    m_anchor = -1;
    m_manualZoom = false;
    m_firstRow = 0;
    m_propId = -1;
    m_channel = 0;
    RebuildRows(clip);

    // A given property id decides alone; without one, the first row whose property has a key at
    // the offset is taken. If neither matches, the first row becomes current. The clip is not null
    // here, as a null clip has no rows to test.
    const auto row = std::ranges::find_if(m_rows, [&](const Row& each) {
        if (propId >= 0)
            return each.propId == propId;
        const U7AnimPropertyInterface* property = keyOffset >= 0 ? clip->GetAnimProperty(each.propId) : nullptr;
        return property && property->HasKey(keyOffset);
    });
    if (row != m_rows.end()) {
        const int index = static_cast<int>(row - m_rows.begin());
        // Scrolls just far enough to make the row the last one shown: index 8 gives a first row of
        // 3.
        if (index >= m_firstRow + kMaxRowsShown)
            m_firstRow = index - (kMaxRowsShown - 1);
        m_propId = row->propId;
        m_channel = row->channel;
    } else if (!m_rows.empty()) {
        m_propId = m_rows.front().propId;
        m_channel = m_rows.front().channel;
    }
    // Asks the property again, because the fallback row may have no key at that offset; then
    // nothing is selected.
    if (const U7AnimPropertyInterface* property = CurrentProp();
        property && keyOffset >= 0 && property->HasKey(keyOffset)) {
        m_selected = {keyOffset};
        m_anchor = keyOffset;
    }
    FitY();
    update();
}

bool TimelineKeyframeCurveItem::Refresh()
{
    U7TrackClip* clip = Clip();
    if (!clip)
        return false;
    RebuildRows(clip);
    // The current row can vanish when its last key is deleted. Another channel of the same
    // property is preferred, then the first row, then none.
    if (CurrentRowIndex() < 0) {
        const auto same = std::ranges::find(m_rows, m_propId, &Row::propId);
        const auto row = same != m_rows.end() ? same : m_rows.begin();
        m_propId = row != m_rows.end() ? row->propId : -1;
        m_channel = row != m_rows.end() ? row->channel : 0;
    }
    KeepSelectionOnCurrentProp();
    // Refitting during a drag would shift the scale under the pointer, and after a manual zoom it
    // would discard the user's range.
    if (m_drag.kind == DragKind::None && !m_manualZoom)
        FitY();
    update();
    return true;
}

void TimelineKeyframeCurveItem::KeepSelectionOnCurrentProp()
{
    const U7AnimPropertyInterface* property = CurrentProp();
    std::erase_if(m_selected, [property](int key) { return !property || !property->HasKey(key); });
    // The anchor must be a selected key or -1. When its key is gone it moves to the earliest one
    // left, as the set is ordered.
    if (!m_selected.contains(m_anchor))
        m_anchor = m_selected.empty() ? -1 : *m_selected.begin();
}

void TimelineKeyframeCurveItem::UpdateGeometry(double x, double y)
{
    // Qt needs this before anything that boundingRect() reads changes, here m_width and m_height.
    // SetClip() and Refresh() may change the number of rows but not m_height, so a new height
    // takes effect only here.
    prepareGeometryChange();
    m_width = std::max({kMinPanelWidth, ClipWidth(), ToolbarWidth()});
    m_height = PanelHeight();
    setPos(x, y);
    update();
}

void TimelineKeyframeCurveItem::SelectRow(int index)
{
    if (index < 0 || index >= static_cast<int>(m_rows.size()))
        return;
    const int previous = m_propId;
    m_propId = m_rows[index].propId;
    m_channel = m_rows[index].channel;
    // Channels of one property share their keys, so moving between them keeps the selection as it
    // is.
    if (m_propId != previous)
        KeepSelectionOnCurrentProp();
    m_manualZoom = false;
    FitY();
    update();
}

void TimelineKeyframeCurveItem::FitY()
{
    const U7AnimPropertyInterface* property = CurrentProp();
    if (!property) {
        m_min = 0;
        m_max = 1;
        return;
    }
    double low = DBL_MAX;
    double high = -DBL_MAX;
    const auto take = [&](double value) {
        low = std::min(low, value);
        high = std::max(high, value);
    };
    const std::vector<int> keys = property->GetKeyTimes();
    for (std::size_t index = 0; index < keys.size(); ++index) {
        take(property->GetKeyChannelValue(keys[index], m_channel));
        if (index + 1 == keys.size())
            break;
        const double span = keys[index + 1] - keys[index];
        // A curve can overshoot its keys, so the space between them is sampled as well. The span
        // is a double, which gives fractional frames: keys at 0 and 10 are sampled every 0.3125
        // frames.
        for (int sample = 1; sample < kFitSamples; ++sample)
            take(property->EvaluateChannel(keys[index] + span * sample / kFitSamples, m_channel));
    }
    if (keys.empty())
        low = high = property->EvaluateChannel(0, m_channel);
    // A tenth of the span on each side: 0 to 100 becomes -10 to 110. A flat curve gets a fixed
    // margin so that the range is not empty: a constant 1 gives 0.5 to 1.5, a constant 200 gives
    // 190 to 210.
    const double margin = high - low >= 1e-9 ? (high - low) * 0.1 : std::abs(high) <= 5 ? 0.5 : 10;
    m_min = low - margin;
    m_max = high + margin;
}

KeyframeCurveTarget TimelineKeyframeCurveItem::SelectionTarget() const
{
    KeyframeCurveTarget target{m_clipId, {}};
    for (const int key : m_selected)
        target.keys.emplace_back(m_propId, key);
    return target;
}

// Builds the buttons anew from the current state, with their places in item coordinates. Close has
// its rectangle at once; the others are laid out at the end, in the order they were added, from
// right to left.
std::vector<TimelineKeyframeCurveItem::Button> TimelineKeyframeCurveItem::BuildButtons() const
{
    double left = 0;
    double right = 0;
    VisibleRange(left, right);
    std::vector<Button> buttons = {{ButtonId::Close, "✕", QRectF(right - 22, TitleTop() + 3, 16, 16), true, false}};

    const U7AnimPropertyInterface* property = CurrentProp();
    const U7TrackClip* clip = Clip();
    const int playhead = PlayheadOffset();
    if (m_manualZoom)
        buttons.push_back({ButtonId::Fit, Tr("适配"), {}, true, false});
    buttons.push_back({ButtonId::NextKey, "▶", {}, property && property->GetNextKeyTime(playhead) >= 0, false});
    // Filled when a key lies at the playhead, hollow otherwise. The limits on the playhead match
    // those that OnButton() checks before it edits.
    buttons.push_back({ButtonId::ToggleKey,
                       property && property->HasKey(playhead) ? "◆" : "◇",
                       {},
                       property && clip && playhead >= 0 && playhead <= clip->GetLastKeyFrameOffset(),
                       false});
    buttons.push_back({ButtonId::PrevKey, "◀", {}, property && property->GetPrevKeyTime(playhead) >= 0, false});
    // A preset shapes the segments between keys, so it needs a selection and at least two keys.
    const bool presets = property && !m_selected.empty() && property->GetKeyCount() >= 2;
    const AnimEasePreset common = presets ? KeyframeCurveOps::CurrentPreset(SelectionTarget()) : AnimEasePreset::Custom;
    for (const ButtonText& preset : kPresetButtons)
        buttons.push_back({preset.id,
                           Tr(preset.text),
                           {},
                           presets,
                           presets && static_cast<int>(common) == static_cast<int>(preset.id)});

    QFont font;
    font.setPixelSize(kButtonFontPixels);
    const QFontMetricsF metrics(font);
    double x = right - 6;
    for (Button& button : buttons) {
        if (button.id == ButtonId::Close)
            continue;
        const double width = metrics.horizontalAdvance(button.text) + 14;
        // x is the right edge of the next button. Starting at 594, a button 34 wide covers 560 to
        // 594, and the next one ends at 556.
        x -= width;
        button.rect = QRectF(x, ToolbarTop() + 3, width, 18);
        x -= button.id == ButtonId::PrevKey ? 12 : 4;
    }
    return buttons;
}

// The result points into the given vector, so it is valid only while that vector lives and is
// unchanged. Disabled buttons are returned too.
const TimelineKeyframeCurveItem::Button* TimelineKeyframeCurveItem::HitButton(const std::vector<Button>& buttons,
                                                                              const QPointF& point) const
{
    const auto hit = std::ranges::find_if(buttons, [&point](const Button& each) { return each.rect.contains(point); });
    return hit == buttons.end() ? nullptr : &*hit;
}

void TimelineKeyframeCurveItem::OnButton(ButtonId id)
{
    U7AnimPropertyInterface* property = CurrentProp();
    const int playhead = PlayheadOffset();
    switch (id) {
    case ButtonId::Close:
        // Not from within the press handler, which runs on this item.
        QTimer::singleShot(0, m_scene, [scene = m_scene] { scene->HideKeyframeCurve(); });
        return;
    case ButtonId::PrevKey:
    case ButtonId::NextKey:
        if (property) {
            const int key =
                id == ButtonId::PrevKey ? property->GetPrevKeyTime(playhead) : property->GetNextKeyTime(playhead);
            // Negative when there is no key on that side of the playhead; the selection then stays
            // as it is.
            if (key >= 0)
                SelectKey(key, false, true);
        }
        break;
    case ButtonId::ToggleKey:
        if (U7TrackClip* clip = Clip();
            clip && property && playhead >= 0 && playhead <= clip->GetLastKeyFrameOffset()) {
            if (property->HasKey(playhead))
                KeyframeCurveOps::EditWithUndo(clip, {m_propId}, [=] { return property->RemoveKey(playhead); });
            else
                InsertKeyAt(playhead);
        }
        break;
    case ButtonId::Fit:
        m_manualZoom = false;
        FitY();
        break;
    // The remaining ids are 1 to 5, which have the same numbers as the presets, so the cast needs
    // no table.
    default: KeyframeCurveOps::ApplyPreset(SelectionTarget(), static_cast<AnimEasePreset>(id));
    }
    update();
}
