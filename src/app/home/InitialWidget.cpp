/*
 * Builds the start window and moves the user between it and the editor. The constructor sets up
 * the frame, makes the drafts page and leaves the other pages until they are asked for. A request
 * for a draft goes through EnterEditor, which makes the editor on first use, opens or creates the
 * draft and shows the editor. The way back is onShowFromMainWindow, whether the editor asks for it
 * or the draft failed to open. The flag m_accepting keeps a second request out between these two
 * points. Closing and destruction both end in PrepareToQuit, whose work is done once.
 */
#include "home/InitialWidget.h"

#include "editing/U7Cutter.h"
#include "home/FeatureTiles.h"
#include "home/HomeAccount.h"
#include "home/PageInitialDraft.h"
#include "home/QuickFunctions.h"
#include "kit/Buttons.h"
#include "services/EventLog.h"
#include "services/UsageStatisticsUtil.h"
#include "shell/AppIdentity.h"
#include "shell/Features.h"
#include "shell/SplashScreen.h"
#include "shell/U7AppConfig.h"
#include "shell/U7Controller.h"
#include "shell/U7VideoApp.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QMetaEnum>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>

namespace {

constexpr QSize kStartSize{1242, 760};
constexpr int kLeastHeight = 420;
constexpr int kTourDelayMs = 400;

void LogEvent(const std::string& name)
{
    EventLog::GetInstance().submitEvent(name);
}

void ReportUse(const std::string& name)
{
    UsageStatisticsUtil::GetInstance().submitUseData(name);
}

// Gives the key of an enumerator as text for the usage reports. The type must be known to Qt's
// meta-object system and the value must be one of its declared keys, since valueToKey returns null
// for other values and a std::string cannot be built from null.
template <class FuncType>
std::string NameOf(FuncType function)
{
    return QMetaEnum::fromType<FuncType>().valueToKey(function);
}

} // namespace

InitialWidget::InitialWidget(const QString& folder, EditorWindow::Factory makeEditor, QWidget* parent)
    : FramelessResizableDialog(parent),
      m_makeEditor(std::move(makeEditor)),
      m_navigation(new HomeNavigation(this)),
      m_stack(new QStackedWidget(this))
{
    LogEvent("AppInit");
    LogEvent("InitialWidgetEnter");
    // Comes before ShowPage below, because the drafts page lists its drafts as soon as it is
    // constructed.
    if (!folder.isEmpty())
        U7ProjectManager::SetDefaultRoot(folder);

    setObjectName("InitialWidget");
    QApplication::setWindowIcon(
        QIcon(AppIdentity::IsCormy() ? ":/image/resources/LogoAppCormy.ico" : ":/image/resources/LogoApp.ico"));
    auto* column = new QVBoxLayout;
    column->addLayout(MakeWindowButtons());
    column->addWidget(m_stack, 1);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(0);
    row->addWidget(m_navigation);
    row->addLayout(column, 1);
    // A small screen gets the whole of its room instead, the window's pages scrolling or squeezing into it.
    const QRect room = screen()->availableGeometry();
    // Both sizes are cut to the screen's free area. On 1280x720 the window starts at 1242x720 and
    // may shrink to 1242x420; on 1024x600 it starts at 1024x600 with a minimum of 1024x420.
    setMinimumSize(QSize(kStartSize.width(), kLeastHeight).boundedTo(room.size()));
    resize(kStartSize.boundedTo(room.size()));
    retranslateLocalUi();

    connect(m_navigation, &HomeNavigation::pageClicked, this, &InitialWidget::ShowPage);
    // The drafts page has to exist from the start: EnterEditor and onShowFromMainWindow use
    // m_drafts without a null check, even when a draft is opened without this window being shown.
    ShowPage(HomePage::Drafts);
    if (!AppIdentity::IsCormy())
        U7VideoApp::GetU7VideoApp()->CheckVersion();
    // Must be set before the window is first shown, as showEvent calls it. A folder "D:/Drafts" is
    // passed on as "D:/Drafts/..", and no folder as an empty string.
    m_account = new HomeAccount(this, m_navigation, folder.isEmpty() ? QString() : folder + "/..");

    ReportUse("PropertyPageId::Window_Initial@Show");
    EventLog::GetInstance().setPrimaryWindow("InitialWidget");
}

InitialWidget::~InitialWidget()
{
    // The desktop can end the program while this window is hidden, and so never closed.
    PrepareToQuit();
}

bool InitialWidget::onOpenOrCreateProjectClicked(const QString& path)
{
    // The flag is cleared before any work starts, so a second click that arrives during loading
    // opens nothing. Such a call only reports whether an editor exists.
    if (!std::exchange(m_accepting, false))
        return m_editor != nullptr;
    LogEvent("InitialWidgetExit");
    hide();
    EventLog::GetInstance().setPrimaryWindow("DraftWindowLoading");
    // Made once and then reused for later drafts; HideLoadingSplash only hides it.
    if (!m_splash)
        m_splash = std::make_unique<SplashScreen>(SplashScreen::Occasion::OpeningDraft);
    m_splash->Show(tr("正在加载数据..."));
    return EnterEditor(path);
}

