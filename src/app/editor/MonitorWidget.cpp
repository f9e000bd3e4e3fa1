/*
 * Drives the playback of two scenes, the draft and the material preview, from one play button, one
 * pair of time labels and one canvas. Signals of both scenes write to the same labels and icon, so
 * the latest one shows. The canvas moves between the grid and a full-screen window, and its parent
 * is the state that the rulers, the guides and the context menu go by. The output is bound to the
 * canvas's handle by InitOutput, which StartOutput may begin earlier, and is released in the
 * destructor while the canvas still exists.
 */
#include "editor/MonitorWidget.h"

#include "compositor/PreviewReferenceLine.h"
#include "compositor/U7VideoOutputBase.h"
#include "editing/U7CommandManager.h"
#include "editing/commands/U7ChangeSceneRatioCommand.h"
#include "editor/EditorServices.h"
#include "editor/PreviewWidget.h"
#include "editor/RulerWidget.h"
#include "editor/TaskPopup.h"
#include "kit/Buttons.h"
#include "kit/GenerationTaskManager.h"
#include "kit/Labels.h"
#include "kit/RoundMenu.h"
#include "kit/Theme.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/ClickableLabel.h"

#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QScreen>

#include <utility>

using namespace editor;

namespace {

using RatioType = U7PreviewSetting::RatioType;

/// In the order of RatioType.
constexpr const char* kRatioNames[] = {QT_TR_NOOP("适应(原始)"), "16:9", "4:3", "2:1", "9:16", "3:4", "1:1"};
// Fixed, so that the row does not shift as the digits of the running time change.
constexpr int kTimeWidth = 86;
// The canvas's cell, used at construction and again on leaving full screen. Row 0 and column 0
// hold the rulers.
constexpr int kCanvasRow = 1;
constexpr int kCanvasColumn = 1;

// The selectors go by object name, so renaming the monitor or the ratio label would silently lose
// their style.
constexpr auto kStyle = R"(
#MonitorWidget { background: @panel; border: 1px solid @line; border-radius: 10px; }
#label_ratio { color: @text; border: 2px solid @text; font-size: 10px; }
#label_ratio:disabled { color: @dimText; border-color: @dimText; }
)";

/// A black window that hands its context menu, and a request to close, to the monitor.
class FullScreenWindow : public QWidget {
public:
    // The window flag makes it a top-level window, yet as the monitor's child it is destroyed with
    // the monitor.
    explicit FullScreenWindow(MonitorWidget* monitor)
        : QWidget(monitor, Qt::Window | Qt::FramelessWindowHint), m_monitor(monitor)
    {
        setPalette(QPalette(Qt::black));
        (new QVBoxLayout(this))->setContentsMargins({});
    }

protected:
    // The position in the event stays relative to this window, so the monitor must not compare it
    // with its own layout while the canvas is here.
    void contextMenuEvent(QContextMenuEvent* event) override { QCoreApplication::sendEvent(m_monitor, event); }

    // The close is refused, and the monitor takes its canvas back and hides the window instead.
    void closeEvent(QCloseEvent* event) override
    {
        event->ignore();
        // fullScreenClicked is a toggle: called while this window is hidden, it would enter full
        // screen.
        if (isVisible())
            m_monitor->fullScreenClicked();
    }

private:
    MonitorWidget* m_monitor;
};

