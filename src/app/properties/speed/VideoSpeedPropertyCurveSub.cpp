/*
 * Lets the user give one video clip a preset speed curve and reshape it on a graph. Edits go from
 * a tile, the reset button or the graph into the editor, whose curveChanged leads to
 * onCurveChanged: a drag step only updates the length label, a finished edit becomes one command.
 * In the other direction, a clip marked dirty is loaded into the editor with signals blocked. The
 * play head and the editor's time line follow each other through the clip's curve times. A null
 * m_clip leaves the handlers idle, and m_busy stops the page from answering its own commands and
 * previews.
 */
#include "properties/speed/VideoSpeedPropertyCurveSub.h"

#include "clips/U7VideoClip.h"
#include "editing/U7CommandManager.h"
#include "editing/U7Cutter.h"
#include "editing/commands/U7VideoSpeedCurveCommand.h"
#include "kit/FlowLayout.h"
#include "kit/Theme.h"
#include "kit/Translations.h"
#include "properties/speed/SpeedCurveEditorWidget.h"
#include "shell/controls/ClickableLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <cmath>

using enum SpeedCurveType;

namespace {

// The order matters: tiles are created in this order and StyleTiles matches them to the table by
// index. The names are only marked for translation here; CreateCurveItem translates them when it
// builds the label.
constexpr VideoSpeedPropertyCurveSub::PresetData kPresets[] = {
    {QT_TRANSLATE_NOOP("VideoSpeedPropertyCurveSub", "无"), "None.png", None},
    {QT_TRANSLATE_NOOP("VideoSpeedPropertyCurveSub", "自定义"), "Customize.png", Customize},
    {QT_TRANSLATE_NOOP("VideoSpeedPropertyCurveSub", "蒙太奇"), "Montage.png", Montage},
    {QT_TRANSLATE_NOOP("VideoSpeedPropertyCurveSub", "英雄时刻"), "HeroMoment.png", HeroMoment},
    {QT_TRANSLATE_NOOP("VideoSpeedPropertyCurveSub", "子弹时间"), "BulletTime.png", BulletTime},
    {QT_TRANSLATE_NOOP("VideoSpeedPropertyCurveSub", "跳接"), "Jumpering.png", Jumpering},
    {QT_TRANSLATE_NOOP("VideoSpeedPropertyCurveSub", "闪进"), "FlashIn.png", FlashIn},
    {QT_TRANSLATE_NOOP("VideoSpeedPropertyCurveSub", "闪出"), "FlashOut.png", FlashOut},
};

constexpr int kTileSize = 60;
constexpr int kEditorHeight = 240;
constexpr const char* kTileStyle = "background-color:@curveTile; border:none; border-radius:6px;";
constexpr const char* kSelectedTileStyle =
    "background-color:@curveTile; border: 1px solid @curveTileChosen; border-radius:6px;";
constexpr const char* kDurationStyle = "color:@softText; font-size:12px;";
constexpr const char* kButtonStyle =
    "QPushButton { background:@curveButton; color:@softText; border:none; padding:6px 14px; font-size:12px; "
    "border-radius:4px; }QPushButton:hover { background:@curveButtonHover; }QPushButton:pressed { "
    "background:@curvePanel; }";
constexpr const char* kPointButtonStyle =
    "QPushButton { background:@curveButton; color:@softText; border:none; font-size:16px; border-radius:4px; "
    "}QPushButton:hover { background:@curveButtonHover; }QPushButton:pressed { background:@curvePanel; }";

/// The curve as the engine samples it, which is also how a stored draft comes back: a clip keeps the length that
/// the edit gave it when the draft is opened again.
std::vector<SpeedCurveSampleData> EngineSamples(SpeedCurveType type, const SpeedCurvePoints& points)
{
    // None gives an empty list, which LengthUnder and the command both receive as a clip without
    // samples.
    return type == None ? std::vector<SpeedCurveSampleData>() : SpeedCurve::Sample(points);
}

/// The clip's length under that curve, without touching the clip.
U7Time LengthUnder(const U7VideoClip& clip, SpeedCurveType type, const SpeedCurvePoints& points)
{
    // A local curve is built from the samples and the raw duration, so a drag can ask for the
    // length at every step while the clip keeps its own times.
    SpeedCurve curve;
    curve.Build(EngineSamples(type, points), clip.GetRawDuration());
    // Without a curve the constant play speed decides: a raw duration of 1000 at speed 2 gives
    // 500.
    if (!curve.IsOn())
        return U7Time(static_cast<std::int64_t>(static_cast<double>(clip.GetRawDuration()) / clip.GetPlaySpeed()),
                      true);
    return U7Time(curve.Times().back(), true);
}

} // namespace

