// The mirror of the draft, the layout and the zoom.

#include "timeline/TimelineScene.h"

#include "aimodels/U7FacePrivacyAnalyzer.h"
#include "clipmodel/U7TrackClip.h"
#include "media/U7ThumbnailStore.h"
#include "plugins/U7Transition.h"
#include "resources/ai/EnhanceTaskQueue.h"
#include "session/U7ProjectManager.h"
#include "timeline/TimelineCalls.h"
#include "timeline/curves/TimelineKeyframeCurveItem.h"
#include "timeline/items/ClipKindItems.h"
#include "timeline/items/TimeLineTransitionItem.h"
#include "timeline/items/TimelineBar.h"
#include "timeline/items/TimelineMarker.h"
#include "timeline/items/TimelinePrompt.h"
#include "timeline/items/TimelineTrackItem.h"

#include <QGraphicsView>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <unordered_set>

using namespace timeline;

namespace {

/// Beyond the last clip, counted from time 0.
constexpr int kSpareWidth = 200;
// Thumbnails that arrive within this time of the first one share its repaint.
constexpr int kThumbnailRepaintMs = 16;

// QGraphicsScene lists the items at a point from the top down, so this finds the topmost of the
// wanted type and looks past others lying over it.
template <class Item>
Item* TopItemAt(const QGraphicsScene& scene, const QPointF& point)
{
    for (QGraphicsItem* item : scene.items(point)) {
        if (auto* found = dynamic_cast<Item*>(item))
            return found;
    }
    return nullptr;
}

} // namespace

TimelineScene::TimelineScene(QObject* parent)
    : QGraphicsScene(0, 0, 800, 300, parent),
      m_bar(new TimelineBar(*this)),
      m_marker(new TimelineMarker(*this)),
      m_markerHandle(new TimelineVirtualMarker(*this)),
      m_headerColumn(new TimelineTrackHeaderColumn),
      m_prompt(new TimelinePrompt(*this))
{
    // The scene owns these five from here on. The clip, transition and header items are held by
    // the maps instead and leave the scene when erased.
    for (QGraphicsItem* item :
         std::initializer_list<QGraphicsItem*>{m_bar, m_marker, m_markerHandle, m_headerColumn, m_prompt})
        addItem(item);
    m_repaintTimer.setSingleShot(true);
    connect(&m_repaintTimer, &QTimer::timeout, this, [this] { update(); });
    connect(U7ThumbnailStore::Instance(), &U7ThumbnailStore::thumbnailReady, this,
            [this] { RepaintSoon(kThumbnailRepaintMs); });
    connect(this, &QGraphicsScene::selectionChanged, this, &TimelineScene::SendSelection);
    FollowDraft();
    FollowCurveClip();
}

// Clears the items while the scene is still whole: removing a selected item makes it emit
// selectionChanged, and m_mirroring marks that as no choice of the user's.
TimelineScene::~TimelineScene()
{
    m_mirroring = true;
    m_clipItems.clear();
    m_transitionItems.clear();
}

