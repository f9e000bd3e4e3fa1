/*
 * Paints the track headers at the left edge of the view and flips a track's switches when their
 * icons are pressed. Each switch is a constant record of its place, its getter and setter on
 * U7Track, its icons and its event. Switches picks the records that suit the track's type, and
 * painting, the cursor and the press all go through it, so they agree on what is there. A press
 * changes the track under the cutter's mutex, then reports the change, tells the scene and shows
 * the current frame.
 */
#include "timeline/items/TimelineTrackItem.h"

#include "kit/Theme.h"
#include "timeline/TimelineCalls.h"
#include "timeline/TimelineColors.h"
#include "timeline/TimelineScene.h"
#include "timeline/items/ItemPainting.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

using namespace timeline;

namespace {

using TrackType = U7Track::TrackType;

constexpr int kIconSize = 12;
constexpr int kKindIconX = 7;
/// Around a switch's icon, where a press still counts.
constexpr int kSlack = 4;

const char* KindIcon(TrackType type)
{
    switch (type) {
    case TrackType::Audio: return "TrackAudio.png";
    case TrackType::Text: return "TrackText.png";
    case TrackType::Filter: return "TrackFilter.png";
    case TrackType::Effect: return "TrackEffect.png";
    case TrackType::Template: return "Template.png";
    default: return "TrackVideo.png";
    }
}

} // namespace

TimelineTrackHeaderColumn::TimelineTrackHeaderColumn()
{
    setZValue(ItemLayer::kHeaderColumn);
    setAcceptHoverEvents(true);
    setCursor(Qt::ArrowCursor);
}

void TimelineTrackHeaderColumn::Cover(const QRectF& visible)
{
    setPos(visible.topLeft());
    SetBounds({0, 0, TimeScale::kOriginX, visible.height()});
}

void TimelineTrackHeaderColumn::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->fillRect(boundingRect(), Theme::kPanel);
    painter->fillRect(boundingRect().adjusted(TimeScale::kOriginX - 1, 0, 0, 0), Theme::kLine);
}

void TimelineTrackHeaderColumn::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    event->accept();
}

// The member pointers let one paint loop and one press handler serve every switch; a new switch
// needs a record and a place in Switches.
struct TimelineTrackItem::Switch {
    int x;
    bool (U7Track::*isOn)() const;
    void (U7Track::*set)(bool);
    const char* onIcon;
    const char* offIcon;
    const char* event;
    /// The event's parameter, and the state of the switch in which that is 1.
    const char* parameter;
    bool reportedState;
};

TimelineTrackItem::TimelineTrackItem(TimelineScene& scene, U7Track& track) : m_scene(scene), m_track(track)
{
    setZValue(ItemLayer::kHeader);
    setAcceptHoverEvents(true);
    SetBounds(QRectF(0, 0, TimeScale::kOriginX, TrackRows::HeightOf(track.GetType())));
}

std::vector<const TimelineTrackItem::Switch*> TimelineTrackItem::Switches() const
{
    // The records are static, so the pointers handed out stay valid after the returned vector is
    // gone. The lock is the track's enable flag seen the other way round: is_locked is 1 when the
    // flag is false.
    static constexpr Switch kLock{33,         &U7Track::GetEnable,   &U7Track::SetEnable, "TrackLock2x.png",
                                  "Lock.png", "timeline_track_lock", "is_locked",         false};
    static constexpr Switch kPicture{59,
                                     &U7Track::GetEnableVideo,
                                     &U7Track::SetEnableVideo,
                                     "TrackVisible2x.png",
                                     "Invisible.png",
                                     "timeline_track_visible",
                                     "is_visible",
                                     true};
    static constexpr Switch kSound{85,
                                   &U7Track::GetEnableAudio,
                                   &U7Track::SetEnableAudio,
                                   "TrackAudioPlay2x.png",
                                   "Mute.png",
                                   "timeline_track_mute",
                                   "is_muted",
                                   false};
    switch (m_track.GetType()) {
    case TrackType::Audio: return {&kLock, &kSound};
    case TrackType::Text:
    case TrackType::Filter:
    case TrackType::Effect: return {&kLock, &kPicture};
    default: return {&kLock, &kPicture, &kSound};
    }
}

QRectF TimelineTrackItem::IconRect(int x) const
{
    return QRectF(x, (boundingRect().height() - kIconSize) / 2, kIconSize, kIconSize);
}

const TimelineTrackItem::Switch* TimelineTrackItem::SwitchAt(const QPointF& point) const
{
    for (const Switch* each : Switches()) {
        // The icon at 33 takes presses from 29 to 49 and the one at 59 from 55 to 75, so the areas
        // do not overlap. A larger slack or closer icons would let the first match win.
        if (IconRect(each->x).adjusted(-kSlack, -kSlack, kSlack, kSlack).contains(point))
            return each;
    }
    return nullptr;
}

void TimelineTrackItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // Leaves the last pixel on the right free, where the column beneath draws its line.
    painter->fillRect(boundingRect().adjusted(0, 0, -1, 0), TimelineColors::kHeader);
    DrawIcon(painter, IconRect(kKindIconX), KindIcon(m_track.GetType()));
    for (const Switch* each : Switches())
        DrawIcon(painter, IconRect(each->x), (m_track.*each->isOn)() ? each->onIcon : each->offIcon);
}

void TimelineTrackItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    setCursor(SwitchAt(event->pos()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TimelineTrackItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Accepted before the switch is looked for, so a press beside the icons does not reach items
    // beneath the header either.
    event->accept();
    const Switch* pressed = SwitchAt(event->pos());
    if (!pressed || event->button() != Qt::LeftButton)
        return;
    const bool on = !(m_track.*pressed->isOn)();
    {
        // Held for the setter alone; the report, the scene and the frame that follow run with this
        // lock released.
        const std::lock_guard lock(Cutter().Mutex());
        (m_track.*pressed->set)(on);
    }
    // Turning the sound off makes on false, which equals its reportedState, so is_muted is 1;
    // turning the picture off gives is_visible 0.
    ReportEvent(pressed->event, {{pressed->parameter, on == pressed->reportedState ? 1 : 0}});
    m_scene.TrackEnableChanged(m_track);
    ShowCurrentFrame();
}
