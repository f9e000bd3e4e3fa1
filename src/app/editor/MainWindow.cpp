#include "editor/MainWindow.h"

#include "clipmodel/U7TrackClip.h"
#include "editor/CloudMediaNotice.h"
#include "editor/EditorServices.h"
#include "editor/EditorTitleBar.h"
#include "editor/ImageToVideo.h"
#include "editor/MonitorWidget.h"
#include "editor/PreviewReveal.h"
#include "editor/PreviewWidget.h"
#include "editor/dialogs/EraseBBoxDialog.h"
#include "home/NewUserOnboardingGuide.h"
#include "kit/ProgressInfoBar.h"
#include "kit/Prompts.h"
#include "properties/PropertyWidget.h"
#include "render/U7RenderDeviceFactory.h"
#include "resources/PageMediaLocal2.h"
#include "resources/SplitManager.h"
#include "resources/ai/EnhanceTaskQueue.h"
#include "resources/dialogs/MaterialSearchDialog.h"
#include "resources/dialogs/MediaLinkDialog.h"
#include "session/U7ProjectManager.h"
#include "shell/AppIdentity.h"
#include "shell/U7AppConfig.h"
#include "shell/U7Application.h"
#include "shell/controls/DockTitleWidget.h"
#include "timeline/TimelineView.h"
#include "timeline/TimelineWidget.h"

#include <QCloseEvent>
#include <QDockWidget>
#include <QHideEvent>
#include <QScreen>
#include <QTimer>

#include <cstdlib>

using namespace editor;

namespace {

constexpr QSize kNormalSize{1440, 900};
/// The least sizes that the panels keep where the screen has room for them.
constexpr int kPlayerLeastHeight = 400;
constexpr int kResourcesLeastWidth = 500;
constexpr int kPropertiesLeastWidth = 360;
constexpr int kDockGripHeight = 10;
constexpr double kSidePanelShare = 0.3;
constexpr double kTimelineShare = 0.38;
/// The longest time that the window manager gets to maximise the window before it is laid out.
constexpr int kSettleMs = 100;
constexpr int kProgressLingerMs = 1000;

QDockWidget* DockOf(const QWidget* panel)
{
    return qobject_cast<QDockWidget*>(panel->parentWidget());
}

} // namespace

MainWindow::MainWindow(QWidget* parent) : EditorWindow(parent)
{
    setObjectName("MainWindow");
    RegisterEraseBoxPrompt();
    new CloudMediaNotice(this);
    // Before the canvas makes the native window.
    const QRect room = screen()->availableGeometry();
    QRect normal({}, kNormalSize.boundedTo(room.size()));
    normal.moveCenter(room.center());
    setGeometry(normal);
    setContentsMargins(5, 0, 5, 5);
    setFocusPolicy(Qt::WheelFocus);
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(true);
    setDockNestingEnabled(true);
    Theme::SetStyle(this, "QMainWindow::separator { background: @window; width: 6px; height: 4px; }");

    m_titleBar = new EditorTitleBar(this);
    setMenuWidget(m_titleBar);
    setDragableWidget(m_titleBar);
    connect(m_titleBar, &EditorTitleBar::menuPressed, this, &MainWindow::popMenu);
    connect(m_titleBar, &EditorTitleBar::feedbackClicked, this, &MainWindow::feedback);
    connect(m_titleBar, &EditorTitleBar::exportClicked, this, [this] { DoExport(this); });

    QDockWidget* player = MakeDock(QT_TR_NOOP("播放器"), nullptr);
    player->setFeatures(QDockWidget::NoDockWidgetFeatures);
    player->setMinimumHeight(kPlayerLeastHeight);
    m_monitor = new MonitorWidget(player);
    player->setWidget(m_monitor);
    setCentralWidget(player);
    // The graphics driver starts while the panels are made: either takes a good part of the window's making.
    m_monitor->StartOutput();
    applyAppConfig();
    // At once, so that a crash or a kill loses no setting.
    connect(m_monitor, &MonitorWidget::settingsChanged, this, [this] {
        saveAppConfig();
        U7AppConfig::Instance().save();
    });
    m_settle.setSingleShot(true);
    connect(&m_settle, &QTimer::timeout, this, &MainWindow::Settle);
    m_reveal = new PreviewReveal(this, m_monitor->previewWidget());
    connect(m_reveal, &PreviewReveal::revealed, this, &EditorWindow::windowRevealed);

    CreatePanels();
    FitLeastSizesInto(room.size());
    if (!m_monitor->InitOutput()) {
        const bool d3d11 = U7RenderDeviceFactory::ResolvePreferredBackend() == U7RenderBackend::D3D11;
        QString text = d3d11 ? tr("渲染输出初始化失败（Direct3D 11 / OpenGL 回退均不可用），请更新显卡驱动")
                             : tr("OpenGL初始化错误，需要3.3以上版本，请更新显卡驱动");
        // The driver did its part there: what failed is the thread that draws the preview.
        if (Cutter().LastOutputFailure() == U7Cutter::OutputFailure::PlayThread)
            text = tr("预览的播放线程未能启动，请关闭其他程序后重新打开");
        Prompts::Critical(nullptr, tr("错误"), text);
        // No draft is open yet, and the engine's threads would not survive the destructors of statics.
        std::_Exit(EXIT_FAILURE);
    }
    ConnectDrafts();
    retranslateUi();
    setWindowState(Qt::WindowMaximized);
    setFocus();
}