// The dashed line stops where the arrow head begins, 14 pixels before the right edge. At a width
// of 200 the line runs from 0 to 186 and the head from 186 to its tip at 196.
void TimeRulerWidget::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const double h = height() / 2.0;
    painter.setPen(QPen(QColor(136, 136, 136), 1, Qt::DashLine));
    painter.drawLine(QPointF(0, h), QPointF(w - 14, h));
    // The pen is dropped before the head is drawn, otherwise the triangle would get a dashed
    // outline.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(215, 215, 215));
    painter.drawPolygon(QPolygonF({{w - 4, h}, {w - 14, h - 5}, {w - 14, h + 5}}));
}

VideoSpeedPropertyCurveSub::VideoSpeedPropertyCurveSub(QWidget* parent)
    : PropertyContentWidgetBase(PropertyPageId::Video_Speed, parent)
{
    setObjectName("VideoSpeedPropertyCurveSub");
    // Has to come before the connections, because building the content creates m_editor and
    // m_button.
    SetupUI(SetupContentUI());
    connect(m_editor, &SpeedCurveEditorWidget::cpSelectChanged, this, &VideoSpeedPropertyCurveSub::onCPSelectChanged);
    connect(m_editor, &SpeedCurveEditorWidget::curveChanged, this, &VideoSpeedPropertyCurveSub::onCurveChanged);
    connect(m_editor, &SpeedCurveEditorWidget::timeChanged, this, &VideoSpeedPropertyCurveSub::onTimeChanged);
    // Once, for the page's life: the slot looks for its clip each time.
    connect(&U7Cutter::Instance(), &U7Cutter::updateTime, this, &VideoSpeedPropertyCurveSub::onSceneTimeChanged);
    // No selection signal has arrived yet, so this call gives the point button its "+" and its
    // first action.
    onCPSelectChanged(-1, -1);
}

QWidget* VideoSpeedPropertyCurveSub::SetupContentUI()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto* tiles = new QWidget(content);
    auto* flow = new FlowLayout(tiles);
    flow->setContentsMargins(10, 10, 10, 10);
    flow->setHorizontalSpacing(10);
    flow->setVerticalSpacing(20);
    for (const PresetData& preset : kPresets)
        CreateCurveItem(flow, preset);
    column->addWidget(tiles);
    column->addWidget(CreateCurveEditor());
    column->addStretch();
    return content;
}

void VideoSpeedPropertyCurveSub::CreateCurveItem(FlowLayout* layout, const PresetData& preset)
{
    auto* tile = new QWidget;
    tile->setObjectName(preset.icon);
    auto* rows = new QVBoxLayout(tile);
    rows->setContentsMargins(0, 0, 0, 0);
    auto* picture = new ClickableLabel(tile);
    picture->setFixedSize(kTileSize, kTileSize);
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(QPixmap(QString(":/icon/resources/icon/video/") + preset.icon));
    Theme::SetStyle(picture, kTileStyle);
    picture->setCursor(Qt::PointingHandCursor);
    // The position in m_tiles equals the preset's index in kPresets; StyleTiles depends on it.
    m_tiles.push_back(picture);
    auto* name = new QLabel(Tr(preset.name), tile);
    Theme::SetStyle(name, "color:@softText;background-color:transparent;font-size:14px;");
    name->setAlignment(Qt::AlignCenter);
    m_names.push_back(name);
    rows->addWidget(picture, 0, Qt::AlignHCenter);
    rows->addWidget(name);
    layout->addWidget(tile);
    connect(picture, &ClickableLabel::clicked, this, [this, type = preset.type] { ApplyPreset(type); });
}