// Unlike a click on a draft, this shows no splash. The joined path holds at least the slash, so
// EnterEditor takes it as a draft to open and never as a request for a new one.
void InitialWidget::OpenSceneInProject(const QString& folder, const QString& sceneName)
{
    if (std::exchange(m_accepting, false))
        EnterEditor(folder + '/' + sceneName);
}

void InitialWidget::ShowPage(HomePage page)
{
    // A reference into the map, so that the assignment below stores the new page. If MakePage
    // returns null the entry stays null, and the next click on that page tries again.
    QWidget*& widget = m_pages[page];
    if (!widget)
        widget = MakePage(page);
    if (!widget)
        return Features::SayUnavailable(this);
    // A page joins the stack on its first visit, where addWidget returns its new index; later
    // visits find it by indexOf. The navigation is marked only after this, so an unavailable page
    // is never selected there.
    m_stack->setCurrentIndex(m_stack->indexOf(widget) < 0 ? m_stack->addWidget(widget) : m_stack->indexOf(widget));
    m_navigation->Select(page);
}

void InitialWidget::Close()
{
    PrepareToQuit();
    // Calls the base version by name: this class's own reject() leads back to Close() and would
    // recurse without end.
    QDialog::reject();
}

void InitialWidget::keyPressEvent(QKeyEvent* event)
{
    // The dialog's own handling would take Escape for a close, which here is the program's end.
    if (event->key() == Qt::Key_Escape)
        return event->accept();
    FramelessResizableDialog::keyPressEvent(event);
}

void InitialWidget::showEvent(QShowEvent* event)
{
    FramelessResizableDialog::showEvent(event);
    // Runs on each show, including the return from the editor.
    m_account->WindowShown();
}

void InitialWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateLocalUi();
    // The icon follows the window's state and not the button's click, so it is also right when the
    // desktop maximizes or restores the window.
    if (event->type() == QEvent::WindowStateChange)
        m_maximize->setIcon(QIcon(isMaximized() ? Theme::Icon("WinNormalize.png") : Theme::Icon("WinMaximize.png")));
    FramelessResizableDialog::changeEvent(event);
}

void InitialWidget::winMoved()
{
    if (isMaximized())
        showNormal();
}

QLayout* InitialWidget::MakeWindowButtons()
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(6);
    row->addStretch();
    // Captures by reference, which holds because the helper is only called inside this method. The
    // connection keeps its own copy of the action.
    const auto add = [&](const QString& name, const QString& icon, const std::function<void()>& act) {
        auto* button = new TransparentToolButton(QIcon(icon), this);
        button->setObjectName(name);
        button->setFixedSize(24, 24);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, act);
        row->addWidget(button);
        return button;
    };
    add("pushButton_min", Theme::Icon("WinMinimize.png"), [this] { showMinimized(); });
    m_maximize = add("pushButton_max", Theme::Icon("WinMaximize.png"),
                     [this] { isMaximized() ? showNormal() : showMaximized(); });
    add("pushButton_close", Theme::Icon("close.png"), [this] { Close(); });
    return row;
}

QWidget* InitialWidget::MakePage(HomePage page)
{
    if (page == HomePage::Drafts) {
        // The one page kept in a member as well, since entering and leaving the editor mark it
        // busy and refresh it.
        m_drafts = new PageInitialDraft(m_stack);
        ConnectPage(m_drafts);
        connect(m_drafts, &PageInitialDraft::openProjectClicked, this, &InitialWidget::onOpenOrCreateProjectClicked);
        connect(m_drafts, &PageInitialDraft::exportProject, this, &InitialWidget::onExportProject);
        return m_drafts;
    }
    if (page == HomePage::ProductVideo) {
        auto* videos = new PageVideoAgent(m_stack);
        ConnectPage(videos);
        return videos;
    }
    // May give null for a page that cannot be made, which ShowPage tells the user.
    return Features::Pages<HomePage>::Create(page, m_stack);
}

void InitialWidget::ConnectPage(FeaturePage* page)
{
    connect(page, &FeaturePage::createProjectClicked, this, &InitialWidget::onOpenOrCreateProjectClicked);
    connect(page, &FeaturePage::doFunction, this, &InitialWidget::DoFunction);
    connect(page, &FeaturePage::doRecFunction, this, &InitialWidget::DoRecFunction);
}

void InitialWidget::retranslateLocalUi()
{
    // The first title needs both a nonzero language value and an identity other than Cormy; all
    // other combinations get the second.
    const bool abroad = U7Controller::GetU7Controller()->GetUiLanguage() && !AppIdentity::IsCormy();
    setWindowTitle(abroad ? "Sorne" : "Veldra");
}

