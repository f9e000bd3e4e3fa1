/*
 * Offers a login by phone code and one by password on two pages of a stack, with links to the QR
 * login, the password reset and the sign-up. The phone login waits on the dialog's worker and gets
 * its result in a callback. The password login is sent through the base class, and its answer
 * returns as a signal of the application object. The links use `HandOver`, which passes the banner
 * address on and closes this dialog before the next one runs.
 */
#include "account/LoginDialog.h"

#include "account/PasswordDialogs.h"
#include "account/RegisterPhoneDialog.h"
#include "account/U7VerifyLineEdit.h"
#include "account/UserLoginDialog.h"
#include "kit/Theme.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/ClickableLabel.h"
#include "shell/controls/ImageWidget.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

namespace {

// The marker is the font size in pixels, filled in where a label is made.
constexpr char kGrey[] = "QLabel { background: transparent; border: none; color: @accountHint; font-size: %1px; }";
constexpr char kWhite9[] = "QLabel { background: transparent; border: none; color: @text; font-size: 9px; }";

} // namespace

LoginDialog::LoginDialog(QWidget* parent) : AccountDialog(parent, {690, 430}, Theme::kAccountPlate)
{
    MakeBanner({0, 0, 300, 430});
    m_accountTitle = MakeLabel<ClickableLabel>(this, "label_account", {373, 82, 112, 17}, tr("账号密码登录"), {});
    m_phoneTitle = MakeLabel<ClickableLabel>(this, "label_phone", {487, 82, 145, 17}, tr("验证码登录"), {});
    for (QLabel* title : {m_accountTitle, m_phoneTitle}) {
        title->setAlignment(Qt::AlignCenter);
        title->setCursor(Qt::PointingHandCursor);
    }
    m_accountLine = MakeTabLine("line", {357, 103, 135, 1});
    m_phoneLine = MakeTabLine("line_2", {490, 103, 135, 1});

    m_pages = new QStackedWidget(this);
    // Positions inside a page count from this corner: a field at (55, 9) appears at (355, 129) in
    // the dialog, right of the 300 pixel banner.
    Place(m_pages, "stackedWidget", {300, 120, 375, 136});
    Style(m_pages, "QStackedWidget { border: none; background: transparent; }");
    auto* phonePage = new QWidget;
    phonePage->setObjectName("page_phone");
    m_phone = MakeEdit(phonePage, "lineEdit_phone", {55, 9, 270, 30}, tr("请输入手机号"),
                       ":/icon/resources/icon/login/phone2x.png");
    m_code = new U7VerifyLineEdit(phonePage);
    Place(m_code, "lineEdit_verify", {55, 51, 270, 30});
    m_code->SetupUI();
    m_code->phoneEdit = m_phone;
    auto* phoneLogin = MakeButton(phonePage, "login_btn", {55, 104, 270, 30}, tr("登录/注册"), 11, 1);
    // Added first, so this page has index 0 and the account page index 1; `ShowPhoneTab` and
    // `ShowAccountTab` rely on that order.
    m_pages->addWidget(phonePage);

    auto* accountPage = new QWidget;
    accountPage->setObjectName("page_account");
    m_username = MakeEdit(accountPage, "lineEdit_username", {56, 9, 270, 30}, tr("手机号/用户名"),
                          ":/icon/resources/icon/login/username2x.png");
    m_password = MakeEdit(accountPage, "lineEdit_passwd", {55, 51, 270, 30}, tr("请输入密码"),
                          ":/icon/resources/icon/login/passwd2x.png");
    AddEye(m_password);
    auto* forgot = MakeLabel<ClickableLabel>(accountPage, "label_forget_pwd", {55, 83, 121, 16}, tr("忘记密码"),
                                             QString(kGrey).arg(11));
    auto* signUp = MakeLabel<ClickableLabel>(accountPage, "label_register", {280, 83, 45, 16}, tr("注册账号"),
                                             QString(kGrey).arg(11));
    auto* accountLogin = MakeButton(accountPage, "login_btn_2", {55, 104, 270, 30}, tr("登录"), 12, 1);
    m_pages->addWidget(accountPage);

    // Belongs to the dialog and not to a page, so one tick serves both logins and survives a
    // change of tab.
    m_agreed = MakeAgreement({360, 264}, {380, 262, 271, 16}, tr("已阅读并同意"), tr("用户协议、"), tr("隐私协议"));
    MakeLabel(this, "label_2", {416, 312, 154, 14}, tr("其他登录方式"), QString(kGrey).arg(9))
        ->setAlignment(Qt::AlignCenter);
    auto* scan = new ImageWidget(this);
    Place(scan, "scan_code", {480, 348, 30, 30});
    scan->SetDirectMode();
    scan->SetBorderRadius(0);
    scan->SetImage(QImage(":/icon/resources/icon/login/scan_code.png"));
    scan->setCursor(Qt::PointingHandCursor);
    auto* weixin = MakeLabel<ClickableLabel>(this, "label_weixin", {416, 381, 154, 14}, tr("微信扫码登录"), kWhite9);
    weixin->setAlignment(Qt::AlignCenter);
    MakeCloseButton({660, 22});

    for (auto* link : {forgot, signUp, weixin})
        link->setCursor(Qt::PointingHandCursor);
    connect(m_phoneTitle, &ClickableLabel::clicked, this, [this] {
        Event("login_method_phone");
        ShowPhoneTab();
    });
    connect(m_accountTitle, &ClickableLabel::clicked, this, [this] {
        Event("login_method_account");
        ShowAccountTab();
    });
    connect(phoneLogin, &QPushButton::clicked, this, &LoginDialog::onPhoneLogin);
    connect(accountLogin, &QPushButton::clicked, this, &LoginDialog::onAccountLogin);
    connect(scan, &ImageWidget::clicked, this, &LoginDialog::OpenQrLogin);
    connect(weixin, &ClickableLabel::clicked, this, &LoginDialog::OpenQrLogin);
    connect(forgot, &ClickableLabel::clicked, this, [this] {
        // The preparing function runs before this dialog closes, while its banner address can
        // still be read.
        HandOver<PasswordVerifyDialog>([this](PasswordVerifyDialog& next) { next.codeUrl = BannerUrl(); });
    });
    connect(signUp, &ClickableLabel::clicked, this, [this] {
        HandOver<RegisterPhoneDialog>([this](RegisterPhoneDialog& next) { next.setCodeUrl(BannerUrl()); });
    });
    // The signal comes from the application and not from a single request, so the connection is
    // made once here instead of at each press.
    connect(U7VideoApp::GetU7VideoApp(), &U7VideoApp::phonePasswordLogin, this, &LoginDialog::AccountLoginCallback);
    // Comes last because it needs both pages, both titles and both underlines.
    ShowPhoneTab();
}

