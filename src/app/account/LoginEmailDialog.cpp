/*
 * Builds two forms in one stacked widget, sign-in and sign-up, with a single agreement row shared
 * by both. Signing in goes through the base class's StartPasswordLogin, and the answer comes back
 * through the application's phonePasswordLogin signal. Signing up checks the fields locally, keeps
 * copies of them, asks for a code to be mailed and, once that succeeds, passes the copies on to
 * EmailCodeVerifyDialog. m_codeRequested marks a request in progress, and an answer that finds it
 * cleared is ignored.
 */
#include "account/LoginEmailDialog.h"

#include "account/EmailCodeVerifyDialog.h"
#include "account/PasswordDialogs.h"
#include "account/U7VerifyLineEdit.h"
#include "api/doors/CatalogueDoor.h"
#include "kit/Theme.h"
#include "shell/U7VideoApp.h"
#include "shell/controls/ClickableLabel.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>

namespace {

// The agreement row has to clear the taller sign-up form: the pages start at y 120 and the create
// button ends 180 further down, at 300, so the row moves from 264 to 264 + 60 = 324.
constexpr int kSignUpDrop = 60;
constexpr int kShortestPassword = 8;
constexpr int kLongestPassword = 26;

} // namespace

LoginEmailDialog::LoginEmailDialog(QWidget* parent) : AccountDialog(parent, {690, 430}, Theme::kAccountPlate)
{
    m_pages = new QStackedWidget(this);
    Place(m_pages, "stackedWidget", {300, 120, 375, 181});
    Style(m_pages, "QStackedWidget { border: none; background: transparent; }");

    auto* signUpPage = new QWidget;
    signUpPage->setObjectName("page_phone");
    m_email = MakeEdit(signUpPage, "lineEdit_email", {55, 9, 270, 30}, tr("Enter email"));
    // SetupUI is not called on this field or the next, so both stay plain line edits without a
    // send button. The placeholder set in the loop replaces the one their constructor gives them.
    m_signUpPassword = new U7VerifyLineEdit(signUpPage);
    m_signUpName = new U7VerifyLineEdit(signUpPage);
    for (const auto& [edit, name, geometry, placeholder] :
         {std::tuple{m_signUpPassword, "lineEdit_signup_pwd", QRect(55, 51, 270, 30), tr("Enter password")},
          std::tuple{m_signUpName, "lineEdit_signup_username", QRect(55, 93, 270, 30), tr("Enter username")}}) {
        Place(edit, name, geometry);
        edit->setPlaceholderText(placeholder);
        Style(edit,
              "QLineEdit { border: 1px solid @text; border-radius: 2px; background: transparent; color: @text; }");
    }
    m_create = MakeButton(signUpPage, "create_btn", {55, 150, 270, 30}, tr("Create account"), 11, 1);
    m_pages->addWidget(signUpPage);

    auto* signInPage = new QWidget;
    signInPage->setObjectName("page_signin");
    m_account = MakeEdit(signInPage, "lineEdit_username", {56, 9, 270, 30}, tr("Email/UserName"));
    m_password = MakeEdit(signInPage, "lineEdit_passwd", {55, 51, 270, 30}, tr("Enter password"));
    auto* forgot = MakeLabel<ClickableLabel>(signInPage, "label_forget_pwd", {55, 83, 121, 16}, tr("Forget password"),
                                             "QLabel { background: transparent; border: none; color: @accountHint;"
                                             " font-size: 11px; }");
    forgot->setCursor(Qt::PointingHandCursor);
    auto* signIn = MakeButton(signInPage, "login_btn_2", {55, 104, 270, 30}, tr("Sign in"), 12, 1);
    m_pages->addWidget(signInPage);

    m_agreed = MakeAgreement({360, 264}, {380, 262, 271, 16}, tr("Have read and agree"), tr("User Agreement,"),
                             tr("Privace Policy"));
    // The lookup goes by object name among the children that exist by now, so it has to follow the
    // creation of the agreement row. findChild gives null when nothing matches, and the raise and
    // move calls need a real widget.
    m_agreement = findChild<QWidget*>("widget");
    m_signInTitle = MakeLabel<ClickableLabel>(this, "label_signin", {373, 82, 112, 17}, tr("Sign in"), {});
    m_signUpTitle = MakeLabel<ClickableLabel>(this, "label_signup", {487, 82, 145, 17}, tr("Sign up"), {});
    for (QLabel* title : {m_signInTitle, m_signUpTitle}) {
        title->setAlignment(Qt::AlignCenter);
        title->setCursor(Qt::PointingHandCursor);
    }
    m_signInLine = MakeTabLine("line", {357, 103, 135, 1});
    m_signUpLine = MakeTabLine("line_2", {490, 103, 135, 1});
    MakeCloseButton({660, 22});
    MakeBanner({0, 0, 300, 430});

    connect(forgot, &ClickableLabel::clicked, this, [this] {
        HandOver<PasswordVerifyDialog>([this](PasswordVerifyDialog& next) { next.codeUrl = BannerUrl(); });
    });
    AddEye(m_password);
    AddEye(m_signUpPassword);
    connect(m_create, &QPushButton::clicked, this, &LoginEmailDialog::onCreateAccount);
    // At its sign-in height, y 264, the row lies inside the pages' rectangle, which runs from y
    // 120 to 300, so it must be on top of the stack to be seen and clicked.
    m_agreed->raise();
    m_agreement->raise();
    // Both heights are read before the first tab is shown, because ShowSignIn and ShowSignUp place
    // the row relative to them.
    m_agreedHome = m_agreed->y();
    m_agreementHome = m_agreement->y();
    connect(m_signInTitle, &ClickableLabel::clicked, this, &LoginEmailDialog::ShowSignIn);
    connect(m_signUpTitle, &ClickableLabel::clicked, this, &LoginEmailDialog::ShowSignUp);
    ShowSignIn();
    connect(signIn, &QPushButton::clicked, this, &LoginEmailDialog::onAccountLogin);
    connect(U7VideoApp::GetU7VideoApp(), &U7VideoApp::phonePasswordLogin, this,
            &LoginEmailDialog::AccountLoginCallback);
}

