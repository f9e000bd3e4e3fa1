/*
 * Builds the timeline panel, a toolbar above the view of the scene, and turns its buttons into
 * calls on the scene, the engine or the command history, or into signals for pages that others
 * open. The slider holds the zoom level: the buttons, the wheel and a fit all set its value, and
 * its change is what zooms the scene. The snapping and cutting modes are flags of the scene, and
 * `UpdateModeButtons` must follow each change to bring the icons into line. Selection and history
 * signals refresh the other buttons, which the toolbar must have created before the first refresh.
 */
#include "timeline/TimelineWidget.h"

#include "clipmodel/U7Track.h"
#include "clips/U7VideoClip.h"
#include "editing/U7CommandManager.h"
#include "editing/commands/U7ClipPlaySpeedChangeCommand.h"
#include "kit/RoundMenu.h"
#include "kit/Slider.h"
#include "kit/Theme.h"
#include "kit/Translations.h"
#include "kit/U7UIUtility.h"
#include "resources/ai/SharedAIWidgetManager.h"
#include "resources/dialogs/AudioRecordDialog.h"
#include "shell/Features.h"
#include "shell/PageSubType.h"
#include "shell/PageType.h"
#include "shell/PropertyPageId.h"
#include "timeline/ReversePlay.h"
#include "timeline/TimelineCalls.h"
#include "timeline/TimelineScene.h"
#include "timeline/TimelineView.h"
#include "timeline/dialogs/VideoSizeAdjustDialog.h"

#include <QBoxLayout>
#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QPointer>
#include <QToolButton>

using namespace timeline;

namespace {

// In zoom levels. The wheel moves the slider by a single level instead.
constexpr int kZoomButtonStep = 10;
constexpr int kButtonSize = 26;
constexpr int kIconSize = 18;
/// The property of a button that holds its untranslated tooltip.
constexpr char kTipSource[] = "tipSource";

// The toolbar's bottom line also serves as the top line of the part below, which has none of its
// own, so the two look like one rounded box.
constexpr char kStyle[] = R"(
    #widget_bar, #widgetBottom { background: @panel; border: 1px solid @line; }
    #widget_bar { border-top-left-radius: 10px; border-top-right-radius: 10px; }
    #widgetBottom { border-top: none; border-bottom-left-radius: 10px; border-bottom-right-radius: 10px; }
    QToolButton { background: transparent; border: none; border-radius: 4px; }
    QToolButton:hover { background: @hover; })";

constexpr char kTipStyle[] =
    "#customTip { background: @text; color: @panel; border: 1px solid @tipEdge; padding: 2px; }";
/// Where the tip stands from the pointer.
constexpr QPoint kTipOffset{10, 20};

/// Shows a button's tooltip as a light label of its own in place of the platform's. Owned by the button.
class ToolButtonTipFilter : public QObject {
public:
    // The button must not be null. As its child, the filter goes when the button does.
    explicit ToolButtonTipFilter(QWidget* button) : QObject(button), m_button(button)
    {
        button->installEventFilter(this);
    }
    // The label is a top-level window without a parent, so nothing else deletes it. If no tip was
    // ever shown the pointer is null, and the delete does nothing.
    ~ToolButtonTipFilter() override { delete m_tip; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_button)
            return false;
        switch (event->type()) {
        case QEvent::ToolTip: {
            // Made on the first tip and then reused, so buttons that are never hovered cost no
            // window.
            if (!m_tip) {
                m_tip = new QLabel(nullptr, Qt::ToolTip);
                m_tip->setObjectName("customTip");
                m_tip->setWordWrap(true);
                Theme::SetStyle(m_tip, kTipStyle);
            }
            // Read on each showing, so a tooltip translated since the last one appears in the new
            // language.
            m_tip->setText(m_button->toolTip());
            m_tip->adjustSize();
            m_tip->move(static_cast<QHelpEvent*>(event)->globalPos() + kTipOffset);
            m_tip->show();
            // Consumes the event; otherwise the platform's own tooltip would appear beside this
            // one.
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::Leave:
        case QEvent::Hide:
            if (m_tip)
                m_tip->hide();
            // These events are only observed. Returning true would keep the press from the button,
            // which would then not click.
            return false;
        default: return false;
        }
    }

private:
    QWidget* m_button;
    // Becomes null by itself if the label is deleted elsewhere, so the destructor cannot delete it
    // twice.
    QPointer<QLabel> m_tip;
};