QWidget* VideoSpeedPropertyCurveSub::CreateCurveEditor()
{
    // Created without a parent; adding it to the column in SetupContentUI gives it one.
    m_panel = new QWidget;
    m_panel->setObjectName("curvePanel");
    m_panel->setAttribute(Qt::WA_StyledBackground);
    // The selector uses the object name set above, so the background and the round corners stay on
    // the panel and do not spread to the labels and buttons inside it.
    Theme::SetStyle(m_panel, "#curvePanel { background:@curvePanel; border-radius:8px; }");
    auto* rows = new QVBoxLayout(m_panel);
    rows->setContentsMargins(10, 8, 10, 8);
    rows->setSpacing(6);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* caption = new QLabel(tr("时长"), m_panel);
    m_sourceDuration = new QLabel("04:56", m_panel);
    m_sourceDuration->setObjectName("sourceDuration");
    m_currentDuration = new QLabel("02:40", m_panel);
    m_currentDuration->setObjectName("currentDuration");
    for (QLabel* label : {caption, m_sourceDuration, m_currentDuration})
        Theme::SetStyle(label, kDurationStyle);
    auto* ruler = new TimeRulerWidget(m_panel);
    ruler->setFixedHeight(20);
    header->addWidget(caption);
    header->addSpacing(20);
    header->addWidget(m_sourceDuration);
    header->addWidget(ruler, 1);
    header->addWidget(m_currentDuration);
    rows->addLayout(header);

    m_editor = new SpeedCurveEditorWidget(m_panel);
    m_editor->setFixedHeight(kEditorHeight);
    rows->addWidget(m_editor);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    auto* reset = new QPushButton(tr("重置"), m_panel);
    reset->setObjectName("reset");
    Theme::SetStyle(reset, kButtonStyle);
    m_button = new QPushButton("+", m_panel);
    m_button->setObjectName("point");
    m_button->setFixedSize(28, 28);
    Theme::SetStyle(m_button, kPointButtonStyle);
    for (QPushButton* button : {reset, m_button}) {
        button->setCursor(Qt::PointingHandCursor);
        bottom->addWidget(button);
    }
    rows->addLayout(bottom);
    connect(reset, &QPushButton::pressed, this, &VideoSpeedPropertyCurveSub::Reset);
    // Stays hidden until UpdateCurveEditor or ApplyPreset meets a type other than None.
    m_panel->hide();
    return m_panel;
}

void VideoSpeedPropertyCurveSub::BindTrackClip(U7TrackClip* clip)
{
    // A null clip or one that is not a video clip gives null here, and the page then stays unbound
    // with its widgets as they were.
    m_clip = dynamic_cast<U7VideoClip*>(clip);
    if (!m_clip)
        return;
    m_sourceDuration->setText(U7Time(m_clip->GetRawDuration()).toString2());
    ShowDuration(m_clip->GetDuration().toString2());
    UpdateCurveEditor();
    onSceneTimeChanged(U7Cutter::Instance().GetCurTime());
}

void VideoSpeedPropertyCurveSub::BindTrackClips(const std::vector<U7TrackClip*>& clips)
{
    // The page edits exactly one clip; an empty list or a selection of several unbinds it.
    if (clips.size() == 1)
        BindTrackClip(clips.front());
    else
        UnbindTrackClip();
}

void VideoSpeedPropertyCurveSub::UnbindTrackClip()
{
    m_clip = nullptr;
}

// Works on the bound clip, whatever the argument. The graph is reloaded only when the clip's curve
// is marked dirty, but the length label is refreshed each time.
void VideoSpeedPropertyCurveSub::UpdateClipProperty(U7TrackClip* /*clip*/)
{
    if (!m_clip)
        return;
    if (m_clip->IsSpeedCurveDirty())
        UpdateCurveEditor();
    ShowDuration(m_clip->GetDuration().toString2());
}

void VideoSpeedPropertyCurveSub::UpdateClipProperties(const std::vector<U7TrackClip*>& /*clips*/)
{
    UpdateClipProperty(m_clip);
}

void VideoSpeedPropertyCurveSub::showEvent(QShowEvent* event)
{
    PropertyContentWidgetBase::showEvent(event);
    // The play head was not followed while the page was hidden.
    onSceneTimeChanged(U7Cutter::Instance().GetCurTime());
}

void VideoSpeedPropertyCurveSub::ShowDuration(const QString& text)
{
    m_currentDuration->setText(text);
}