MainWindow::~MainWindow()
{
    // No enhancement job may outlive the window whose clips it would switch.
    EnhanceTaskQueue::Instance().Shutdown();
    // The play thread must end while the native windows still exist, and QWidget destroys them.
    delete m_monitor;
}

void MainWindow::showWhenPreviewReady()
{
    // The window manager forgets a hidden window's state, and may tell Qt so before the window is shown again.
    if (!isVisible() && m_maximisedWhenHidden)
        setWindowState(windowState() | Qt::WindowMaximized);
    m_reveal->Show();
}

void MainWindow::connectAppEvent()
{
    disconnectAppEvent();
    if (const U7Application* application = U7Application::Instance())
        m_tabKey = connect(application, &U7Application::switchPanel, m_resources, &SplitManager::onSwitchPanel);
}

void MainWindow::disconnectAppEvent()
{
    disconnect(m_tabKey);
}

void MainWindow::showMediaLinkDialog()
{
    // A draft exported from the start window is relinked there, with the editor hidden.
    ShowMediaLinkDialog(Prompts::Host(this), {});
}

void MainWindow::showNewUserOnboardingStep1IfNeeded()
{
    if (m_tour || !isVisible() || !U7ProjectManager::ShouldShowNewUserOnboarding())
        return;
    const auto* page = qobject_cast<PageMediaLocal2*>(switchPage(PageType::Media, PageSubType::Local_Media));
    if (!page || !page->importButtonWidget())
        return;
    m_tour = new NewUserOnboardingGuide(this);
    m_tour->presentStep1Import(page->importButtonWidget(), tr("第一步：导入素材文件"));
}

void MainWindow::ResetUI()
{
    m_cover = {};
    MaterialSearchDialog::hideDialog();
    m_resources->resetUI();
    m_properties->ResetProperty();
    m_timeline->ResetUI();
    m_monitor->ResetUI();
}

void MainWindow::applyAppConfig()
{
    const U7AppConfig& config = U7AppConfig::Instance();
    m_monitor->previewWidget()->setShowSafetyZone(config.showSafetyZone);
    m_monitor->previewWidget()->setShowTransparentGrid(config.showTransparentGrid);
    m_monitor->setRulerEnabled(config.rulerEnabled);
}

void MainWindow::saveAppConfig()
{
    U7AppConfig& config = U7AppConfig::Instance();
    config.showSafetyZone = m_monitor->previewWidget()->showSafetyZone();
    config.showTransparentGrid = m_monitor->previewWidget()->showTransparentGrid();
    config.rulerEnabled = m_monitor->rulerEnabled();
}

QWidget* MainWindow::switchPage(PageType page, PageSubType subPage)
{
    return m_resources->changeToPage(page, subPage);
}

QWidget* MainWindow::switchPropertyUI(PropertyPageId page, U7TrackClip* clip)
{
    return m_properties->changeToPage(page, clip);
}

QWidget* MainWindow::timelineViewWidget() const
{
    return m_timeline->GetView();
}

QWidget* MainWindow::exportButtonWidget() const
{
    return m_titleBar->ExportButton();
}

void MainWindow::showEvent(QShowEvent* event)
{
    EditorWindow::showEvent(event);
    if (m_docksLaidOut) {
        QTimer::singleShot(0, m_reveal, &PreviewReveal::RequestFrame);
    } else {
        // The panels take their shares of the maximised window's size, which the window manager gives it soon after
        // the show; a window manager that gives none has the panels laid out at the size the window has by then.
        // Nothing is painted meanwhile: the window is not yet revealed, and the paint of all its panels at the size
        // before would hold back the maximised size's arrival, and with it the first frame.
        setUpdatesEnabled(false);
        m_settle.start(kSettleMs);
        SettleOnceMaximised();
    }
    // In case the window comes back at another size than it left with.
    if (!m_docksWhenHidden.empty())
        QTimer::singleShot(kSettleMs, this, &MainWindow::RestoreDocks);
}