void TimelineScene::FollowDraft()
{
    const U7Cutter* cutter = &Cutter();
    connect(&U7ProjectManager::Instance(), &U7ProjectManager::projectAboutToClose, this, &TimelineScene::Reset);
    connect(cutter, &U7Cutter::sceneLoaded, this, [this] {
        Reset();
        // Reset has just closed the layout, so without this line Layout would return at once and
        // the loaded draft would have to wait for Reset's timer.
        m_closing = false;
        Layout();
        ShowCurrentFrame();
    });
    connect(cutter, &U7Cutter::updateScene, this, [this] {
        Layout();
        ShowCurrentFrame();
    });
    connect(cutter, &U7Cutter::clipAdded, this, [this](U7Track*, const U7TrackClip* clip) {
        m_closing = false;
        ReportClipEvent("timeline_clip_insert", *clip);
    });
    connect(cutter, &U7Cutter::clipMoved, this, [](int from, int, const U7TrackClip* clip, bool trackChanged) {
        if (trackChanged)
            ReportClipEvent("timeline_clip_track_change", *clip,
                            {{"from_track", from}, {"to_track", clip->GetTrack()->GetIndex()}});
        else
            ReportClipEvent("timeline_clip_move", *clip);
    });

    // Items are made when an edit has ended, but go at once: the next object may get the same address.
    connect(cutter, &U7Cutter::clipRemoved, this, &TimelineScene::DropRemovedClips);
    connect(cutter, &U7Cutter::trackRemoved, this, [this](const U7Track* track) { m_headers.erase(track); });
    // A clip being enhanced shows how far its job has come in its label.
    connect(&EnhanceTaskQueue::Instance(), &EnhanceTaskQueue::taskUpdated, this, [this](const QString& clipId) {
        for (const auto& [clip, item] : m_clipItems) {
            if (clip->GetIDString() == clipId)
                item->update();
        }
    });
    // So does a clip whose faces are being found.
    const auto repaintClip = [this](const QString& clipId) {
        for (const auto& [clip, item] : m_clipItems) {
            if (clip->GetIDString() == clipId)
                item->update();
        }
    };
    U7FacePrivacyAnalyzer* faces = U7FacePrivacyAnalyzer::Instance();
    // Queued, so that the repaint runs from the scene's own event loop, whatever thread the
    // analyser emits from.
    connect(faces, &U7FacePrivacyAnalyzer::analyzeProgress, this, repaintClip, Qt::QueuedConnection);
    connect(faces, &U7FacePrivacyAnalyzer::analyzeFinished, this, repaintClip, Qt::QueuedConnection);
    connect(cutter, &U7Cutter::transitionRemoved, this, [this](const U7Transition* transition) {
        const QScopedValueRollback mirroring(m_mirroring, true);
        m_transitionItems.erase(transition);
    });

    // A transition comes with no notice of a changed scene, and its item is made once the edit that made it has ended.
    connect(cutter, &U7Cutter::transitionAdded, this, [this] {
        // Several transitions added in one edit share a layout: with three, the first sets the
        // flag and queues the call, and the other two find it set.
        if (!std::exchange(m_layoutQueued, true))
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // Cleared first, so that a transition added during the layout queues another.
                    m_layoutQueued = false;
                    Layout();
                },
                Qt::QueuedConnection);
    });
    connect(cutter, &U7Cutter::transitionPropertyChanged, this, &TimelineScene::Layout);
    connect(cutter, &U7Cutter::clipPropertyChanged, this, [this](const U7TrackClip* clip) {
        if (TimelineItem* item = FindTimeLineItem(clip))
            item->update();
    });
    connect(cutter, &U7Cutter::updateTime, this, &TimelineScene::PlaceMarker);
    connect(cutter, &U7Cutter::clipSelected, this, &TimelineScene::ShowSelection);
    connect(cutter, &U7Cutter::transitionSelected, this, &TimelineScene::ShowSelection);
    connect(cutter, &U7Cutter::timelinePrompt, this, &TimelineScene::onPrompt);
}

// Compares with all the draft's clips instead of relying on the signal's argument. The stored
// pointers of removed clips are used as keys and not followed, since the clip may be gone.
void TimelineScene::DropRemovedClips()
{
    const QScopedValueRollback mirroring(m_mirroring, true);
    const std::vector<U7TrackClip*> clips = Cutter().GetClips();
    const std::unordered_set<const U7TrackClip*> live(clips.begin(), clips.end());
    std::erase_if(m_clipItems, [&live](const auto& entry) { return !live.contains(entry.first); });
}

// Empties the mirror and refuses layouts until sceneLoaded, a new clip or the timer's turn in the
// event loop, whichever comes first. The timer lays out just when nothing else has reopened the
// scene, so a draft that stays open is drawn again.
void TimelineScene::Reset()
{
    const QScopedValueRollback mirroring(m_mirroring, true);
    m_prompt->Dismiss();
    DestroyCurveItem();
    m_clipItems.clear();
    m_transitionItems.clear();
    m_headers.clear();
    m_rows = {};
    m_closing = true;
    QTimer::singleShot(0, this, [this] {
        if (std::exchange(m_closing, false))
            Layout();
    });
}

// Brings the items in line with the draft. The order matters: rows come first because items are
// placed by them, the width is known once the tracks and the curve are placed, and the pinned
// items follow the new scene rectangle.
void TimelineScene::Layout()
{
    if (m_closing)
        return;
    const bool wasEmpty = m_clipItems.empty();
    const QSizeF view = VisibleRect().size();
    m_rows = TrackRows(Cutter(), static_cast<int>(view.height()), PrepareCurve());
    double width = view.width();
    {
        const QScopedValueRollback mirroring(m_mirroring, true);
        for (int index = 0; index < m_rows.Count(); ++index) {
            U7Track& track = *Cutter().GetTrack(index);
            LayoutTrack(track);
            // The spare width includes the 110 pixels before time 0: a track 1000.2 pixels long
            // needs 1001 + 200 = 1201, which leaves about 90 free after its end.
            width = std::max(width, std::ceil(m_scale.WidthOf(track.GetTrackLength())) + kSpareWidth);
        }
    }
    PlaceCurve();
    if (m_curve)
        width = std::max(width, std::ceil(m_curve->x() + m_curve->boundingRect().width()));
    setSceneRect(0, 0, width, m_rows.SceneHeight());
    ShowSelection();
    PinToView();
    // The first clips are fitted to the view. FitToScene may call Layout again, but the items
    // exist by then, so it goes no deeper.
    if (wasEmpty && !m_clipItems.empty())
        FitToScene();
}

