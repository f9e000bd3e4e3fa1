/*
 * Builds the colour key rows and the sticker's cut-out rows, and runs the picking of a key colour
 * with the mouse. A press on the pick button grabs the mouse; moves and the next press then go
 * through PickColor, which reads a colour with ColourAt and writes it to the bound clip through
 * m_pick. Moves write without recording, the press writes the recorded step. StopPicking gives the
 * grab back, and m_shownLive tells whether a colour from a mere move still has to be taken back.
 */
#include "properties/video/VideoColorFilterPropetySub.h"

#include "clipmodel/U7TrackClip.h"
#include "clips/U7DecalClip.h"
#include "clips/U7VideoPropertyInterface.h"
#include "clips/VisualParams.h"
#include "editing/U7Cutter.h"
#include "kit/Labels.h"
#include "kit/Prompts.h"
#include "kit/Theme.h"
#include "properties/video/DecalCutOutManager.h"
#include "shell/controls/DoubleNumberBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>

#include <cmath>

namespace {

constexpr auto kPickStyle = "image:url(:/icon/resources/icon/PickColor.png);\nbackground:%1;\nborder-radius:4px;";

// Null for a clip without the visual interface, so callers test the result before they read from
// it.
const U7VideoPropertyInterface* KeyOf(const U7TrackClip& clip)
{
    return dynamic_cast<const U7VideoPropertyInterface*>(&clip);
}

QColor KeyColour(const U7TrackClip& clip)
{
    const U7VideoPropertyInterface* visual = KeyOf(clip);
    return visual ? visual->FilterColor().color : QColor();
}

// Writes red, green and blue but leaves alpha alone, because alpha holds the on/off state of the
// key. QColor(12, 200, 30) gives the texts "12", "200" and "30", and the switch stays as it was.
ClipChange SetKeyColour(const QColor& colour)
{
    return {.parameters = {{VisualParam::kKeyColorRedKey, std::to_string(colour.red())},
                           {VisualParam::kKeyColorGreenKey, std::to_string(colour.green())},
                           {VisualParam::kKeyColorBlueKey, std::to_string(colour.blue())}}};
}

} // namespace

VideoColorFilterPropetySub::VideoColorFilterPropetySub(QWidget* parent)
    : ClipPage(PropertyPageId::Video_Base_ColorFilter, parent)
{
    setObjectName("VideoColorFilterPropety");
    // After the pick button is released the pointer moves with no button down, and Qt sends such
    // moves only with tracking on.
    setMouseTracking(true);
    AddCutoutRows();
    // The switch has no parameter of its own: it lives in the key colour's alpha, written as 255
    // or 0 and read as on for any value above 0.
    const ClipValue keyOn{
        [](U7TrackClip& clip) { return double(KeyColour(clip).alpha() > 0); },
        [](U7TrackClip&, double on) {
            return ClipChange{.parameters = {{VisualParam::kKeyColorAlphaKey, on != 0 ? "255" : "0"}}};
        }};
    AddSwitch("colorCheckBox", tr("色度抠像"), keyOn);

    auto* picker = Add(new CaptionRow(tr("取色器"), Place()));
    m_pickButton = new QPushButton(picker);
    m_pickButton->setObjectName("pickColorBtn");
    m_pickButton->setFixedSize(24, 24);
    m_pickButton->setCursor(Qt::PointingHandCursor);
    Theme::SetStyle(m_pickButton, QString(kPickStyle).arg("@field"));
    picker->Row()->addWidget(m_pickButton);
    m_swatch = new QLabel(picker);
    m_swatch->setObjectName("colorLabel");
    m_swatch->setFixedSize(24, 24);
    m_swatch->setAutoFillBackground(true);
    picker->Row()->addWidget(m_swatch);
    picker->Row()->addStretch();
    connect(m_pickButton, &QPushButton::pressed, this, &VideoColorFilterPropetySub::HandlePickColorBtnClick);
    QLabel* hint = Add(MakeLabel(tr("先吸取画面颜色，再调节强度"), nullptr, "@hintText"));
    hint->setWordWrap(true);

    const ClipValue intensity{
        [](U7TrackClip& clip) { return KeyOf(clip) ? KeyOf(clip)->FilterColor().intensity : 0.0; },
        ClipValue::Of(VisualParam::kKeyColorIntensity).write};
    // Both run from 0 to 1, so that their arrows step by a hundredth.
    constexpr double kStep = 0.01;
    AddRow("intensity", VisualParam::kKeyColorIntensity, intensity)->SetStep(kStep);
    // Transparency can change over time, so the row shows the value at the play head's offset in
    // the clip, and 1.0 if the clip has no such property.
    const ClipValue transparency{[](U7TrackClip& clip) {
                                     const U7AnimPropertyInterface* property =
                                         clip.GetAnimProperty(VisualPropertyId::FilterColorTransparent);
                                     return property ? property->EvaluateChannel(PlayHeadOffset(clip), 0) : 1.0;
                                 },
                                 ClipValue::Of(VisualParam::kKeyColorTransparency).write};
    AddRow("transparent", VisualParam::kKeyColorTransparency, transparency)->SetStep(kStep);
    // The swatch follows the last bound clip. Its alpha is forced to 255, since a key that is
    // switched off has alpha 0 and its colour would not be seen.
    OnRefresh([this] {
        QColor shown = KeyColour(*Clips().back());
        shown.setAlpha(255);
        QPalette palette = m_swatch->palette();
        palette.setColor(QPalette::Window, shown);
        m_swatch->setPalette(palette);
    });
}

