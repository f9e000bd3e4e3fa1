/*
 * Lays out the agent window: a title bar over a side panel, the request form, the results and a
 * history column. Ui_PictureMain creates the widgets, and PictureMainWindow owns it and wires them
 * together. A request from the form goes through onStartGenerateTask to the result panel, while a
 * repeat from the history popup goes there directly. setLoginUI redraws the account part of the
 * title bar from the application object, at start and after sign-in changes. The close button
 * empties the form and emits showInitialWindow, leaving the rest to the receiver.
 */
#include "ai/image/firstagent/PictureMainWindow.h"

#include "ai/image/agent/RecordPopup2.h"
#include "ai/image/firstagent/PictureGenerateWidget.h"
#include "ai/image/firstagent/PictureResultWidget.h"
#include "kit/Theme.h"
#include "kit/U7PixmapUtil.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/ClickableLabel.h"
#include "shell/controls/U7FixedPushButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr QSize kAvatarSize{28, 28};
constexpr int kAvatarRadius = 4;
// The button shows what a click will do, so the normalise icon belongs to the maximised window.
constexpr char kMaximizeIcon[] = ":/icon/resources/icon/WinMaximize.png";
constexpr char kNormalizeIcon[] = ":/icon/resources/icon/WinNormalize.png";

QPushButton* WindowButton(const char* name, const char* icon, QWidget* parent)
{
    auto* button = new U7FixedPushButton(parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setFixedSize(24, 24);
    button->setIcon(QIcon(icon));
    return button;
}

} // namespace

// Everything is created below `form`, which so becomes the owner of the whole tree; the members
// are plain pointers into it.
void Ui_PictureMain::setupUi(QWidget* form)
{
    form->setObjectName("PictureMain");
    auto* column = new QVBoxLayout(form);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);

    titlebar = new QWidget(form);
    titlebar->setObjectName("titlebar");
    titlebar->setAttribute(Qt::WA_StyledBackground);
    titlebar->setFixedHeight(36);
    titlebar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* info = new QHBoxLayout(titlebar);
    info->setObjectName("horizontalLayout_Info");
    info->setContentsMargins(9, 2, 9, 0);
    info->setSpacing(4);
    logo = new QLabel(titlebar);
    logo->setObjectName("logo");
    logo->setMinimumSize(66, 24);
    logo->setMaximumSize(194, 28);
    // Drawn at twice its size, for dense screens.
    QPixmap picture(":/icon/resources/icon/homePage/VeldraCormy.png");
    picture.setDevicePixelRatio(2);
    logo->setPixmap(picture);
    info->addWidget(logo);
    // The stretches on both sides keep the title in the middle of the room between the logo and
    // the account widgets, not of the whole window.
    info->addStretch();
    label_title = new QLabel(titlebar);
    label_title->setObjectName("label_title");
    label_title->setAlignment(Qt::AlignCenter);
    info->addWidget(label_title);
    info->addStretch();
    loginBtn = new U7FixedPushButton(titlebar);
    loginBtn->setObjectName("loginBtn");
    loginBtn->setMinimumSize(80, 24);
    info->addWidget(loginBtn);
    Avatar = new ClickableLabel(titlebar);
    Avatar->setObjectName("Avatar");
    Avatar->setFixedSize(kAvatarSize);
    info->addWidget(Avatar);
    label_UserID_Front = new QLabel(titlebar);
    label_UserID_Front->setObjectName("label_UserID_Front");
    info->addWidget(label_UserID_Front);
    label_UserID = new QLabel(titlebar);
    label_UserID->setObjectName("label_UserID");
    info->addWidget(label_UserID);
    info->addSpacing(16);
    pushButton_Minimize = WindowButton("pushButton_Minimize", ":/icon/resources/icon/WinMinimize.png", titlebar);
    pushButton_Maximize = WindowButton("pushButton_Maximize", kMaximizeIcon, titlebar);
    pushButton_Close = WindowButton("pushButton_Close", ":/icon/resources/icon/close.png", titlebar);
    info->addWidget(pushButton_Minimize);
    info->addWidget(pushButton_Maximize);
    info->addWidget(pushButton_Close);
    column->addWidget(titlebar);

    auto* row = new QHBoxLayout;
    row->setObjectName("horizontalLayout");
    row->setSpacing(0);
    panel_left = new QWidget(form);
    panel_left->setObjectName("panel_left");
    panel_left->setAttribute(Qt::WA_StyledBackground);
    panel_left->setFixedWidth(180);
    label_icon_agent = new QLabel(panel_left);
    label_icon_agent->setObjectName("label_icon_agent");
    // This panel has no layout, so its children are placed by hand: the icon ends at 28 + 22 = 50,
    // the title starts 4 further on at 54 and ends at 172, within the width of 180.
    label_icon_agent->setGeometry(28, 13, 22, 22);
    label_title_agent = new QLabel(panel_left);
    label_title_agent->setObjectName("label_title_agent");
    label_title_agent->setGeometry(54, 13, 118, 22);
    row->addWidget(panel_left);
    line_verticle = new QFrame(form);
    line_verticle->setObjectName("line_verticle");
    line_verticle->setFrameShape(QFrame::VLine);
    line_verticle->setFixedWidth(1);
    row->addWidget(line_verticle);
    panel_generate = new PictureGenerateWidget(form);
    // Replaces the name that the form gave itself, so its background follows the #panel_generate
    // rule of this window's sheet and no longer the form's own #pictureGenerateWidget rule.
    panel_generate->setObjectName("panel_generate");
    panel_generate->setFixedWidth(285);
    row->addWidget(panel_generate);
    panel_result = new PictureResultWidget(form);
    panel_result->setObjectName("panel_result");
    panel_result->setMinimumSize(400, 600);
    // The one item with a stretch, so it takes the width that the others leave: in a row 1440
    // wide, about 1440 - 180 - 1 - 285 - 130 = 844.
    row->addWidget(panel_result, 1);
    panel_record = new QWidget(form);
    panel_record->setObjectName("panel_record");
    panel_record->setMinimumWidth(130);
    panel_record->setMaximumWidth(134);
    pushButton_record = new QPushButton(panel_record);
    pushButton_record->setObjectName("pushButton_record");
    pushButton_record->setGeometry(10, 20, 108, 30);
    pushButton_record->setIcon(QIcon(":/icon/resources/icon/pictureAgent/Record.png"));
    pushButton_record->setIconSize({16, 16});
    row->addWidget(panel_record);
    column->addLayout(row, 1);
    // Comes last, because it sets texts on widgets that have to exist by then.
    retranslateUi(form);
}

