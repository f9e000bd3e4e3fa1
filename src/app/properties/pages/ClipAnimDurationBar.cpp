/*
 * Shows and edits how long a clip's enter and exit animations last, with two number boxes and a
 * slider of two handles between them. Mouse and box edits meet in
 * `ClipAnimDurationBar::ApplyDuration`, which clamps, rounds and emits `durationEdited`; the bar
 * itself does not write to the clip. Right after the signal it reads the clip back through
 * `SyncFromClip`, so a receiver has to have stored the new length by the time the signal returns.
 * The slider keeps no lengths and asks the bar for them at each paint and hit test. The text
 * variant replaces the bar's questions to the clip and reuses the rest.
 */
#include "properties/pages/ClipAnimDurationBar.h"

#include "clipmodel/U7TrackClip.h"
#include "kit/Labels.h"
#include "kit/Theme.h"
#include "shell/controls/DoubleNumberBox.h"
#include "text/U7TextClip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <memory>

namespace {

constexpr double kShortestSeconds = 0.1;
// Lengths are kept to hundredths, so a difference this small is noise of the stored number and not
// a change.
constexpr double kSameSeconds = 0.0005;
constexpr int kTrackInsetX = 10;
constexpr int kTrackInsetY = 6;
// A handle can be grabbed at twice the radius it is drawn with.
constexpr double kHandleReach = 12;
constexpr double kHandleRadius = 6;
constexpr QSize kBoxSize{78, 26};
constexpr const char* kCaptionStyle = "color:@caption; font-size:12px;";
const QColor kBaseLine{70, 70, 70};
const QColor kActiveLine{232, 232, 232};
const QColor kHandle{244, 244, 244};

double RoundToHundredth(double seconds)
{
    // Turns 0.333 into 0.33.
    return std::round(seconds * 100) / 100;
}

} // namespace

ClipAnimDurationSlider::ClipAnimDurationSlider(ClipAnimDurationBar* bar) : QWidget(bar), m_bar(bar)
{
    setObjectName("durationSlider");
    setMinimumHeight(28);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::ArrowCursor);
    // Moves must arrive without a pressed button too, since the cursor shape over a handle is set
    // in `mouseMoveEvent`.
    setMouseTracking(true);
}

QRectF ClipAnimDurationSlider::Track() const
{
    // The side inset leaves room for a handle at either end, whose point reaches 9.5 pixels from
    // its centre.
    return QRectF(rect()).adjusted(kTrackInsetX, kTrackInsetY, -kTrackInsetX, -kTrackInsetY);
}

TimeScale ClipAnimDurationSlider::Axis() const
{
    const QRectF track = Track();
    return TimeScale::Shares(track.width(), track.left());
}

double ClipAnimDurationSlider::EnterX() const
{
    const U7TrackClip* clip = m_bar->Clip();
    // Guards the division below. Without a usable length the handle rests at the start of the
    // track.
    if (!clip || clip->ClipDurationSec() <= 0)
        return Track().left();
    return Axis().XOfShare(std::clamp(m_bar->EnterSeconds() / clip->ClipDurationSec(), 0.0, 1.0));
}

double ClipAnimDurationSlider::ExitX() const
{
    const U7TrackClip* clip = m_bar->Clip();
    if (!clip || clip->ClipDurationSec() <= 0)
        return Track().right();
    // The exit length is measured back from the clip's end: 1 s of a 4 s clip gives a share of
    // 0.75. The clamp keeps the handle on the track when the animation is longer than the clip.
    return Axis().XOfShare(std::clamp(1 - m_bar->ExitSeconds() / clip->ClipDurationSec(), 0.0, 1.0));
}

bool ClipAnimDurationSlider::ShowEnter() const
{
    return m_bar->HasEnter();
}

bool ClipAnimDurationSlider::ShowExit() const
{
    return m_bar->HasExit();
}

ClipAnimDurationSlider::DragHandle ClipAnimDurationSlider::HitTest(const QPoint& point) const
{
    const double cy = Track().center().y();
    const auto reaches = [&](double x) { return std::hypot(point.x() - x, point.y() - cy) <= kHandleReach; };
    // The enter handle is tested first, so it wins where the two overlap.
    if (ShowEnter() && reaches(EnterX()))
        return DragHandle::Enter;
    if (ShowExit() && reaches(ExitX()))
        return DragHandle::Exit;
    return DragHandle::None;
}

void ClipAnimDurationSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_bar->Clip())
        return QWidget::mousePressEvent(event);
    const double x = event->position().x();
    m_drag = HitTest(event->position().toPoint());
    m_moved = false;
    m_grab = 0;
    m_pressX = x;
    // A press on a handle takes hold of it where it was pressed and changes nothing.
    if (m_drag != DragHandle::None) {
        // Keeps the distance between pointer and handle, so the handle does not jump: pressed at
        // 103 on a handle at 100 gives 3, which later moves subtract.
        m_grab = x - (m_drag == DragHandle::Enter ? EnterX() : ExitX());
        return event->accept();
    }
    // With neither animation there is nothing to drag, and `m_drag` stays `None`.
    if (!ShowEnter() && !ShowExit())
        return;
    // A press on the track brings the nearer handle to the pointer.
    const bool enter = ShowEnter() && (!ShowExit() || std::abs(x - EnterX()) <= std::abs(x - ExitX()));
    m_drag = enter ? DragHandle::Enter : DragHandle::Exit;
    // The press itself has changed the length, so the release must commit even if the pointer
    // never moves. `m_grab` is still 0, which puts the handle right under the pointer.
    m_moved = true;
    ApplyAtX(x, false);
    event->accept();
}

void ClipAnimDurationSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (m_drag == DragHandle::None) {
        setCursor(HitTest(event->position().toPoint()) == DragHandle::None ? Qt::ArrowCursor : Qt::SizeHorCursor);
        return;
    }
    // Purely vertical movement is not an edit. Once the handle has moved, the press position
    // counts like any other, so a drag can return to where it began.
    if (event->position().x() == m_pressX && !m_moved)
        return event->accept();
    m_moved = true;
    ApplyAtX(event->position().x() - m_grab, false);
    event->accept();
}

void ClipAnimDurationSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_drag == DragHandle::None)
        return QWidget::mouseReleaseEvent(event);
    // A handle let go where it was taken is no edit.
    if (m_moved)
        ApplyAtX(event->position().x() - m_grab, true);
    // Reset only after `ApplyAtX`, which reads `m_drag` to know which side to change.
    m_drag = DragHandle::None;
    event->accept();
}

void ClipAnimDurationSlider::ApplyAtX(double x, bool commit)
{
    const U7TrackClip* clip = m_bar->Clip();
    if (!clip)
        return;
    const double length = clip->ClipDurationSec();
    // On a 4 s clip a share of 0.75 is 3 s: the enter length becomes 3, or the exit length 4 - 3 =
    // 1. A track too narrow to divide by, or an empty clip, gives 0.
    const double at = Track().width() <= 1 || length <= 0 ? 0 : length * std::clamp(Axis().ShareAt(x), 0.0, 1.0);
    // The other side's length bounds this one, so the handles cannot cross.
    if (m_drag == DragHandle::Enter)
        m_bar->ApplyDuration(true, at, commit);
    else
        m_bar->ApplyDuration(false, length - at, commit);
}

void ClipAnimDurationSlider::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = Track();
    const double cy = track.center().y();
    painter.setPen(QPen(kBaseLine, 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(track.left(), cy), QPointF(track.right(), cy));
    const U7TrackClip* clip = m_bar->Clip();
    if (!clip || clip->ClipDurationSec() <= 0 || !(ShowEnter() || ShowExit()))
        return;
    // The active stretches go over the base line, and the handles are drawn after them so that no
    // line crosses a handle.
    painter.setPen(QPen(kActiveLine, 2, Qt::SolidLine, Qt::RoundCap));
    if (ShowEnter())
        painter.drawLine(QPointF(track.left(), cy), QPointF(EnterX(), cy));
    if (ShowExit())
        painter.drawLine(QPointF(ExitX(), cy), QPointF(track.right(), cy));
    if (ShowEnter())
        DrawHandle(painter, EnterX(), cy, true);
    if (ShowExit())
        DrawHandle(painter, ExitX(), cy, false);
}

void ClipAnimDurationSlider::DrawHandle(QPainter& painter, double x, double y, bool enterSide)
{
    // The point faces the middle of the clip: right for the enter handle, left for the exit one.
    const double side = enterSide ? 1 : -1;
    // Unites a circle of radius 6 with a triangle whose tip lies 9.5 from the centre, so the point
    // stands out by 3.5 pixels.
    QPainterPath circle;
    circle.addEllipse(QPointF(x, y), kHandleRadius, kHandleRadius);
    QPainterPath point;
    point.moveTo(x + side * 1, y - 3.3);
    point.lineTo(x + side * 9.5, y);
    point.lineTo(x + side * 1, y + 3.3);
    point.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(kHandle);
    painter.drawPath(circle.united(point));
}

ClipAnimDurationBar::ClipAnimDurationBar(Slot slot, QWidget* parent)
    : ClipAnimDurationBar(slot, parent, [](ClipAnimDurationBar* bar) { return new ClipAnimDurationSlider(bar); })
{
}