void SetIcon(QToolButton* button, const char* name)
{
    const QPixmap picture(Theme::Icon(name));
    QIcon icon(picture);
    // Without a picture for the disabled state Qt would derive a greyed one. Buttons that need a
    // disabled look get a picture of their own from the callers.
    icon.addPixmap(picture, QIcon::Disabled);
    button->setIcon(icon);
}

// Makes a button and appends it to the row. The name, with its prefix, is how the constructor
// finds the buttons that get a custom tip, so renaming one means changing that list too.
QToolButton* AddButton(QHBoxLayout* row, const char* name, const char* icon, const char* tip,
                       std::function<void()> action)
{
    auto* button = new QToolButton(row->parentWidget());
    button->setObjectName(QString("toolButton_") + name);
    // Keeps the source text, not a translation, so that `TranslateToolTips` can translate it anew
    // after each change of language.
    button->setProperty(kTipSource, QByteArray(tip));
    // A click leaves the keyboard focus where it was, so shortcuts go on working as before.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(kButtonSize, kButtonSize);
    button->setIconSize({kIconSize, kIconSize});
    SetIcon(button, icon);
    QObject::connect(button, &QToolButton::clicked, button, std::move(action));
    row->addWidget(button);
    return button;
}

/// The last video or picture that was selected.
const U7TrackClip* CropTarget()
{
    const U7TrackClip* target = nullptr;
    for (const U7TrackClip* clip : Cutter().GetSelectTrackClips()) {
        if (clip->GetType() == ResourceType::Video || clip->GetType() == ResourceType::Decal)
            target = clip;
    }
    return target;
}

void cropSelectedClip()
{
    // The target is looked up again at the click, and without one nothing is reported or opened.
    if (const U7TrackClip* clip = CropTarget()) {
        ReportUse("TimelineWidget::Crop");
        CropClip(clip->GetIDString());
    }
}

void SetSpeed(float speed)
{
    // Acts on the one clip that the engine returns as selected, even when several are.
    U7TrackClip* clip = Cutter().GetSelectTrackClip();
    if (!clip)
        return;
    // The speed command, as the speed page's, so that a clip that grows into the next one moves to a track of its
    // own in the same step.
    auto* command = new U7ClipPlaySpeedChangeCommand(&Cutter(), clip);
    command->SetPlaySpeed(speed);
    // A fixed speed takes the place of a speed curve, so the curve is switched off in the same
    // command and one undo brings both back.
    command->SwitchOffCurve();
    command->refreshScene = true;
    Run(command);
}

} // namespace

// The scene is made first, because the view is given a reference to it. Being the first child has
// a consequence for the destructor.
TimelineWidget::TimelineWidget(QWidget* parent) : QWidget(parent), m_scene(new TimelineScene(this))
{
    setObjectName("TimelineWidgetClass");
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    Theme::SetStyle(this, kStyle);

    auto* tracks = new QWidget(this);
    tracks->setObjectName("widgetBottom");
    m_view = new TimelineView(*m_scene, tracks);
    m_view->setMinimumHeight(100);
    auto* tracksLayout = new QHBoxLayout(tracks);
    tracksLayout->setContentsMargins(1, 0, 1, Theme::kWindowRadius);
    tracksLayout->addWidget(m_view);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins({});
    column->setSpacing(0);
    // Creates `m_zoom` and the button members, on which the slots, the search by name and the
    // updates below depend.
    column->addWidget(BuildToolbar());
    column->addWidget(tracks, 1);

    // Goes through the slider, whose change then reaches the scene, so the slider and the scene
    // show the same level after a fit.
    connect(m_scene, &TimelineScene::stepMsAdjust, this, [this](int level) {
        ReportUse("TimelineWidget::StepMsAdjust");
        m_zoom->setValue(level);
    });
    connect(m_scene, &TimelineScene::removeWatermarker, this, &TimelineWidget::removeWatermarker);
    connect(m_view, &TimelineView::zoomTimeline, this, &TimelineWidget::zoomTimeline);
    connect(m_view, &TimelineView::switchToMediaPanel, this,
            [this] { Q_EMIT switchToPanel(static_cast<int>(PageType::Media)); });
    connect(&Cutter(), &U7Cutter::clipSelected, this, &TimelineWidget::UpdateSelectionButtons);
    // Queued, so the buttons are updated from the event loop after the code that announced the
    // load has returned, not in the middle of it.
    connect(&Cutter(), &U7Cutter::sceneLoaded, this, &TimelineWidget::UpdateHistoryButtons, Qt::QueuedConnection);
    // This is a plain callback, not a Qt connection, so destroying the widget does not disconnect
    // it. The guarded pointer turns a later call into nothing.
    U7CommandManager::Instance()->AddChangeCallback([self = QPointer(this)] {
        if (self)
            self->UpdateHistoryButtons();
    });
    // The buttons that start a page or a dialog keep the platform's tooltip.
    for (const char* name : {"autoattach", "bestsize", "cut", "cutLeft", "cutRight", "dadian", "down", "mousemode",
                             "redo", "remove", "crop", "undo", "up"})
        new ToolButtonTipFilter(findChild<QToolButton*>(QString("toolButton_") + name));
    // The buttons have no tooltip until this call; so far they hold only the source text.
    TranslateToolTips();
    UpdateHistoryButtons();
    UpdateSelectionButtons();
}