// The page may go while picking, and the grab has to end with it. The pick button still exists
// here, as QWidget deletes its children after this body.
VideoColorFilterPropetySub::~VideoColorFilterPropetySub()
{
    StopPicking();
}

void VideoColorFilterPropetySub::AddCutoutRows()
{
    QCheckBox* cutout = AddSwitch("bgRemoveCheckBox", tr("智能抠像"), ClipValue::Parameter(VisualParam::kCutoutKey, 0));
    // The sticker shows its cut-out as soon as the service delivers it; the switch is on at once.
    connect(cutout, &QCheckBox::clicked, this, [this](bool on) {
        // clicked comes from the user's action and not from setChecked, so showing a bound clip's
        // state through setChecked requests no cut-out.
        if (!on || Clips().size() != 1)
            return;
        auto* sticker = dynamic_cast<U7DecalClip*>(Clips().front());
        if (sticker && sticker->GetCutoutImage().isEmpty())
            DecalCutOutManager::GetInstance()->RequireCutout(sticker);
    });
    // Relies on the check box being a direct child of the CaptionRow; the cast is unchecked, so
    // another parent there would break it.
    auto* switchRow = static_cast<CaptionRow*>(cutout->parentWidget());
    m_progress = MakeLabel(tr("处理中"), switchRow, "@text");
    m_progress->setObjectName("label_remBgProgress");
    m_progress->setMinimumWidth(100);
    m_progress->hide();
    switchRow->Row()->insertWidget(1, m_progress);
    m_cutoutRows << switchRow;
    QCheckBox* reverse =
        AddSwitch("reverseBgCheckBox", tr("反转"), ClipValue::Parameter(VisualParam::kCutoutReverseKey, 0));
    m_cutoutRows << reverse->parentWidget();
    m_cutoutRows << AddRow("blur", VisualParam::kCutoutBlur);
    m_cutoutRows << AddRow("edge", VisualParam::kCutoutEdge);
    connect(DecalCutOutManager::GetInstance(), &DecalCutOutManager::CutoutTaskStatusUpdate, this,
            &VideoColorFilterPropetySub::onCutoutTaskUpdate);
    // The sticker keeps its own picture; the user is told why, as its progress ends.
    connect(DecalCutOutManager::GetInstance(), &DecalCutOutManager::CutoutFailed, this,
            [this](const QString& clipId, const QString& reason) {
                if (Clips().size() == 1 && Clips().front()->GetIDString() == clipId)
                    Prompts::Warning(this, tr("提示"), reason);
            });
}

// Reports arrive for whichever sticker is being processed, so they are matched by clip id. 40
// shows the label with "40%"; 100 hides it.
void VideoColorFilterPropetySub::onCutoutTaskUpdate(const QString& clipId, int percent)
{
    if (Clips().size() != 1 || Clips().front()->GetIDString() != clipId)
        return;
    m_progress->setText(tr("处理中: %1%").arg(percent));
    m_progress->setVisible(percent < 100);
}