// The slider comes from a plain function so that a derived bar can supply its own kind. It is made
// while the bar is still under construction, so `ClipAnimDurationSlider`'s constructor just stores
// the pointer and asks the bar nothing.
ClipAnimDurationBar::ClipAnimDurationBar(Slot slot, QWidget* parent,
                                         ClipAnimDurationSlider* (*makeSlider)(ClipAnimDurationBar*))
    : QWidget(parent),
      m_slot(slot),
      m_caption(MakeLabel(tr("动画时长"), this)),
      m_enterBox(new DoubleNumberBox(this)),
      m_enterUnit(MakeLabel("s", this)),
      m_slider(makeSlider(this)),
      m_exitBox(new DoubleNumberBox(this)),
      m_exitUnit(MakeLabel("s", this))
{
    setObjectName("durationBar");
    setFixedHeight(48);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 10);
    row->setSpacing(8);
    m_caption->setFixedWidth(72);
    for (QLabel* label : {m_caption, m_enterUnit, m_exitUnit})
        Theme::SetStyle(label, kCaptionStyle);
    m_enterBox->setObjectName("enterBox");
    m_exitBox->setObjectName("exitBox");
    row->addWidget(m_caption);
    row->addWidget(m_enterBox);
    row->addWidget(m_enterUnit);
    row->addWidget(m_slider, 1);
    row->addWidget(m_exitBox);
    row->addWidget(m_exitUnit);
    ConnectBox(m_enterBox, true);
    ConnectBox(m_exitBox, false);
    // Stays hidden until `SetClip` finds the animation that this bar's slot stands for.
    hide();
}

// Turns the box's signals into one `apply` for each finished entry. Typing is held back until
// Enter or loss of focus, while a change that was not typed, such as an arrow step, goes through
// at once. `quiet` suppresses both while the owner fills the box. The connections end with
// `context`.
void ConnectTypedNumber(DoubleNumberBox* box, QObject* context, std::function<bool()> quiet,
                        std::function<void(double)> apply)
{
    // Shared by the three handlers, which outlive this call. Qt emits `textEdited` for the user's
    // input but not for `setText`, so filling the box does not set it.
    auto typing = std::make_shared<bool>(false);
    QObject::connect(box->GetEdit(), &QLineEdit::textEdited, context, [typing] { *typing = true; });
    QObject::connect(box, &DoubleNumberBox::numberChanged, context, [=](double number) {
        // A number typed past the limit is shown as the limit at once, and typing goes on: it still counts once.
        if (quiet() || (*typing && box->GetEdit()->hasFocus()))
            return;
        *typing = false;
        apply(number);
    });
    // Enter and the later loss of focus can both signal a finished edit. The exchange clears the
    // flag at the first, so the second applies nothing; it also comes before `quiet()` so that the
    // flag is cleared in either case.
    QObject::connect(box->GetEdit(), &QLineEdit::editingFinished, context, [=] {
        if (std::exchange(*typing, false) && !quiet())
            apply(box->value());
    });
}

void ClipAnimDurationBar::ConnectBox(DoubleNumberBox* box, bool enter)
{
    box->SetDecimals(2);
    box->SetStep(0.1);
    box->setFixedSize(kBoxSize);
    box->GetLabel()->hide();
    ConnectTypedNumber(
        box, this, [this] { return m_syncing; },
        [this, enter](double seconds) { ApplyDuration(enter, seconds, true); });
}

void ClipAnimDurationBar::SetClip(U7TrackClip* clip)
{
    m_clip = clip;
    SyncFromClip();
}

void ClipAnimDurationBar::Retranslate()
{
    m_caption->setText(tr("动画时长"));
}

double ClipAnimDurationBar::Shortest() const
{
    // A clip shorter than 0.1 s lowers the minimum to its own length: 0.04 s gives 0.04. Needs a
    // clip, which the callers check first.
    return std::min<double>(m_clip->ClipDurationSec(), kShortestSeconds);
}

double ClipAnimDurationBar::ClampEnter(double seconds) const
{
    if (!m_clip)
        return seconds;
    // `std::clamp` needs its bounds in order. If the other animation leaves only 0.05 s, the upper
    // bound is raised to the minimum of 0.1, and 0.1 is the result.
    return std::clamp(seconds, Shortest(), std::max(LongestEnter(), Shortest()));
}

double ClipAnimDurationBar::ClampExit(double seconds) const
{
    if (!m_clip)
        return seconds;
    return std::clamp(seconds, Shortest(), std::max(LongestExit(), Shortest()));
}

void ClipAnimDurationBar::ApplyDuration(bool enter, double seconds, bool commit)
{
    if (!m_clip)
        return;
    const double rounded = RoundToHundredth(enter ? ClampEnter(seconds) : ClampExit(seconds));
    const double current = enter ? EnterSeconds() : ExitSeconds();
    // Moves within the same hundredth are dropped during a drag. A commit is emitted even when the
    // length is unchanged, because the release usually repeats the last value of the drag and
    // still has to close the edit.
    if (!commit && std::abs(rounded - current) < kSameSeconds)
        return;
    Q_EMIT durationEdited(enter, rounded, commit);
    // Shows what the clip now holds and not what was asked for, so a change the receiver did not
    // take up falls back to the old value.
    SyncFromClip();
}