// Creates what is missing and places everything on the track; removing is left to the handlers of
// the cutter's signals. A first lookup puts an empty pointer in the map, which is filled at once.
// The track's row must already be in m_rows.
void TimelineScene::LayoutTrack(U7Track& track)
{
    const TrackRows::Row& row = m_rows[track.GetIndex()];
    auto& header = m_headers[&track];
    if (!header) {
        header = std::make_unique<TimelineTrackItem>(*this, track);
        addItem(header.get());
    }
    header->setY(row.top);

    for (U7TrackClip* clip : track.GetClips()) {
        auto& item = m_clipItems[clip];
        if (!item) {
            item = MakeTimelineItem(*this, *clip);
            addItem(item.get());
        }
        item->Place(row);
    }
    for (int index = 0; index < track.GetTransitionCount(); ++index) {
        U7Transition* transition = track.GetTransitionByIndex(index);
        auto& item = m_transitionItems[transition];
        if (!item) {
            item = std::make_unique<TimeLineTransitionItem>(*transition);
            addItem(item.get());
        }
        item->Place(m_scale, row);
    }
}

void TimelineScene::TrackEnableChanged(const U7Track& track)
{
    Layout();
    // Locking has deselected the track's items.
    if (!track.GetEnable())
        SendSelection();
}

// These are ordinary scene items, so they stay at the view's edges only by being moved whenever
// the visible part changes.
void TimelineScene::PinToView()
{
    const QRectF visible = VisibleRect();
    m_bar->Cover(visible);
    m_marker->Cover(visible);
    m_markerHandle->Cover(visible);
    m_headerColumn->setVisible(!m_headers.empty());
    m_headerColumn->Cover(visible);
    for (const auto& [track, header] : m_headers)
        header->setX(visible.left());
    m_prompt->Place();
    PlaceMarker();
    update();
}

void TimelineScene::PlaceMarker()
{
    const double x = std::round(m_scale.XOf(Cutter().GetCurTime()));
    m_marker->setX(x);
    m_markerHandle->setX(x);
}

void TimelineScene::RepaintSoon(int delayMs)
{
    // The earliest deadline wins: with 10 ms left a request for 16 changes nothing, with 100 ms
    // left it restarts the timer at 16.
    if (!m_repaintTimer.isActive() || m_repaintTimer.remainingTime() > delayMs)
        m_repaintTimer.start(delayMs);
}

TimelineItem* TimelineScene::FindTimeLineItem(const U7TrackClip* clip) const
{
    const auto found = m_clipItems.find(clip);
    return found == m_clipItems.end() ? nullptr : found->second.get();
}

TimelineItem* TimelineScene::FindTimeLineItem(const QPointF& point) const
{
    return TopItemAt<TimelineItem>(*this, point);
}

TimeLineTransitionItem* TimelineScene::FindTransitionItem(const QPointF& point) const
{
    return TopItemAt<TimeLineTransitionItem>(*this, point);
}

QGraphicsView* TimelineScene::View() const
{
    return views().value(0);
}

QRectF TimelineScene::VisibleRect() const
{
    const QGraphicsView* view = View();
    // Takes one view pixel as one scene unit, so the view must not be scaled. With no view the
    // whole scene counts as visible.
    return view ? QRectF(view->mapToScene(0, 0), view->viewport()->size()) : sceneRect();
}

void TimelineScene::ViewResized()
{
    Layout();
    // A fit that was put off is made up for here, once, when the view has its new size.
    if (std::exchange(m_fitPending, false))
        FitToScene();
}

void TimelineScene::FitToScene()
{
    const int level = TimeScale::LevelToFit(Cutter().GetTimeLength(), VisibleRect().width());
    SetStepMs(level);
    Q_EMIT stepMsAdjust(level);
}

void TimelineScene::SetStepMs(int level)
{
    const TimeScale old = std::exchange(m_scale, TimeScale(level));
    // Neighbouring levels can round to the same scale; levels 0, 1 and 2 all give 2 ms a pixel.
    if (m_scale == old)
        return;
    ReportEvent("timeline_zoom_change", {{"zoom_level", static_cast<int>(m_scale.MsPerPixel())}});
    // Read before Layout, which may change the scene's width and with it the scroll position.
    const QRectF before = VisibleRect();
    Layout();

    // Zooming in holds the left edge as long as the play head stays in view; otherwise the play head holds its place.
    const U7Time now = Cutter().GetCurTime();
    const double playhead = m_scale.XOf(now);
    double left = m_scale.WidthOfMs(old.MsIn(before.left()));
    const bool staysInView = playhead - left >= TimeScale::kOriginX && playhead - left <= before.width();
    // Keeps the play head's distance from the left edge: at 900 with the edge at 400 it is 500
    // away, so a new place of 700 puts the edge at 200.
    if (m_scale.MsPerPixel() > old.MsPerPixel() || !staysInView)
        left = playhead - (old.XOf(now) - before.left());
    // The scene begins at 0, so the scroll value is the scene x of the left edge. Layout must have
    // run, as the new width sets how far the bar reaches; values beyond that are clamped.
    if (QGraphicsView* view = View())
        view->horizontalScrollBar()->setValue(qRound(left));
}

void TimelineScene::onPrompt(const QString& text)
{
    m_prompt->Show(text);
}

QString TimelineScene::PromptText() const
{
    return m_prompt->Text();
}