void Ui_PictureMain::retranslateUi(QWidget* /*form*/)
{
    label_title->setText(QObject::tr("商品图片"));
    loginBtn->setText(QObject::tr("登录"));
    label_UserID_Front->setText(QObject::tr("昵称: "));
    label_title_agent->setText(QObject::tr("创意agent"));
    pushButton_record->setText(QObject::tr("查看生成历史"));
}

PictureMainWindow::PictureMainWindow(QWidget* parent) : FramelessWindow(parent, {}, false), ui(new Ui_PictureMain)
{
    resize(1440, 900);
    setMinimumSize(800, 600);
    setWindowTitle("Veldra");
    auto* central = new QWidget(this);
    ui->setupUi(central);
    setCentralWidget(central);
    setDragableWidget(ui->titlebar);
    // Set on the central widget, these rules reach its descendants by object name, so a name
    // changed in setupUi has to change here too.
    Theme::SetStyle(central, R"(
        #titlebar { background: @window; border-radius: 6px; }
        #label_title { color: @text; font-size: 14px; }
        #loginBtn { color: @text; background: @accent; border: 1px solid @accent; border-radius: 4px; }
        #Avatar { background: transparent; }
        #label_UserID_Front, #label_UserID { color: @text; font-size: 12px; font-weight: bold; }
        #pushButton_Minimize, #pushButton_Maximize, #pushButton_Close { background: @well; border-radius: 4px;
                                                                         border: none; }
        #panel_left { background: @agentPanel; }
        #label_title_agent { color: @text; font-size: 16px; font-weight: 500; }
        #line_verticle { color: @idleText; background: @idleText; border: none; }
        #panel_generate { background: @agentPanel; }
        #pushButton_record { background: @button; border: none; border-radius: 4px; color: rgba(255, 255, 255, 0.6);
                             font-size: 12px; text-align: left; padding-left: 4px; })");
    ui->panel_generate->reset();
    ui->label_icon_agent->setPixmap(QPixmap(":/icon/resources/icon/pictureAgent/Agent.png"));

    connect(ui->panel_generate, &PictureGenerateWidget::startGenerateTask, this,
            &PictureMainWindow::onStartGenerateTask);
    connect(ui->pushButton_record, &QPushButton::clicked, this, &PictureMainWindow::openRecord);
    connect(ui->pushButton_Close, &QPushButton::clicked, this, &PictureMainWindow::showInitialWidget);
    connect(ui->pushButton_Minimize, &QPushButton::clicked, this, &QWidget::showMinimized);
    connect(ui->pushButton_Maximize, &QPushButton::clicked, this, &PictureMainWindow::toggleMaximized);
    connect(ui->loginBtn, &QPushButton::clicked, this, &PictureMainWindow::on_loginBtn_clicked);
    U7VideoApp* app = U7VideoApp::GetU7VideoApp();
    // Sign-ins and sign-outs of every window; a sign-out comes with an empty name and writes nothing.
    connect(app, &U7VideoApp::loginSuccess, this, [this](const QString& userName) {
        if (!userName.isEmpty())
            U7VideoApp::GetU7VideoApp()->SaveToken();
        // Runs for an empty name as well, so the account widgets are brought up to date either
        // way.
        setLoginUI();
    });
    // The signal above reports changes only, so a user who is already signed in is shown by this
    // first call.
    setLoginUI();
    // Adds the maximised bit to the window's state. The icon is set by hand to match, since
    // otherwise only toggleMaximized changes it.
    setWindowState(windowState() | Qt::WindowMaximized);
    ui->pushButton_Maximize->setIcon(QIcon(kNormalizeIcon));
}