void VideoSpeedPropertyCurveSub::UpdateCurveEditor()
{
    if (!m_clip)
        return;
    // While the page's own command runs, the editor already shows the new curve, so it is not
    // loaded again. The dirty mark is still cleared below, and so the UpdateClipProperty after the
    // command does not reload it either.
    if (!m_busy) {
        SpeedCurveType type{};
        SpeedCurvePoints pieces;
        m_clip->GetCurveData(type, pieces);
        m_panel->setVisible(type != None);
        // Only shows: the clip has sampled its own curve.
        const QSignalBlocker quiet(m_editor);
        m_editor->SetControlPoints(type, pieces, false);
        // The blocker also holds back cpSelectChanged, so the point button is brought in line with
        // the selection by hand.
        onCPSelectChanged(m_editor->SelectedPiece(), m_editor->SelectedPoint());
        StyleTiles(type);
    }
    m_clip->ClearSpeedCurveDirty();
}

void VideoSpeedPropertyCurveSub::StyleTiles(SpeedCurveType selected)
{
    for (std::size_t i = 0; i < m_tiles.size(); ++i)
        Theme::SetStyle(m_tiles[i], kPresets[i].type == selected ? kSelectedTileStyle : kTileStyle);
}

// Runs an edit and makes sure that it is recorded. The editor reports per sampled piece, so a
// curve without pieces, as with None, may bring no final signal; m_recorded then is still false
// and onCurveChanged is called directly.
void VideoSpeedPropertyCurveSub::FinishEdit(const std::function<void()>& edit)
{
    m_recorded = false;
    edit();
    if (!m_recorded)
        onCurveChanged(true);
}

void VideoSpeedPropertyCurveSub::ApplyPreset(SpeedCurveType type)
{
    if (!m_clip)
        return;
    m_panel->setVisible(type != None);
    SpeedCurvePoints points;
    // For None the points stay empty, which clears the editor's curve.
    if (type != None)
        m_clip->GetSpeedCurveCP(type, points);
    FinishEdit([&] { m_editor->SetControlPoints(type, points, true); });
    StyleTiles(type);
}

// Puts the points of the present type back to their defaults and keeps the type. The editor takes
// them as one piece, so the first default piece is passed, or an empty list when the type has
// none.
void VideoSpeedPropertyCurveSub::Reset()
{
    if (!m_clip)
        return;
    SpeedCurveType type{};
    SpeedCurvePoints points;
    m_clip->GetCurveData(type, points);
    if (type == None)
        return;
    const SpeedCurvePoints defaults = SpeedCurve::DefaultPoints(type);
    FinishEdit([&] { m_editor->ResetControlPoints(defaults.empty() ? std::vector<QPointF>() : defaults.front()); });
}

void VideoSpeedPropertyCurveSub::onCPSelectChanged(int piece, int point)
{
    // The button has one action at a time. Without this, each change of selection would add
    // another connection and one press could both add and remove points.
    disconnect(m_buttonAction);
    m_button->setEnabled(true);
    if (point < 0) {
        m_button->setText("+");
        m_buttonAction = connect(m_button, &QPushButton::pressed, m_editor, &SpeedCurveEditorWidget::AddControlPoint);
        return;
    }
    m_button->setText("-");
    // The first point of the first piece and the last point of the last one hold the ends of the
    // curve, so the button shows "-" but is disabled. It is enabled again above at the next
    // selection.
    if ((piece == 0 && point == 0) || m_editor->IsLastCurveCP(piece, point)) {
        m_button->setEnabled(false);
        return;
    }
    m_buttonAction = connect(m_button, &QPushButton::pressed, m_editor, &SpeedCurveEditorWidget::RemoveControlPoint);
}