EditorWindow* InitialWidget::ensureMainWindow()
{
    if (!m_makeEditor) {
        Features::SayUnavailable(this);
    } else if (!m_editor) {
        // The editor is made once and reused for later drafts and exports, so these signals are
        // connected once too. Connecting them on each call would run the handlers several times.
        m_editor = m_makeEditor();
        connect(Editor(), &EditorWindow::showInitialWindow, this, &InitialWidget::onShowFromMainWindow);
        connect(Editor(), &EditorWindow::changeUiLanguage, this, &InitialWidget::retranslateLocalUi);
        connect(Editor(), &EditorWindow::windowRevealed, this, &InitialWidget::onMainWindowRevealed);
    }
    return Editor();
}

bool InitialWidget::EnterEditor(const QString& path)
{
    // The thumbnails and proxies of the draft's media would take from the decoding of its first frame.
    m_entering.emplace();
    m_drafts->SetBusy(true);
    EditorWindow* editor = ensureMainWindow();
    // A missing editor counts as a draft that did not open. An empty path creates a new draft.
    const bool opened = editor && (path.isEmpty() ? editor->createProject() : editor->openProject(path));
    m_drafts->SetBusy(false);
    if (!opened) {
        // With no draft behind it, the editor would take edits that it cannot save.
        onShowFromMainWindow();
        return false;
    }

    U7VideoApp::GetU7VideoApp()->UpdateCurUserInfo();
    editor->connectAppEvent();
    // One on show already is only raised, and reveals nothing.
    const bool shown = editor->isVisible();
    editor->showWhenPreviewReady();
    // The hold is normally released by onMainWindowRevealed, but an editor that was already
    // visible sends no such signal, and the background work would stay held.
    if (shown)
        m_entering.reset();
    // Showing the editor can put it over the splash, which should stay on top until the editor is
    // revealed.
    if (m_splash && m_splash->isVisible())
        m_splash->raise();
    ReportUse(path.isEmpty() ? "PropertyPageId::NewDraft" : "PropertyPageId::OpenDraft");
    EventLog::GetInstance().setPrimaryWindow("DraftWindow");
    LogEvent("DraftWindowEnter");
    U7Controller::GetU7Controller()->PreviewCutter(U7Controller::GetCutter().GetCurTime());
    return true;
}

void InitialWidget::onMainWindowRevealed()
{
    m_entering.reset();
    HideLoadingSplash();
    // With the editor as the timer's context, the call is dropped if the editor is destroyed
    // within the delay.
    QTimer::singleShot(kTourDelayMs, Editor(), &EditorWindow::showNewUserOnboardingStep1IfNeeded);
    m_editor->showMediaLinkDialog();
}

void InitialWidget::onShowFromMainWindow()
{
    m_entering.reset();
    HideLoadingSplash();
    m_drafts->refreshProject();
    // The editor can be null here, when there is no factory to make one.
    if (m_editor)
        m_editor->disconnectAppEvent();
    // The only place where requests are accepted again, so each way out of the editor has to pass
    // through here.
    m_accepting = true;
    show();
    EventLog::GetInstance().setPrimaryWindow("InitialWidget");
    LogEvent("InitialWidgetEnter");
}

void InitialWidget::HideLoadingSplash()
{
    if (m_splash)
        m_splash->hide();
}

// Loads the draft into the editor without showing it, then resets the editor and closes the draft.
// m_accepting is left alone, so a draft can be opened afterwards as usual.
void InitialWidget::onExportProject(const QString& path)
{
    EditorWindow* editor = ensureMainWindow();
    if (!editor || !editor->openProject(path))
        return;
    editor->showMediaLinkDialog();
    editor->DoExport(this);
    editor->ResetUI();
    U7ProjectManager::Instance().CloseProject();
}

void InitialWidget::DoFunction(int function)
{
    if (m_functionRunning)
        return;
    // Both kinds of function share this flag, so neither can start while the other is still
    // running. The rollback clears it on every way out, exceptions included.
    const QScopedValueRollback running(m_functionRunning, true);
    const auto type = static_cast<FunctionWidget2::FuncType>(function);
    ReportUse("InitialWidget::FunctionWidget::" + NameOf(type));
    QuickFunctions::Run(type, *this);
}

void InitialWidget::DoRecFunction(int function)
{
    if (m_functionRunning)
        return;
    const QScopedValueRollback running(m_functionRunning, true);
    const auto type = static_cast<RecommendFuncWidget::FuncType>(function);
    ReportUse("InitialWidget::RecommendFunctionWidget::" + NameOf(type));
    QuickFunctions::Run(type, *this);
}

void InitialWidget::PrepareToQuit()
{
    // Close and the destructor both call this; the second call finds the flag set and returns, so
    // the exit events are sent once.
    if (std::exchange(m_closed, true))
        return;
    ReportUse("PropertyPageId::App_Exit");
    LogEvent("InitialWidgetExit");
    LogEvent("AppExit");
    qDebug() << "[EventLog]"
             << "Send AppExit Event";
    EventLog::GetInstance().flush();
    if (!m_editor)
        return;
    // The settings are saved while the editor still exists, as it is destroyed at the end.
    m_editor->saveAppConfig();
    U7AppConfig::Instance().save();
    m_editor->hide();
    m_editor.reset();
}