// The widgets go with their Qt parents; `ui` was created without one, so it is freed here.
PictureMainWindow::~PictureMainWindow()
{
    delete ui;
}

// Passes the request on unchanged: the form has checked it already, and empties itself once this
// returns.
void PictureMainWindow::onStartGenerateTask(const QList<QString>& images, const QString& prompt, int resultImageWidth,
                                            int resultImageHeight, int generateNum)
{
    ui->panel_result->startGenerateTask(images, prompt, resultImageWidth, resultImageHeight, generateNum);
}

void PictureMainWindow::onOpenTemplate(const QString& templateDir)
{
    ui->panel_generate->setWithTemplate(templateDir);
}

// m_maximised records the state the user asked for, which ShowAgain later restores. From a normal
// window it turns true, the icon becomes the normalise one and the maximised bit is added.
void PictureMainWindow::toggleMaximized()
{
    m_maximised = !isMaximized();
    if (!m_maximised) {
        ui->pushButton_Maximize->setIcon(QIcon(kMaximizeIcon));
        // Clears this one bit and keeps the other state flags.
        setWindowState(windowState() & ~Qt::WindowMaximized);
    } else {
        ui->pushButton_Maximize->setIcon(QIcon(kNormalizeIcon));
        setWindowState(windowState() | Qt::WindowMaximized);
    }
}

// Bound to the close button, though it closes nothing itself. The form is emptied before the
// signal, so no half-filled request is left when the window is shown again.
void PictureMainWindow::showInitialWidget()
{
    ui->panel_generate->reset();
    Q_EMIT showInitialWindow();
}

// Reads the account anew through four output arguments and shows either the sign-in button or the
// avatar and name. It relies on no earlier call, so it can be repeated whenever the account may
// have changed.
void PictureMainWindow::setLoginUI()
{
    QString name;
    QString token;
    QString refreshToken;
    QImage avatar;
    const bool signedIn = U7VideoApp::GetU7VideoApp()->GetUserAccountInfo(name, token, refreshToken, avatar);
    ui->loginBtn->setVisible(!signedIn);
    ui->Avatar->setVisible(signedIn);
    ui->label_UserID_Front->setVisible(signedIn);
    ui->label_UserID->setVisible(signedIn);
    // The labels keep the name and picture of an earlier user, but they are hidden by now.
    if (!signedIn)
        return;
    // Keeps the proportions within 28 x 28: an avatar of 200 x 100 becomes 28 x 14 before its
    // corners are rounded.
    const QPixmap scaled =
        QPixmap::fromImage(avatar).scaled(ui->Avatar->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    ui->Avatar->setPixmap(U7PixmapUtil::CreateRoundedPixmap(scaled, ui->Avatar->size(), kAvatarRadius));
    ui->label_UserID->setText(name);
}

void PictureMainWindow::on_loginBtn_clicked()
{
    // The dialog of the interface's language, with the sign-up promotion's banner.
    U7VideoApp::GetU7VideoApp()->RunLoginDialog(this, "login_dialog_open_picture_agent_click");
    // The dialog's outcome is not looked at; the account is simply read again, and without a
    // sign-in the button stays.
    setLoginUI();
}

// One popup at a time: a click while it is open does nothing. Closing deletes it, and the test
// below relies on m_record being null from then on.
void PictureMainWindow::openRecord()
{
    if (m_record)
        return;
    m_record = new RecordPopup(this);
    m_record->setAttribute(Qt::WA_DeleteOnClose);
    // A repeat from the history goes straight to the result panel, past the form and its checks.
    connect(m_record, &RecordPopup2::regenerate, ui->panel_result, &PictureResultWidget::startGenerateTask2);
    // Done before show(), so that the popup first appears in its place.
    placeRecord();
    m_record->show();
    m_record->raise();
}

// Fits the popup to the history column. resizeEvent calls this whether or not a popup is open, so
// a null m_record is normal here.
void PictureMainWindow::placeRecord()
{
    if (!m_record)
        return;
    // In the window's coordinates: the popup is a child of the window, the panel one of its central widget.
    const QRect panel(ui->panel_record->mapTo(this, QPoint(0, 0)), ui->panel_record->size());
    m_record->setPopupGeometry(panel, panel.topLeft(), panel.height());
}

// The popup is in no layout, so it has to be placed again by hand whenever the window changes
// size.
void PictureMainWindow::resizeEvent(QResizeEvent* event)
{
    FramelessWindow::resizeEvent(event);
    placeRecord();
}

// Restores the state that toggleMaximized recorded. A maximised window that was then minimised
// gets the maximised state alone, which also drops the minimised one; a window already in the
// right state is left as it is.
void PictureMainWindow::ShowAgain()
{
    // As the user left it: the window system may report a minimised window without its other states, or report it
    // shown again before it is.
    if (isMinimized() || isMaximized() != m_maximised)
        setWindowState(m_maximised ? Qt::WindowMaximized : Qt::WindowNoState);
    show();
    // show() does not lift a window that is already visible behind others, so raising and
    // activating it are separate steps.
    raise();
    activateWindow();
}