// Changes the page and the tab look together; calling just one of the two would leave the wrong
// title marked.
void LoginDialog::ShowPhoneTab()
{
    m_pages->setCurrentIndex(0);
    ChooseTab(m_phoneTitle, m_phoneLine, m_accountTitle, m_accountLine);
}

void LoginDialog::ShowAccountTab()
{
    m_pages->setCurrentIndex(1);
    ChooseTab(m_accountTitle, m_accountLine, m_phoneTitle, m_phoneLine);
}

// Checks the number, then the code, then the agreement, and stops at the first that fails, so one
// press gives at most one warning. The texts are copied into the call because it runs on a worker
// thread, where widgets must not be read.
void LoginDialog::onPhoneLogin()
{
    // A press while an earlier call is still waiting would send a second login.
    if (Asking())
        return;
    if (!HoldsPhoneNumber(m_phone->text())) {
        Event("login_blocked_wrong_phone_code");
        Warn(tr("错误"), tr("请输入正确的手机号"));
        return;
    }
    if (m_code->text().isEmpty()) {
        Event("login_blocked_empty_phone_code");
        Warn(tr("错误"), tr("请输入验证码"));
        return;
    }
    if (!m_agreed->isChecked()) {
        Event("login_blocked_agreement");
        Warn(tr("错误"), tr("请接受用户协议"));
        return;
    }
    Use("LoginDialog::Login@Pressed");
    // A login opens its session before this answer comes, and the password login's handler has closed the dialog by
    // then; its own success is recorded all the same.
    Await([phone = m_phone->text(),
           code = m_code->text()] { return U7VideoApp::GetU7VideoApp()->PhoneVerifyLoginOrRegister(phone, code); },
          [this](const QString& refusal) {
              // An empty string means success; other text is the reason for the refusal.
              if (refusal.isEmpty()) {
                  Use("LoginDialog::Login@Success");
                  Event("login_success_phone");
                  close();
              } else if (isVisible()) {
                  // The answer is delivered even after the dialog has closed, so a refusal is
                  // shown only while there is a window to show it over.
                  Warn(tr("错误"), tr("登录错误：%1").arg(refusal));
              }
          },
          WhenClosed::Deliver);
}

// Only starts the login; the outcome arrives later in `AccountLoginCallback`.
void LoginDialog::onAccountLogin()
{
    StartPasswordLogin(m_agreed, m_username, m_password, "LoginDialog::Login@Pressed");
}

// Receives `phonePasswordLogin`, and leaves closing or warning to the base class, adding just the
// name under which this dialog reports a success.
void LoginDialog::AccountLoginCallback(int code, const QString& msg)
{
    PasswordLoginAnswered(code, msg, "LoginDialog::Login@Success");
}

// Reached from both the picture and the text below it. The events come in a fixed order: the
// chosen method, then the closing of this dialog, then the opening of the next, recorded before
// `exec` blocks.
void LoginDialog::OpenQrLogin()
{
    Event("login_method_wechat");
    HandOver<UserLoginDialog>([this](UserLoginDialog& next) { next.setCodeUrl(BannerUrl()); },
                              "login_dialog_open_method_wechat");
}

// Also runs when a login succeeds or another dialog takes over, since both go through `close`, so
// this event does not by itself mean that the user gave up.
void LoginDialog::closeEvent(QCloseEvent* event)
{
    Event("login_dialog_closed");
    AccountDialog::closeEvent(event);
}