TimelineWidget::~TimelineWidget()
{
    // Children are deleted in the order in which they were added, which would take the scene
    // before the view. The scene must outlive the view, so the view goes first, by hand.
    delete m_view;
}

QWidget* TimelineWidget::BuildToolbar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName("widget_bar");
    bar->setMinimumHeight(44);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(6);
    AddEditButtons(row);
    // Pushes the buttons for the view and the zoom to the right edge, while those for edits stay
    // at the left.
    row->addStretch();
    AddViewButtons(row);
    return bar;
}

void TimelineWidget::AddEditButtons(QHBoxLayout* row)
{
    // `QT_TR_NOOP` only marks the text for the translation files and yields it unchanged; the
    // translation happens in `TranslateToolTips`.
    m_undo = AddButton(row, "undo", "Undo.png", QT_TR_NOOP("撤销(Ctrl+Z)"), [] {
        ReportUse("TimelineWidget::Undo");
        U7CommandManager::Instance()->Undo();
    });
    m_redo = AddButton(row, "redo", "Redo.png", QT_TR_NOOP("重做(Ctrl+Y)"), [] {
        ReportUse("TimelineWidget::Redo");
        U7CommandManager::Instance()->Redo();
    });
    AddButton(row, "cut", "timeline/cut.png", QT_TR_NOOP("分割(Ctrl+B)"), [this] { cutItemMid(); });
    AddButton(row, "cutLeft", "timeline/cutLeft.png", QT_TR_NOOP("向左裁剪(Q)"), [this] { cutItemLeft(); });
    AddButton(row, "cutRight", "timeline/cutRight.png", QT_TR_NOOP("向右裁剪(W)"), [this] { cutItemRight(); });
    AddButton(row, "remove", "timeline/remove.png", QT_TR_NOOP("删除(Del)"), [this] { removeItem(); });
    m_crop = AddButton(row, "crop", "timeline/crop.png", QT_TR_NOOP("裁剪"), cropSelectedClip);
    AddButton(row, "dadian", "DaDian.png", QT_TR_NOOP("添加标记(Ctrl+J)"), [this] { markClip(); });
    AddButton(row, "text", "timeline/text.png", QT_TR_NOOP("添加文字"), [this] { AddText(); });
    m_speed = AddButton(row, "changeSpeed", "timeline/speedChange.png", QT_TR_NOOP("变速"),
                        [this] { showChangeSpeedMenu(); });
    m_textToSpeech =
        AddButton(row, "text2audio", "timeline/t2a.png", QT_TR_NOOP("文字转语音"), [this] { text2Audio(); });
    m_speechToText = AddButton(row, "audio2text", "timeline/a2t.png", QT_TR_NOOP("语音转文字"),
                               [this] { Q_EMIT pageRequested(PageType::Text, PageSubType::Subtitle); });
    AddButton(row, "recordAudio", "timeline/recordAudio.png", QT_TR_NOOP("录制画外音"), [this] { recordAudio(); });
}