void MainWindow::hideEvent(QHideEvent* event)
{
    EditorWindow::hideEvent(event);
    // Shown again, a maximised window first comes at its normal size, which squeezes the panels, and is then
    // maximised, which gives all that it gains to the monitor. So the panels get their sizes back once the window
    // has its own again. Being minimised does not squeeze them.
    if (!m_docksLaidOut || event->spontaneous())
        return;
    m_docksWhenHidden.clear();
    for (QDockWidget* dock : SideDocks()) {
        const QSize size = dock->size();
        m_docksWhenHidden.emplace_back(dock, AcrossOf(dock) == Qt::Horizontal ? size.width() : size.height());
    }
    m_sizeWhenHidden = size();
    m_maximisedWhenHidden = isMaximized();
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    EditorWindow::resizeEvent(event);
    SettleOnceMaximised();
    if (!m_docksWhenHidden.empty() && size() == m_sizeWhenHidden)
        RestoreDocks();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Hidden but never closed: Qt would destroy the native window that the engine draws into.
    event->ignore();
    if (isVisible())
        showInitialWidget();
}

void MainWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    if (event->type() == QEvent::WindowStateChange) {
        m_titleBar->ShowMaximized(isMaximized());
        SettleOnceMaximised();
    }
    EditorWindow::changeEvent(event);
}

void MainWindow::SettleOnceMaximised()
{
    if (m_settle.isActive() && isMaximized() && size() == screen()->availableSize())
        Settle();
}

void MainWindow::Settle()
{
    m_settle.stop();
    if (!std::exchange(m_docksLaidOut, true)) {
        LayOutDocks();
        // Now rather than from the event loop: asked for at the size the canvas has before the docks take theirs, the
        // first frame would be drawn twice.
        layout()->activate();
        setUpdatesEnabled(true);
    }
    m_reveal->RequestFrame();
}

void MainWindow::winMoved()
{
    if (isMaximized())
        showNormal();
}

void MainWindow::mousePressCallback()
{
    Controller().SwitchToCutter();
}

QDockWidget* MainWindow::MakeDock(const char* title, QWidget* panel)
{
    auto* dock = new QDockWidget(this);
    dock->setObjectName(title);
    // Not closable: nothing would bring a closed panel back.
    dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    auto* grip = new DockTitleWidget(dock);
    grip->SetHeight(kDockGripHeight);
    dock->setTitleBarWidget(grip);
    dock->setWidget(panel);
    return dock;
}

void MainWindow::CreatePanels()
{
    // Each panel is made in its dock: made in the window and moved there, every widget of it would take its style
    // again.
    QDockWidget* resources = MakeDock(QT_TR_NOOP("素材窗"), nullptr);
    m_resources = new SplitManager(resources);
    resources->setWidget(m_resources);
    addDockWidget(Qt::LeftDockWidgetArea, resources);
    DockOf(m_resources)->setMinimumWidth(kResourcesLeastWidth);
    m_resources->highlightDefaultButtons();
    connect(m_titleBar, &EditorTitleBar::searchRequested, this,
            [this](const QString& text) { MaterialSearchDialog::showDialog(this, tr("素材搜索"), text); });
    connect(m_titleBar, &EditorTitleBar::searchCleared, this, [] { MaterialSearchDialog::hideDialog(); });

    QDockWidget* properties = MakeDock(QT_TR_NOOP("属性窗"), nullptr);
    m_properties = new PropertyWidget(properties);
    properties->setWidget(m_properties);
    addDockWidget(Qt::RightDockWidgetArea, properties);
    DockOf(m_properties)->setMinimumWidth(kPropertiesLeastWidth);
    connect(m_resources, &SplitManager::switchToSubPage, m_properties, &PropertyWidget::OnPageChanged);
    connect(m_properties, &PropertyWidget::showProgressBar, this, &MainWindow::showProgressDetail);
    connect(m_properties, &PropertyWidget::setProgressBar, this, &MainWindow::setProgressDetail);
    connect(m_properties, &PropertyWidget::hideProgressBar, this, &MainWindow::hideProgressDetail);

    QDockWidget* timeline = MakeDock(QT_TR_NOOP("轨道窗"), nullptr);
    m_timeline = new TimelineWidget(timeline);
    timeline->setWidget(m_timeline);
    addDockWidget(Qt::BottomDockWidgetArea, timeline);
    connect(m_timeline, &TimelineWidget::switchToPanel, m_resources, &SplitManager::onCurrentInterfaceChanged);
    connect(m_timeline, &TimelineWidget::removeWatermarker, m_resources, &SplitManager::onRemoveWatermarker);
    connect(m_timeline, &TimelineWidget::pageRequested, this, &MainWindow::switchPage);
    connect(m_timeline, &TimelineWidget::propertyPageRequested, this, &MainWindow::switchPropertyUI);
    connect(m_timeline, &TimelineWidget::imageToVideoRequested, this,
            [this](bool choosePicture) { OpenImageToVideo(*this, choosePicture); });
}