QToolButton* MakeBarButton(const QString& name, const QString& icon, QWidget* bar)
{
    auto* button = new TransparentToolButton(QIcon(icon), bar);
    button->setObjectName(name);
    // A focused button takes Space as a click. Without focus, the key goes on to play and pause.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

// The bars are made before the calls at the end, which write to the labels in them.
MonitorWidget::MonitorWidget(QWidget* parent)
    : QWidget(parent),
      m_grid(new QGridLayout),
      m_canvas(new PreviewWidget(this)),
      m_fullScreen(new FullScreenWindow(this)),
      m_topRuler(new RulerWidget(this)),
      m_leftRuler(new RulerWidget(this))
{
    setObjectName("MonitorWidget");
    // A subclass of QWidget does not paint a style sheet's background without this.
    setAttribute(Qt::WA_StyledBackground);
    Theme::SetStyle(this, kStyle);
    m_canvas->setObjectName("widget_preview");
    m_topRuler->setFixedHeight(15);
    m_leftRuler->setFixedWidth(22);
    m_leftRuler->setOrientation(RulerWidget::Orientation::Vertical);

    // No gap, and each ruler shares a row or column with the canvas, so that an offset within the
    // canvas is the same offset along the ruler.
    m_grid->setSpacing(0);
    m_grid->addWidget(m_topRuler, 0, kCanvasColumn);
    m_grid->addWidget(m_leftRuler, kCanvasRow, 0);
    m_grid->addWidget(m_canvas, kCanvasRow, kCanvasColumn);
    auto* column = new QVBoxLayout(this);
    // Leaves room for the one-pixel border of the style, which the children would otherwise cover.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    column->addWidget(MakeTitleBar());
    column->addLayout(m_grid, 1);
    column->addWidget(MakeControlBar());

    ConnectScenes();
    // Qt passes an unhandled key up to the window and no further, so from full screen it does not
    // reach the editor's key handler. The canvas therefore reports these keys itself.
    connect(m_canvas, &PreviewWidget::spacePressed, this, &MonitorWidget::Playclick);
    connect(m_canvas, &PreviewWidget::leaveFullScreenPressed, this, &MonitorWidget::fullScreenClicked);
    connect(m_canvas, &PreviewWidget::resized, this, &MonitorWidget::updateRulerMetrics);
    const U7VideoApp* app = U7VideoApp::GetU7VideoApp();
    connect(app, &U7VideoApp::drawRectModeStart, m_canvas, &PreviewWidget::onSmartEraserStart);
    connect(app, &U7VideoApp::drawRectModeEnd, m_canvas, &PreviewWidget::onSmartEraserEnd);

    setRulerEnabled(false);
    ResetUI();
    retranslateUi();
}

// Runs before QWidget deletes the children, so the output lets go of the canvas's handle while the
// canvas is still there.
MonitorWidget::~MonitorWidget()
{
    Controller().SwitchToCutter();
    Cutter().UninitializeOutput();
}

// Begins the binding without its result; InitOutput asks for that later.
void MonitorWidget::StartOutput()
{
    Cutter().StartInitializingOutput(m_canvas->Handle());
    m_outputStarted = true;
}

// Finishes what StartOutput began, or does the whole binding when nothing was begun. The exchange
// clears the flag, so after a failed start the next call binds from the beginning.
bool MonitorWidget::InitOutput()
{
    const bool bound =
        std::exchange(m_outputStarted, false) ? Cutter().OutputReady() : Cutter().InitializeOutput(m_canvas->Handle());
    if (!bound)
        return false;
    // Both steps need the output: the settings are sent to it and the rulers are measured from it.
    m_canvas->syncPreviewSettingsToOutput();
    updateRulerMetrics();
    return true;
}

// Brings the canvas back from full screen and clears the times. The ratio stays disabled until the
// draft reports a length above zero.
void MonitorWidget::ResetUI()
{
    if (isPreviewDetached())
        fullScreenClicked();
    SetCurTime({});
    SetTotalTime({});
    m_ratio->setEnabled(false);
    UpdateRatio();
}

void MonitorWidget::setRulerEnabled(bool enabled)
{
    // Set before the update below, which returns early while the flag is off.
    m_rulerEnabled = enabled;
    m_topRuler->setVisible(enabled);
    m_leftRuler->setVisible(enabled);
    updateRulerMetrics();
}

// Acts on the material while one is previewed, and else on the draft. A paused scene counts as one
// to start, so only one that is playing and not paused gets paused.
void MonitorWidget::Playclick()
{
    U7PreviewScene* scene = &Cutter();
    if (Controller().IsPreviewingMaterial())
        scene = &Controller().GetPreviewScene();
    const bool starts = !scene->IsPlaying() || scene->IsPause();
    // Set here because ConnectScenes listens for the start and the end of playing, not for a
    // pause.
    ShowPlaying(starts);
    if (starts)
        scene->StartPlay(PlayContent::All);
    else
        scene->Pause();
}

void MonitorWidget::fullScreenClicked()
{
    // Read before the canvas moves, as moving it changes the answer.
    const bool enters = !isPreviewDetached();
    ReportUse(enters ? "MonitorWidget::FullScreenPlay" : "MonitorWidget::ExitFullScreenPlay");
    if (enters) {
        // Places the window on the monitor's own screen, so that full screen fills that one.
        m_fullScreen->setGeometry(screen()->geometry());
        // Adding the canvas to a layout of another window also changes its parent and takes it out
        // of the old layout.
        m_fullScreen->layout()->addWidget(m_canvas);
        m_fullScreen->showFullScreen();
    } else {
        m_grid->addWidget(m_canvas, kCanvasRow, kCanvasColumn);
        m_fullScreen->hide();
    }
    // Qt hides a widget whose parent changes, so it is shown again. The focus brings the keys to
    // the canvas.
    m_canvas->show();
    m_canvas->activateWindow();
    m_canvas->setFocus();
    if (U7VideoOutputBase* output = Cutter().GetOutput())
        output->SetShowSelectionRect(!enters);
    // The wish is unchanged, but what follows from it depends on full screen too, so it is applied
    // again.
    SetGuidesHidden(m_guidesHidden);
}

void MonitorWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

void MonitorWidget::contextMenuEvent(QContextMenuEvent* event)
{
    // In full screen the position comes from the other window: a click at (30, 20) there would
    // seem to lie in the title bar, which is at least 52 high.
    if (isPreviewDetached() || !m_titleBar->geometry().contains(event->pos()))
        showContextMenu(event->globalPos());
}

QWidget* MonitorWidget::MakeTitleBar()
{
    m_titleBar = new QWidget(this);
    m_titleBar->setMinimumHeight(52);
    m_title = new StrongBodyLabel(m_titleBar);
    auto* row = new QHBoxLayout(m_titleBar);
    row->setContentsMargins(12, 0, 12, 0);
    row->addWidget(m_title);
    row->addStretch();
    m_tasks = new TaskManagerButton(m_titleBar);
    row->addWidget(m_tasks);
    connect(m_tasks, &TaskManagerButton::clicked, this, &MonitorWidget::ToggleTaskPopup);
    connect(GenerationTaskManager::GetInstance(), &GenerationTaskManager::GenerateStatusChanged, this,
            &MonitorWidget::UpdateTaskSummary);
    // The signal tells of changes only, so the first text is set here.
    UpdateTaskSummary();
    return m_titleBar;
}

void MonitorWidget::UpdateTaskSummary()
{
    m_tasks->setText(GenerationTaskManager::GetInstance()->GetStatusSummary());
}

// The popup is made on first use, and not while there is no task. Once made it is kept, and opens
// even with no task left.
void MonitorWidget::ToggleTaskPopup()
{
    if (!m_taskPopup) {
        if (!GenerationTaskManager::GetInstance()->HasTask())
            return;
        m_taskPopup = new TaskPopup(this, Qt::Popup | Qt::FramelessWindowHint);
    }
    if (m_taskPopup->isVisible()) {
        m_taskPopup->hide();
        return;
    }
    // Sized anew on each opening, as its contents may have changed since the last.
    m_taskPopup->resize(m_taskPopup->sizeHint());
    // Beside the button, kept inside the screen.
    QPoint place = m_tasks->mapToGlobal(QPoint(m_tasks->width() - m_taskPopup->width(), m_tasks->height()));
    if (const QScreen* screen = m_tasks->screen()) {
        const QRect area = screen->availableGeometry();
        // With an area from 0 to 1919 and a popup 360 wide, x is at most 1559. The inner max keeps
        // the upper bound from falling below the lower, which std::clamp does not allow; a popup
        // wider than the screen starts at the left edge.
        place.setX(std::clamp(place.x(), area.left(), std::max(area.left(), area.right() - m_taskPopup->width())));
        place.setY(std::clamp(place.y(), area.top(), std::max(area.top(), area.bottom() - m_taskPopup->height())));
    }
    m_taskPopup->move(place);
    m_taskPopup->show();
}

QWidget* MonitorWidget::MakeControlBar()
{
    auto* bar = new QWidget(this);
    bar->setMinimumHeight(56);
    const auto makeTime = [bar](const QString& name) {
        auto* label = new StrongBodyLabel(bar);
        label->setObjectName(name);
        label->setFixedWidth(kTimeWidth);
        label->setAlignment(Qt::AlignCenter);
        return label;
    };
    m_currentTime = makeTime("label_CurrentTime");
    m_totalTime = makeTime("label_SumTime");
    m_play = MakeBarButton("toolButton_Play", Theme::Icon("Play.png"), bar);
    QToolButton* fullScreen = MakeBarButton("toolButton_Full", Theme::Icon("FullScreen.png"), bar);
    m_ratio = new ClickableLabel(bar);
    m_ratio->setObjectName("label_ratio");
    m_ratio->setFixedSize(46, 18);
    m_ratio->setAlignment(Qt::AlignCenter);
    m_ratio->SetAccept(true);
    // Acts on the press, not on the release as the full-screen button does.
    connect(m_play, &QToolButton::pressed, this, &MonitorWidget::PlayPressed);
    connect(fullScreen, &QToolButton::clicked, this, &MonitorWidget::fullScreenClicked);
    connect(m_ratio, &ClickableLabel::clicked, this, &MonitorWidget::ratioLabelClicked);

    auto* times = new QHBoxLayout;
    times->addWidget(m_currentTime);
    times->addWidget(MakeLabel("|", bar, "@dimText"));
    times->addWidget(m_totalTime);
    times->addStretch();
    auto* view = new QHBoxLayout;
    view->setSpacing(8);
    view->addStretch();
    view->addWidget(m_ratio);
    view->addWidget(fullScreen);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(2);
    // Both sides have the same stretch, which keeps the play button in the middle.
    row->addLayout(times, 1);
    row->addWidget(m_play);
    row->addLayout(view, 1);
    return bar;
}

void MonitorWidget::ConnectScenes()
{
    const U7Cutter* draft = &Cutter();
    const U7PreviewScene* material = &Controller().GetPreviewScene();
    // The cast gives both elements one type, without which the list's type could not be deduced.
    for (const U7PreviewScene* scene : {static_cast<const U7PreviewScene*>(draft), material}) {
        connect(scene, &U7PreviewScene::updateTime, this, &MonitorWidget::SetCurTime);
        connect(scene, &U7PreviewScene::endPlay, this, [this] { ShowPlaying(false); });
        connect(scene, &U7PreviewScene::startPlay, this, [this] { ShowPlaying(true); });
    }
    connect(material, &U7PreviewScene::startPlay, this, [] { ReportUse("MonitorWidget::StartPlay"); });
    // The lengths go to different slots, as only the draft's may enable the ratio.
    connect(material, &U7PreviewScene::mediaLengthChanged, this, &MonitorWidget::SetTotalTime);
    connect(draft, &U7PreviewScene::mediaLengthChanged, this, &MonitorWidget::SetMainSceneTotalTime);
    connect(draft, &U7Cutter::ratioSetted, this, &MonitorWidget::UpdateRatio);
    connect(draft, &U7Cutter::sceneLoaded, this, &MonitorWidget::UpdateRatio);
    // Queued, so that the draft's time is read after the code that sent the signal has finished,
    // and not in the middle of it.
    connect(
        &Controller(), &U7Controller::stopPreview, this, [this] { SetCurTime(Cutter().GetCurTime()); },
        Qt::QueuedConnection);
}

void MonitorWidget::retranslateUi()
{
    m_title->setText(tr("播放器"));
    UpdateRatio();
}

// Only the button comes through here. Space calls Playclick directly, so clickPlay is not sent for
// it.
void MonitorWidget::PlayPressed()
{
    Playclick();
    Q_EMIT Cutter().clickPlay();
    Q_EMIT Controller().GetPreviewScene().clickPlay();
}

// Picks the scene by the same test as Playclick, and sets the icon itself rather than wait for
// endPlay.
void MonitorWidget::stopclick()
{
    if (Controller().IsPreviewingMaterial()) {
        Controller().GetPreviewScene().Preview({});
    } else {
        Cutter().StopPlay();
        Cutter().Preview({});
    }
    ShowPlaying(false);
}

// The icon shows what the next press does: pause while playing, play otherwise.
void MonitorWidget::ShowPlaying(bool playing)
{
    m_play->setIcon(QIcon(playing ? Theme::Icon("Pause.png") : Theme::Icon("Play.png")));
}

void MonitorWidget::SetCurTime(const U7Time& time)
{
    m_currentTime->setText(time.toString());
}

void MonitorWidget::SetTotalTime(const U7Time& length)
{
    m_totalTime->setText(length.toString());
}

// Enables the ratio but never disables it: a length of zero leaves it as it was, and ResetUI turns
// it off.
void MonitorWidget::SetMainSceneTotalTime(const U7Time& length)
{
    if (length.frameNum() > 0)
        m_ratio->setEnabled(true);
    SetTotalTime(length);
}

// The loop index doubles as the RatioType. The separators set the original ratio apart, then 16:9
// to 2:1, then 9:16 to 1:1.
void MonitorWidget::ratioLabelClicked()
{
    auto* menu = new RoundMenu(this);
    for (int i = 0; i < std::ssize(kRatioNames); ++i) {
        const auto ratio = static_cast<RatioType>(i);
        if (ratio == RatioType::Ratio16x9 || ratio == RatioType::Ratio9x16)
            menu->addSeparator();
        // Changed through a command, so that it goes through the same manager as undo and redo.
        // The ratio is captured by value, as the loop's variable is gone when the entry is chosen.
        menu->addAction(tr(kRatioNames[i]), this, [ratio] {
            Controller().SwitchToCutter();
            U7CommandManager::Instance()->CallCommand(new U7ChangeSceneRatioCommand(&Cutter(), ratio));
        });
    }
    menu->ExecAndDelete(m_ratio->mapToGlobal(QPoint(0, m_ratio->height())));
}

void MonitorWidget::UpdateRatio()
{
    const auto index = static_cast<int>(Cutter().GetRatio());
    // Index 1 shows "16:9". Index 0, the original ratio, and values outside the table show the
    // general word instead.
    m_ratio->setText(index > 0 && index < std::ssize(kRatioNames) ? kRatioNames[index] : tr("比例"));
    updateRulerMetrics();
}

bool MonitorWidget::isPreviewDetached() const
{
    return m_canvas->parentWidget() == m_fullScreen;
}

// Does nothing while the rulers are off, the canvas is in full screen or there is no output, so
// callers need not check.
void MonitorWidget::updateRulerMetrics()
{
    const U7VideoOutputBase* output = Cutter().GetOutput();
    if (!m_rulerEnabled || isPreviewDetached() || !output)
        return;
    const auto canvas = output->GetOutputParam();
    const QRect picture = output->GetOutputRect();
    // The output counts in device pixels and the rulers in Qt's logical ones: at a ratio of 1.5,
    // 300 becomes 200.
    const auto scaled = [this](int devicePixels) { return qRound(devicePixels / m_canvas->devicePixelRatioF()); };
    m_topRuler->updateMetrics(canvas.width, scaled(picture.x()), scaled(picture.width()));
    m_leftRuler->updateMetrics(canvas.height, scaled(picture.y()), scaled(picture.height()));
}

void MonitorWidget::SetGuidesHidden(bool hidden)
{
    // The wish is stored without the full-screen state, so that guides hidden only by full screen
    // come back on leaving it.
    m_guidesHidden = hidden;
    PreviewReferenceLine::Instance().SetHidden(hidden || isPreviewDetached());
    Controller().RePreview();
}