void LoginEmailDialog::ShowSignIn()
{
    Event("login_method_account");
    // The index follows the order of the addWidget calls in the constructor: sign-up is 0 and
    // sign-in is 1.
    m_pages->setCurrentIndex(1);
    m_agreed->move(m_agreed->x(), m_agreedHome);
    m_agreement->move(m_agreement->x(), m_agreementHome);
    ChooseTab(m_signInTitle, m_signInLine, m_signUpTitle, m_signUpLine);
}

void LoginEmailDialog::ShowSignUp()
{
    Event("login_method_phone");
    m_pages->setCurrentIndex(0);
    // The offset is added to the saved height, not to the current one, so pressing the same tab
    // twice does not push the row further down.
    m_agreed->move(m_agreed->x(), m_agreedHome + kSignUpDrop);
    m_agreement->move(m_agreement->x(), m_agreementHome + kSignUpDrop);
    ChooseTab(m_signUpTitle, m_signUpLine, m_signInTitle, m_signInLine);
}

void LoginEmailDialog::onAccountLogin()
{
    StartPasswordLogin(m_agreed, m_account, m_password, "LoginEmailDialog::Login@Pressed");
}

void LoginEmailDialog::AccountLoginCallback(int code, const QString& msg)
{
    PasswordLoginAnswered(code, msg, "LoginEmailDialog::Login@Success");
}

