#include "properties/pages/ClipAnimDurationBar.h"

#include "clipmodel/U7TrackClip.h"
#include "kit/Labels.h"
#include "shell/controls/DoubleNumberBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr double kShortestSeconds = 0.1;
constexpr double kSameSeconds = 0.0005;
constexpr int kTrackInsetX = 10;
constexpr int kTrackInsetY = 6;
constexpr double kHandleReach = 12;
constexpr double kHandleRadius = 6;
constexpr QSize kBoxSize{78, 26};
constexpr const char* kCaptionStyle = "color:#C8C8C8; font-size:12px;";
const QColor kBaseLine{70, 70, 70};
const QColor kActiveLine{232, 232, 232};
const QColor kHandle{244, 244, 244};

double RoundToHundredth(double seconds)
{
    return std::round(seconds * 100) / 100;
}

} // namespace

ClipAnimDurationSlider::ClipAnimDurationSlider(ClipAnimDurationBar* bar) : QWidget(bar), m_bar(bar)
{
    setObjectName("durationSlider");
    setMinimumHeight(28);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::ArrowCursor);
    setMouseTracking(true);
}

QRectF ClipAnimDurationSlider::Track() const
{
    return QRectF(rect()).adjusted(kTrackInsetX, kTrackInsetY, -kTrackInsetX, -kTrackInsetY);
}

double ClipAnimDurationSlider::EnterX() const
{
    const QRectF track = Track();
    const U7TrackClip* clip = m_bar->Clip();
    if (!clip || clip->ClipDurationSec() <= 0)
        return track.left();
    return track.left() + track.width() * std::clamp(clip->GetEnterAnimDuration() / clip->ClipDurationSec(), 0.f, 1.f);
}

double ClipAnimDurationSlider::ExitX() const
{
    const QRectF track = Track();
    const U7TrackClip* clip = m_bar->Clip();
    if (!clip || clip->ClipDurationSec() <= 0)
        return track.right();
    return track.left() +
           track.width() * std::clamp(1 - clip->GetExitAnimDuration() / clip->ClipDurationSec(), 0.f, 1.f);
}

bool ClipAnimDurationSlider::ShowEnter() const
{
    return m_bar->Clip() && m_bar->Clip()->HasEnterAnim();
}

bool ClipAnimDurationSlider::ShowExit() const
{
    return m_bar->Clip() && m_bar->Clip()->HasExitAnim();
}

ClipAnimDurationSlider::DragHandle ClipAnimDurationSlider::HitTest(const QPoint& point) const
{
    const double cy = Track().center().y();
    const auto reaches = [&](double x) { return std::hypot(point.x() - x, point.y() - cy) <= kHandleReach; };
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
    if (m_drag == DragHandle::None && (ShowEnter() || ShowExit())) {
        // A press on the track brings the nearer handle to the pointer.
        const bool enter = ShowEnter() && (!ShowExit() || std::abs(x - EnterX()) <= std::abs(x - ExitX()));
        m_drag = enter ? DragHandle::Enter : DragHandle::Exit;
    }
    if (m_drag == DragHandle::None)
        return;
    ApplyAtX(x, false);
    event->accept();
}

void ClipAnimDurationSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (m_drag == DragHandle::None) {
        setCursor(HitTest(event->position().toPoint()) == DragHandle::None ? Qt::ArrowCursor : Qt::SizeHorCursor);
        return;
    }
    ApplyAtX(event->position().x(), false);
    event->accept();
}

void ClipAnimDurationSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_drag == DragHandle::None)
        return QWidget::mouseReleaseEvent(event);
    ApplyAtX(event->position().x(), true);
    m_drag = DragHandle::None;
    event->accept();
}