void TimelineWidget::AddViewButtons(QHBoxLayout* row)
{
    // The button may therefore be missing for the life of the widget. No member points to it, so
    // no update has to allow for that.
    if (SharedAIWidgetManager::CanCreate(PageSubType::AI_Draw)) {
        AddButton(row, "t2i", "timeline/t2i.png", QT_TR_NOOP("文生图片"),
                  [this] { Q_EMIT pageRequested(PageType::Media, PageSubType::AI_Draw); });
    }
    AddButton(row, "i2v", "timeline/i2v.png", QT_TR_NOOP("图生视频"), [this] { image2Video(); });
    // Both mode buttons start with the picture for off, which matches the initial flags of the
    // scene.
    m_autoAttach =
        AddButton(row, "autoattach", "AutoAttach0.png", QT_TR_NOOP("自动吸附(N)"), [this] { switchAttachMode(); });
    m_mouseCut = AddButton(row, "mousemode", "MouseMode0.png", QT_TR_NOOP("鼠标分割模式(B)"),
                           [this] { onSelectModeBtnClicked(); });
    AddButton(row, "bestsize", "BestSize.png", QT_TR_NOOP("全局轨道缩放"), [this] { onBestSizeBtnClicked(); });
    // A lower level is a finer scale, so the button that stretches the timeline stands at the low
    // end of the slider.
    AddButton(row, "down", "Shrink.png", QT_TR_NOOP("放大时间轴(Ctrl++)"), [this] { onSliderDownPressed(); });
    m_zoom = new Slider(Qt::Horizontal, row->parentWidget());
    m_zoom->setObjectName("horizontalSlider");
    m_zoom->setFocusPolicy(Qt::NoFocus);
    m_zoom->setFixedWidth(150);
    // The range is set before the value, since a slider clamps its value to the range it has at
    // that moment.
    m_zoom->setRange(0, TimeScale::kMaxLevel);
    m_zoom->setValue(TimeScale::kMaxLevel / 2);
    // Connected after the initial value is set, so building the toolbar does not zoom the scene;
    // later changes do.
    connect(m_zoom, &QSlider::valueChanged, m_scene, &TimelineScene::SetStepMs);
    row->addWidget(m_zoom);
    AddButton(row, "up", "Enlarge.png", QT_TR_NOOP("缩小时间轴(Ctrl+-)"), [this] { onSliderUpPressed(); });
}

void TimelineWidget::recordAudio()
{
    QWidget* window = U7UIUtility::GetMainWindow();
    // Falls back to this widget's own window as parent when there is no main window, so the dialog
    // still has a window to block.
    auto* dialog = new AudioRecordDialog(window ? window : this->window());
    dialog->setWindowModality(Qt::WindowModal);
    dialog->exec();
    // `exec` has returned by now, but events for the dialog may still be pending, so it is deleted
    // from the event loop.
    dialog->deleteLater();
}

void TimelineWidget::image2Video()
{
    const U7Cutter& cutter = Cutter();
    bool hasVideoTrack = false;
    // Stops at the first video track, as one is enough. The receiver of the signal is told only
    // whether there is any.
    for (int index = 0; index < cutter.GetTrackCount() && !hasVideoTrack; ++index)
        hasVideoTrack = cutter.GetTrack(index)->GetType() == U7Track::TrackType::Video;
    Q_EMIT imageToVideoRequested(hasVideoTrack);
}

void TimelineWidget::TranslateToolTips()
{
    // Translates from the stored source each time. Starting from the current tooltip would fail
    // after the first change of language.
    for (QToolButton* button : findChildren<QToolButton*>())
        button->setToolTip(Tr(button->property(kTipSource).toByteArray().constData()));
}

void TimelineWidget::UpdateHistoryButtons()
{
    const U7CommandManager* history = U7CommandManager::Instance();
    m_undo->setEnabled(history->CanUndo());
    // The picture changes along with the state, because `SetIcon` uses the same picture for
    // enabled and disabled.
    SetIcon(m_undo, history->CanUndo() ? "Undo.png" : "Undo2.png");
    m_redo->setEnabled(history->CanRedo());
    SetIcon(m_redo, history->CanRedo() ? "Redo.png" : "Redo2.png");
}

void TimelineWidget::UpdateSelectionButtons()
{
    updateChangeSpeedButtonVisibility();
    updateText2AudioButtonVisibility();
    // One selected video or sound is enough, whatever else is selected with it.
    const bool hasSound = !Cutter().GetSelectedClips(ResourceType::Video).empty() ||
                          !Cutter().GetSelectedClips(ResourceType::Audio).empty();
    m_speechToText->setVisible(hasSound && Features::Pages<PageSubType>::Has(PageSubType::Subtitle));
    updateCropButtonState();
}