void VideoColorFilterPropetySub::OnBound()
{
    // The cut-out is for stickers alone; its progress shows again with the bound sticker's next report.
    const bool sticker = Clips().size() == 1 && Clips().front()->GetType() == ResourceType::Decal;
    for (QWidget* row : std::as_const(m_cutoutRows))
        row->setVisible(sticker);
    m_progress->hide();

    // Picking ends with the binding. What the pointer showed on the way goes back, if its clip is still there: the
    // page holds it no longer, so it is found again by its id.
    const bool wasPicking = m_picking;
    // Must come after m_picking is copied, because it clears the flag that decides below whether a
    // shown colour is taken back.
    StopPicking();
    if (wasPicking && std::exchange(m_shownLive, false)) {
        if (U7TrackClip* former = U7Cutter::Instance().FindClip(m_pickedClip))
            m_pick.Apply(
                {former}, [&](U7TrackClip&) { return SetKeyColour(m_before); }, false);
    }
    m_pick.Abandon();
}

// Starts only with exactly one clip whose key is on. The colour and id are kept so that the old
// colour can be written back later, even once the page is bound to something else.
void VideoColorFilterPropetySub::HandlePickColorBtnClick()
{
    if (Clips().size() != 1 || KeyColour(*Clips().front()).alpha() == 0)
        return;
    m_before = KeyColour(*Clips().front());
    m_pickedClip = Clips().front()->GetIDString();
    m_shownLive = false;
    m_picking = true;
    Theme::SetStyle(m_pickButton, QString(kPickStyle).arg("@pickActive"));
    // With the grab, moves and presses over the monitor reach this page instead of the widget
    // under the pointer.
    grabMouse(Qt::CrossCursor);
}

// Does nothing unless a picking is running, so the destructor, OnBound and the final press can all
// call it freely.
void VideoColorFilterPropetySub::StopPicking()
{
    if (!std::exchange(m_picking, false))
        return;
    releaseMouse();
    Theme::SetStyle(m_pickButton, QString(kPickStyle).arg("@field"));
}

void VideoColorFilterPropetySub::mouseMoveEvent(QMouseEvent* event)
{
    if (m_picking)
        PickColor(event->globalPosition().toPoint(), true);
    ClipPage::mouseMoveEvent(event);
}

void VideoColorFilterPropetySub::mousePressEvent(QMouseEvent* event)
{
    if (!m_picking)
        return ClipPage::mousePressEvent(event);
    // Comes before the recorded step: with m_picking already false, an OnBound during that step
    // would not take the picked colour back.
    StopPicking();
    PickColor(event->globalPosition().toPoint(), false);
}

// Climbs from the widget under the pointer to the one marked "output_widget", then converts to
// device pixels: a local point (100.4, 50) at ratio 1.5 becomes (151, 75). If the hit test finds
// another clip there, the result is invalid.
QColor VideoColorFilterPropetySub::ColourAt(const QPoint& global) const
{
    if (Clips().size() != 1)
        return {};
    QWidget* under = QApplication::widgetAt(global);
    while (under && !under->property("output_widget").toBool())
        under = under->parentWidget();
    if (!under)
        return {};
    const QPointF local = under->mapFromGlobal(QPointF(global)) * devicePixelRatioF();
    const int x = static_cast<int>(std::round(local.x()));
    const int y = static_cast<int>(std::round(local.y()));
    U7Cutter& cutter = U7Cutter::Instance();
    U7TrackClip* clip = Clips().front();
    if (cutter.HitTest(x, y).clip != clip)
        return {};
    return cutter.PickColor(clip, x, y);
}

// A valid colour is applied at once, recorded only if live is false. Without one, a move changes
// nothing, so the last shown colour stays; a press restores m_before if a move had shown
// something.
void VideoColorFilterPropetySub::PickColor(const QPoint& global, bool live)
{
    const QColor colour = ColourAt(global);
    if (colour.isValid()) {
        m_shownLive = live;
        m_pick.Apply(
            Clips(), [&](U7TrackClip&) { return SetKeyColour(colour); }, !live);
        return;
    }
    if (live || !std::exchange(m_shownLive, false))
        return;
    // A click beside the clip takes back what the pointer showed on the way.
    m_pick.Apply(
        Clips(), [&](U7TrackClip&) { return SetKeyColour(m_before); }, false);
    // The clip has its old colour again, so there is no step left to record.
    m_pick.Abandon();
}