void ClipAnimDurationSlider::ApplyAtX(double x, bool commit)
{
    const U7TrackClip* clip = m_bar->Clip();
    if (!clip)
        return;
    const QRectF track = Track();
    const double length = clip->ClipDurationSec();
    const double at =
        track.width() <= 1 || length <= 0 ? 0 : length * std::clamp((x - track.left()) / track.width(), 0.0, 1.0);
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
    : QWidget(parent),
      m_slot(slot),
      m_caption(MakeLabel(tr("动画时长"), this)),
      m_enterBox(new DoubleNumberBox(this)),
      m_enterUnit(MakeLabel("s", this)),
      m_slider(new ClipAnimDurationSlider(this)),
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
        label->setStyleSheet(kCaptionStyle);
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
    hide();
}

void ClipAnimDurationBar::ConnectBox(DoubleNumberBox* box, bool enter)
{
    box->SetDecimals(2);
    box->SetStep(0.1);
    box->setFixedSize(kBoxSize);
    box->GetLabel()->hide();
    // A typed number is one edit however many keys it takes: it counts when typing ends.
    bool& typing = m_typing[enter ? 0 : 1];
    connect(box->GetEdit(), &QLineEdit::textEdited, this, [&typing] { typing = true; });
    connect(box, &DoubleNumberBox::numberChanged, this, [=, this, &typing](double seconds) {
        if (m_syncing || (typing && box->GetEdit()->isModified()))
            return;
        typing = false;
        ApplyDuration(enter, seconds, true);
    });
    connect(box->GetEdit(), &QLineEdit::editingFinished, this, [=, this, &typing] {
        if (std::exchange(typing, false) && !m_syncing)
            ApplyDuration(enter, box->value(), true);
    });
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
    return std::min<double>(m_clip->ClipDurationSec(), kShortestSeconds);
}

double ClipAnimDurationBar::ClampEnter(double seconds) const
{
    if (!m_clip)
        return seconds;
    return std::clamp(seconds, Shortest(), std::max<double>(m_clip->MaxEnterDurationSec(), Shortest()));
}

double ClipAnimDurationBar::ClampExit(double seconds) const
{
    if (!m_clip)
        return seconds;
    return std::clamp(seconds, Shortest(), std::max<double>(m_clip->MaxExitDurationSec(), Shortest()));
}

void ClipAnimDurationBar::ApplyDuration(bool enter, double seconds, bool commit)
{
    if (!m_clip)
        return;
    const double rounded = RoundToHundredth(enter ? ClampEnter(seconds) : ClampExit(seconds));
    const double current = enter ? m_clip->GetEnterAnimDuration() : m_clip->GetExitAnimDuration();
    if (!commit && std::abs(rounded - current) < kSameSeconds)
        return;
    Q_EMIT durationEdited(enter, rounded, commit);
    SyncFromClip();
}

void ClipAnimDurationBar::UpdateBoxRanges()
{
    if (!m_clip)
        return;
    m_enterBox->SetMin(Shortest());
    m_enterBox->SetMax(ClampEnter(m_clip->MaxEnterDurationSec()));
    m_exitBox->SetMin(Shortest());
    m_exitBox->SetMax(ClampExit(m_clip->MaxExitDurationSec()));
}

void ClipAnimDurationBar::UpdateVisibility()
{
    const bool own = m_clip && (m_slot == Slot::Enter ? m_clip->HasEnterAnim() : m_clip->HasExitAnim());
    setVisible(own);
    if (!own)
        return;
    m_enterBox->setVisible(m_clip->HasEnterAnim());
    m_enterUnit->setVisible(m_clip->HasEnterAnim());
    m_exitBox->setVisible(m_clip->HasExitAnim());
    m_exitUnit->setVisible(m_clip->HasExitAnim());
}

void ClipAnimDurationBar::SyncFromClip()
{
    m_syncing = true;
    UpdateVisibility();
    UpdateBoxRanges();
    if (m_clip) {
        const QSignalBlocker quietEnter(m_enterBox);
        const QSignalBlocker quietExit(m_exitBox);
        m_enterBox->SetValue(m_clip->GetEnterAnimDuration());
        m_exitBox->SetValue(m_clip->GetExitAnimDuration());
    }
    m_slider->update();
    m_syncing = false;
}