void MainWindow::FitLeastSizesInto(const QSize& room)
{
    const QSize excess = minimumSizeHint() - room;
    // What a dock's own least size may give up: down to what its panel needs.
    const auto spare = [](const QDockWidget* dock, Qt::Orientation across) {
        const QWidget* grip = dock->titleBarWidget();
        const QSize needed = dock->widget()->minimumSizeHint() + QSize(0, grip ? grip->sizeHint().height() : 0);
        return across == Qt::Horizontal ? std::max(0, dock->minimumWidth() - needed.width())
                                        : std::max(0, dock->minimumHeight() - needed.height());
    };
    if (excess.width() > 0) {
        QDockWidget* sides[] = {DockOf(m_resources), DockOf(m_properties)};
        const int spareInAll = spare(sides[0], Qt::Horizontal) + spare(sides[1], Qt::Horizontal);
        // Each side gives up its part of the excess, as its spare room is of both sides'.
        for (QDockWidget* dock : sides) {
            if (spareInAll > 0) {
                const int given =
                    std::min(spare(dock, Qt::Horizontal),
                             (excess.width() * spare(dock, Qt::Horizontal) + spareInAll - 1) / spareInAll);
                dock->setMinimumWidth(dock->minimumWidth() - given);
            }
        }
    }
    if (excess.height() > 0) {
        QDockWidget* player = DockOf(m_monitor);
        player->setMinimumHeight(player->minimumHeight() - std::min(excess.height(), spare(player, Qt::Vertical)));
    }
}

std::vector<QDockWidget*> MainWindow::SideDocks() const
{
    std::vector<QDockWidget*> docks;
    for (QDockWidget* dock : findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly)) {
        if (dock != DockOf(m_monitor))
            docks.push_back(dock);
    }
    return docks;
}

Qt::Orientation MainWindow::AcrossOf(QDockWidget* dock) const
{
    const Qt::DockWidgetArea area = dockWidgetArea(dock);
    return area == Qt::BottomDockWidgetArea || area == Qt::TopDockWidgetArea ? Qt::Vertical : Qt::Horizontal;
}

void MainWindow::LayOutDocks()
{
    for (QDockWidget* dock : SideDocks()) {
        if (AcrossOf(dock) == Qt::Vertical)
            resizeDocks({dock}, {static_cast<int>(height() * kTimelineShare)}, Qt::Vertical);
        else
            resizeDocks({dock}, {static_cast<int>(width() * kSidePanelShare)}, Qt::Horizontal);
    }
}

void MainWindow::RestoreDocks()
{
    for (const auto& [dock, size] : std::exchange(m_docksWhenHidden, {}))
        resizeDocks({dock}, {size}, AcrossOf(dock));
}

void MainWindow::retranslateUi()
{
    setWindowTitle(Controller().GetUiLanguage() && !AppIdentity::IsCormy() ? "Sorne" : "Veldra");
    for (QDockWidget* dock : findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly))
        dock->setWindowTitle(tr(dock->objectName().toUtf8().constData()));
}

void MainWindow::showProgressDetail(const QString& title, const QString& content)
{
    if (m_progressBar)
        m_progressBar->close();
    m_progressBar = new ProgressInfoBar(title, content, this);
    m_progressBar->show();
}

void MainWindow::setProgressDetail(const QString& title, const QString& content)
{
    if (!m_progressBar)
        return;
    m_progressBar->setTitle(title);
    m_progressBar->setContent(content);
}

void MainWindow::hideProgressDetail(int state)
{
    constexpr int kFailed = 1;
    if (!m_progressBar)
        return;
    m_progressBar->Finish(state != kFailed);
    QTimer::singleShot(kProgressLingerMs, m_progressBar, &QWidget::close);
}