void ClipAnimDurationBar::UpdateBoxRanges()
{
    if (!m_clip)
        return;
    m_enterBox->SetMin(Shortest());
    // Passing the longest length through the clamp keeps the maximum from falling below the
    // minimum set just before.
    m_enterBox->SetMax(ClampEnter(LongestEnter()));
    m_exitBox->SetMin(Shortest());
    m_exitBox->SetMax(ClampExit(LongestExit()));
}

void ClipAnimDurationBar::UpdateVisibility()
{
    // The slot decides whether the bar shows at all, the clip decides which boxes are in it: a bar
    // for the enter slot is hidden on a clip with just an exit animation, but shows both pairs
    // when the clip has both.
    const bool own = m_slot == Slot::Enter ? HasEnter() : HasExit();
    setVisible(own);
    if (!own)
        return;
    m_enterBox->setVisible(HasEnter());
    m_enterUnit->setVisible(HasEnter());
    m_exitBox->setVisible(HasExit());
    m_exitUnit->setVisible(HasExit());
}

void ClipAnimDurationBar::SyncFromClip()
{
    // Setting new ranges can make a box change its number, and the blockers below do not cover
    // that. The flag makes the box handlers ignore it, so binding a clip edits nothing.
    m_syncing = true;
    UpdateVisibility();
    // Ranges come before values; otherwise the limits of the former clip could cut the new
    // lengths.
    UpdateBoxRanges();
    if (m_clip) {
        const QSignalBlocker quietEnter(m_enterBox);
        const QSignalBlocker quietExit(m_exitBox);
        m_enterBox->SetValue(EnterSeconds());
        m_exitBox->SetValue(ExitSeconds());
    }
    // The slider reads its lengths from the bar while painting, so a repaint is all it needs.
    m_slider->update();
    m_syncing = false;
}

bool ClipAnimDurationBar::HasEnter() const
{
    return m_clip && m_clip->HasEnterAnim();
}

bool ClipAnimDurationBar::HasExit() const
{
    return m_clip && m_clip->HasExitAnim();
}

double ClipAnimDurationBar::EnterSeconds() const
{
    // With no clip the lengths and limits are 0, which lets the slider and the boxes ask without a
    // check of their own.
    return m_clip ? m_clip->GetEnterAnimDuration() : 0;
}

double ClipAnimDurationBar::ExitSeconds() const
{
    return m_clip ? m_clip->GetExitAnimDuration() : 0;
}

double ClipAnimDurationBar::LongestEnter() const
{
    return m_clip ? m_clip->MaxEnterDurationSec() : 0;
}

double ClipAnimDurationBar::LongestExit() const
{
    return m_clip ? m_clip->MaxExitDurationSec() : 0;
}

TextAnimDurationBar::TextAnimDurationBar(Slot slot, QWidget* parent)
    : ClipAnimDurationBar(slot, parent, [](ClipAnimDurationBar* bar) -> ClipAnimDurationSlider* {
          // Passed as a function because the base constructor creates the slider before this
          // class's part of the bar exists.
          return new TextAnimDurationSlider(bar);
      })
{
}

void TextAnimDurationBar::SetClip(U7TextClip* clip)
{
    ClipAnimDurationBar::SetClip(clip);
}

const U7TextClip* TextAnimDurationBar::Text() const
{
    // Gives null for no clip and for a clip of another kind; the queries below then answer false
    // or 0, which keeps the bar hidden.
    return dynamic_cast<const U7TextClip*>(Clip());
}

bool TextAnimDurationBar::HasEnter() const
{
    // Asks for the text's own animation, which the clip reports apart from the `HasEnterAnim` used
    // by the base bar.
    return Text() && Text()->HasTextEnterAnim();
}

bool TextAnimDurationBar::HasExit() const
{
    return Text() && Text()->HasTextExitAnim();
}

double TextAnimDurationBar::EnterSeconds() const
{
    return Text() ? Text()->GetTextEnterAnimDuration() : 0;
}

double TextAnimDurationBar::ExitSeconds() const
{
    return Text() ? Text()->GetTextExitAnimDuration() : 0;
}

double TextAnimDurationBar::LongestEnter() const
{
    // Limits the text's enter animation by its own maximum. `ClampEnter` still takes the minimum
    // from the clip's length.
    return Text() ? Text()->MaxTextEnterDurationSec() : 0;
}

double TextAnimDurationBar::LongestExit() const
{
    return Text() ? Text()->MaxTextExitDurationSec() : 0;
}