void VideoSpeedPropertyCurveSub::onCurveChanged(bool final)
{
    if (!m_clip || m_busy)
        return;
    SpeedCurveType type{};
    SpeedCurvePoints points;
    m_editor->GetCurveData(type, points);
    // The steps of a drag only show the length that the curve would give: re-timing the clip at each of them would
    // move its keyframes every time, and two that met on one frame would lose one for good.
    if (!final) {
        ShowDuration(LengthUnder(*m_clip, type, points).toString2());
        return;
    }
    // Set before the comparison below, so that an edit which changes nothing also counts as
    // handled and FinishEdit does not call in a second time.
    m_recorded = true;
    SpeedCurveType current{};
    SpeedCurvePoints currentPoints;
    m_clip->GetCurveData(current, currentPoints);
    // The curve counts as on when the clip has curve times, whatever type it reports.
    const bool on = !m_clip->GetPlaySpeedCurveTimes().empty();
    // No command, and so no empty undo step, when the clip is already in this state: None with no
    // times, or the same type and points with times present. The same points without times still
    // go through.
    if (type == current && (type == None ? !on : on && points == currentPoints))
        return ShowDuration(m_clip->GetDuration().toString2());
    SpeedCurveType beforeType{};
    SpeedCurvePoints beforePoints;
    std::vector<SpeedCurveSampleData> beforeSamples;
    m_editor->GetPreCurveData(beforeType, beforePoints, beforeSamples);
    // Kept from before the command, which may give the clip its times.
    const bool wasOff = !on;
    // Calls that come back into the page while the command runs, such as a new scene time, return
    // early or leave the editor alone.
    m_busy = true;
    auto* command = new U7VideoSpeedCurveCommand(&U7Cutter::Instance(), m_clip);
    // The old and the new state are both sampled by EngineSamples, so undo and redo lead to
    // lengths worked out in the same way as the one shown during a drag.
    command->SetBakCurveData(beforeType, beforePoints, EngineSamples(beforeType, beforePoints));
    command->SetCurveData(type, points, EngineSamples(type, points));
    U7CommandManager::Instance()->CallCommand(command);
    m_busy = false;
    UpdateClipProperty(m_clip);
    // A curve that was not there had no times for the play head: the time line finds it now.
    if (wasOff)
        onSceneTimeChanged(U7Cutter::Instance().GetCurTime());
}

void VideoSpeedPropertyCurveSub::onSceneTimeChanged(const U7Time& time)
{
    if (!m_clip || m_busy || !isVisible())
        return;
    const std::vector<std::int64_t>& times = m_clip->GetPlaySpeedCurveTimes();
    if (times.empty())
        return;
    const std::int64_t offset = (time - m_clip->GetTrackPos()).toNormalTime();
    // The binary search needs the times in rising order. The index of the first time not before
    // the offset, divided by the count, is the position: with times 10, 20, 30, 40 an offset of 25
    // finds index 2 and gives 0.5. Past the last time it is 1.
    const auto found = std::ranges::lower_bound(times, offset);
    const double x =
        found == times.end() ? 1.0 : static_cast<double>(found - times.begin()) / static_cast<double>(times.size());
    m_editor->SetCurTime(x);
}

void VideoSpeedPropertyCurveSub::onTimeChanged(double x)
{
    if (!m_clip)
        return;
    const std::vector<std::int64_t>& times = m_clip->GetPlaySpeedCurveTimes();
    const std::int64_t start = m_clip->GetTrackPos().toNormalTime();
    U7Time target;
    // Without a curve, x is a plain share of the clip's length: 0.25 of 1000 lands 250 after the
    // clip's start.
    if (times.empty()) {
        const auto length = static_cast<double>(m_clip->GetDuration().toNormalTime());
        target = m_clip->GetTrackPos() + U7Time(static_cast<std::int64_t>(length * x), true);
    } else {
        const double count = static_cast<double>(times.size());
        const double at = count * x;
        // The bound keeps times[i + 1] inside the list. With times 10, 20, 30, 40 and x at 0.625,
        // the place is 2.5, so the target is halfway between 30 and 40, at 35 plus the clip's
        // start. From 0.75 on, the last time is taken.
        if (at < count - 1) {
            const auto i = static_cast<std::size_t>(at);
            const auto between = static_cast<double>(times[i + 1] - times[i]);
            target =
                U7Time(times[i] + start + static_cast<std::int64_t>((at - static_cast<double>(i)) * between), true);
        } else {
            target = U7Time(times.back() + start);
        }
    }
    // An updateTime sent during the preview is ignored by onSceneTimeChanged, so the time line
    // stays where the user put it and is not moved to the nearest table entry.
    m_busy = true;
    U7Cutter::Instance().Preview(target);
    m_busy = false;
}