// The checks run in a fixed order, e-mail, agreement, password, then name. The first to fail shows
// its warning and ends the attempt, so nothing is stored or sent until all have passed. An event
// is logged only for the refusals that name one.
void LoginEmailDialog::onCreateAccount()
{
    static const QRegularExpression emailForm(R"(^[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,}$)");
    static const QRegularExpression digitsOnly(R"(^\d+$)");
    // One letter or digit followed by six copies of itself, seven in all: aaaaaaa1 is refused,
    // while aaaaaa11 and 1234567a pass.
    static const QRegularExpression sevenInARow(R"(([a-zA-Z0-9])\1\1\1\1\1\1)");
    // The lookahead bars a leading digit or underscore without consuming it, so the length still
    // counts from the first character: user_1 passes, 1user and abcd do not.
    static const QRegularExpression nameForm(R"(^(?![_0-9])[A-Za-z0-9_]{5,15}$)");

    const QString email = m_email->text().trimmed();
    // The password is taken exactly as typed, spaces included, while the e-mail address and the
    // name are trimmed.
    const QString password = m_signUpPassword->text();
    const QString name = m_signUpName->text().trimmed();
    const auto refuse = [this](const QString& text, const char* event = nullptr) {
        if (event)
            Event(event);
        Warn(tr("Error"), text);
    };
    if (!emailForm.match(email).hasMatch())
        return refuse(tr("Please enter a valid email address"), "login_blocked_wrong_email");
    if (!m_agreed->isChecked())
        return refuse(tr("Please accept the user agreement"), "login_blocked_agreement");
    if (password.size() < kShortestPassword || password.size() > kLongestPassword)
        return refuse(tr("Password must be between 8 and 26 characters"));
    if (digitsOnly.match(password).hasMatch())
        return refuse(tr("Password cannot be all numbers"));
    if (sevenInARow.match(password).hasMatch())
        return refuse(tr("Password cannot contain consecutive characters"));
    if (name.isEmpty())
        return refuse(tr("Please enter user name"), "login_blocked_empty_username_password");
    if (!nameForm.match(name).hasMatch())
        return refuse(tr("Username must be 5-15 letters, numbers or underscores, and cannot start with a number or "
                         "underscore"));

    // The fields stay editable while the request runs. Keeping the checked values here means that
    // the next dialog gets the address the code was requested for, whatever is typed meanwhile.
    m_pendingEmail = email;
    m_pendingPassword = password;
    m_pendingName = name;
    // Set before the request goes out, since onSendEmailCodeFinished drops an answer that finds
    // the flag cleared.
    m_codeRequested = true;
    m_create->setEnabled(false);
    m_create->setText(tr("Sending..."));
    const bool asked = U7VideoApp::GetU7VideoApp()->Catalogues().SendEmailCode(
        email, name, this, [this](const cloud::AsyncAnswer<int>& answer) {
            // An expired login is not the service's word on the code, so the dialog's own text stands.
            onSendEmailCodeFinished(answer.code, answer.LoginExpired() ? QString() : answer.message, answer.record);
        });
    if (!asked) {
        EndCodeRequest();
        Warn(tr("Error"), tr("Failed to send email code"));
    }
}

void LoginEmailDialog::EndCodeRequest()
{
    m_codeRequested = false;
    m_create->setEnabled(true);
    m_create->setText(tr("Create account"));
}

void LoginEmailDialog::onSendEmailCodeFinished(int code, const QString& msg, int)
{
    if (!m_codeRequested)
        return;
    EndCodeRequest();
    if (code != 0) {
        // A reason of nothing but spaces counts as none, as does the empty one passed for an
        // expired login, and both give the general text.
        const QString reason = msg.trimmed();
        Warn(tr("Error"), reason.isEmpty() ? tr("Failed to send email code") : reason);
        return;
    }
    HandOver<EmailCodeVerifyDialog>([this](EmailCodeVerifyDialog& next) {
        next.setAttribute(Qt::WA_DeleteOnClose);
        next.setRegisterInfo(m_pendingEmail, m_pendingPassword, m_pendingName);
        next.setCodeUrl(BannerUrl());
    });
}

void LoginEmailDialog::closeEvent(QCloseEvent* event)
{
    Event("login_dialog_closed");
    AccountDialog::closeEvent(event);
}