void TimelineWidget::updateChangeSpeedButtonVisibility()
{
    // All of one kind: the menu's entries act on a video or on a sound.
    const std::size_t all = Cutter().GetSelectTrackClips().size();
    const std::size_t videos = Cutter().GetSelectedClips(ResourceType::Video).size();
    const std::size_t sounds = Cutter().GetSelectedClips(ResourceType::Audio).size();
    // Two videos give 2 of 2 and show the button; a video and a sound give 1 and 1 of 2 and hide
    // it. The test for more than 0 is needed, because with nothing selected 0 equals 0.
    m_speed->setVisible(all > 0 && (videos == all || sounds == all));
}

void TimelineWidget::updateText2AudioButtonVisibility()
{
    // With exactly one clip selected, a list of selected texts that is not empty means that this
    // clip is the text.
    const bool oneText =
        Cutter().GetSelectTrackClips().size() == 1 && !Cutter().GetSelectedClips(ResourceType::Text).empty();
    m_textToSpeech->setVisible(oneText && Features::Pages<PropertyPageId>::Has(PropertyPageId::Text_Read_Basic));
}

void TimelineWidget::updateCropButtonState()
{
    // Disabled rather than hidden, unlike the speed and speech buttons, so the row does not shift.
    m_crop->setEnabled(CropTarget());
    SetIcon(m_crop, CropTarget() ? "timeline/crop.png" : "timeline/crop0.png");
}

void TimelineWidget::UpdateModeButtons()
{
    SetIcon(m_autoAttach, m_scene->autoAttach ? "AutoAttach.png" : "AutoAttach0.png");
    SetIcon(m_mouseCut, m_scene->mouseCutMode ? "MouseMode.png" : "MouseMode0.png");
    // What the scene draws depends on the mode too: in mouse cut mode the hover line leaves out
    // the clip under the pointer.
    m_scene->update();
}

void TimelineWidget::ResetUI()
{
    // The flags are cleared before `UpdateModeButtons` reads them. `hoverPreview` is not among
    // them and keeps its value from one draft to the next.
    m_scene->autoAttach = false;
    m_scene->mouseCutMode = false;
    m_scene->Reset();
    UpdateModeButtons();
    UpdateHistoryButtons();
    UpdateSelectionButtons();
    // Comes last, because `UpdateSelectionButtons` may just have shown these from a selection that
    // the engine still holds.
    for (QToolButton* button : {m_speed, m_textToSpeech, m_speechToText})
        button->hide();
}

void TimelineWidget::removeItem()
{
    // The curve panel has the first claim: while the Delete key is the panel's, its keys are
    // handled and the selected clips stay.
    if (!m_scene->HandleKeyframeCurveDelete())
        m_scene->RemoveItem();
}

void TimelineWidget::toggleKeyframeCurve()
{
    m_scene->ToggleKeyframeCurve();
}

void TimelineWidget::cutItem(int kind)
{
    m_scene->CutItem(kind);
}

void TimelineWidget::cutItemMid()
{
    cutItem(U7Cutter::kCutSplit);
}

void TimelineWidget::cutItemLeft()
{
    cutItem(U7Cutter::kCutRemoveBefore);
}

void TimelineWidget::cutItemRight()
{
    cutItem(U7Cutter::kCutRemoveAfter);
}

void TimelineWidget::batchCutItem()
{
    m_scene->BatchCutItem();
}

void TimelineWidget::markClip()
{
    m_scene->MarkClip();
}

void TimelineWidget::zoomTimeline(bool in)
{
    // Zooming in lowers the level. At either end the slider clamps the value, so nothing changes
    // and the scene is not called.
    m_zoom->setValue(m_zoom->value() + (in ? -1 : 1));
}

void TimelineWidget::onSliderUpPressed()
{
    StepZoom(true);
}

void TimelineWidget::onSliderDownPressed()
{
    StepZoom(false);
}

void TimelineWidget::onBestSizeBtnClicked()
{
    m_scene->FitToScene();
}

void TimelineWidget::StepZoom(bool coarser)
{
    // At least a whole step, and onto the grid of steps.
    const int level = m_zoom->value();
    // Upwards, 23 goes to 40 and 20 to 30; downwards, 23 goes to 10 and 20 to 10. Each press thus
    // moves by 10 to 19 levels and lands on a multiple of 10. A result outside the range, such as
    // -10 from level 5, is clamped by the slider.
    const int steps = coarser ? (level + kZoomButtonStep - 1) / kZoomButtonStep + 1 : level / kZoomButtonStep - 1;
    m_zoom->setValue(steps * kZoomButtonStep);
}

void TimelineWidget::switchAttachMode()
{
    m_scene->autoAttach = !m_scene->autoAttach;
    UpdateModeButtons();
}

void TimelineWidget::onSelectModeChanged(bool on)
{
    // Both the button and callers that ask for a given mode come through here, so the flag and the
    // icon change together.
    m_scene->mouseCutMode = on;
    UpdateModeButtons();
}

void TimelineWidget::onSelectModeBtnClicked()
{
    onSelectModeChanged(!m_scene->mouseCutMode);
}

void TimelineWidget::text2Audio()
{
    // Checks the type again, since the click handler itself cannot rely on what the button's
    // visibility was based on.
    if (U7TrackClip* clip = Cutter().GetSelectTrackClip(); clip && clip->GetType() == ResourceType::Text)
        Q_EMIT propertyPageRequested(PropertyPageId::Text_Read_Basic, clip);
}

void TimelineWidget::switchMouseMovePreview()
{
    m_scene->hoverPreview = !m_scene->hoverPreview;
    // Shows or removes the hover line at once instead of at the next movement of the pointer.
    m_scene->update();
}

void TimelineWidget::AddText()
{
    // The clips from before are remembered because the result of `AddClip` is not used here: the
    // new clip is found as the text that was not in this list. If none was added, the selection
    // stays as it was.
    const std::vector<U7TrackClip*> before = Cutter().GetClips();
    const U7Material text(ResourceType::Text, {}, {});
    Cutter().AddClip(&text);
    for (U7TrackClip* clip : Cutter().GetClips()) {
        if (clip->GetType() == ResourceType::Text && std::ranges::find(before, clip) == before.end())
            Cutter().SelectTrackClip({clip});
    }
}

void TimelineWidget::showChangeSpeedMenu()
{
    // Anything that is not a video, no selection included, is treated as a sound. This relies on
    // the button being shown only for a selection of one kind.
    const bool isVideo = dynamic_cast<U7VideoClip*>(Cutter().GetSelectTrackClip()) != nullptr;
    auto* menu = new RoundMenu(this);
    // Leaves out the entry of a page that this build does not have. The clip is looked up when the
    // entry is chosen, not when the menu is built.
    const auto addPage = [&](const QString& text, PropertyPageId page, bool enabled, const QString& keys) {
        if (Features::Pages<PropertyPageId>::Has(page))
            AddEntry(
                menu, text, this, [=, this] { Q_EMIT propertyPageRequested(page, Cutter().GetSelectTrackClip()); },
                enabled, keys);
    };
    const auto addSpeeds = [&](const QString& title, std::initializer_list<float> speeds) {
        RoundMenu* subMenu = menu->AddSubMenu(title);
        // Three significant digits hide the error from widening a float: 0.1f reads "0.1x", not
        // 0.100000001.
        for (const float speed : speeds)
            AddEntry(subMenu, QString::number(speed, 'g', 3) + "x", this, [speed] { SetSpeed(speed); });
    };
    addPage(tr("常规变速"), isVideo ? PropertyPageId::Video_Speed : PropertyPageId::Audio_Speed, true, "Ctrl+R");
    // Curves are for videos, so for a sound the entry stays visible but disabled, like the one for
    // reverse play below.
    addPage(tr("曲线变速"), PropertyPageId::Video_Curve_Speed, isVideo, {});
    menu->addSeparator();
    addSpeeds(tr("慢"), {0.5f, 0.25f, 0.1f});
    addSpeeds(tr("快"), {2, 4, 8, 10});
    AddEntry(menu, tr("正常"), this, [] { SetSpeed(1); });
    menu->addSeparator();
    const auto reverse = [] {
        RequestToggleVideoClipReverse(dynamic_cast<U7VideoClip*>(Cutter().GetSelectTrackClip()));
    };
    AddEntry(menu, tr("倒放"), this, reverse, isVideo);
    // Opens with its top left corner at the button's bottom left. The menu is deleted by this
    // call, so it must come last.
    menu->ExecAndDelete(m_speed->mapToGlobal(QPoint(0, m_speed->height())));
}

void TimelineWidget::showEvent(QShowEvent*)
{
    // The state is read afresh whenever the widget is shown, so the buttons are right from the
    // start.
    UpdateHistoryButtons();
    Cutter().Repreview();
}

void TimelineWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        // Tooltips are stored texts and must be set anew. The hint in an empty timeline is
        // translated while it is painted, so a repaint is enough for it; the speed menu is built
        // anew at each opening.
        TranslateToolTips();
        m_scene->update();
    }
    QWidget::changeEvent(event);
}
