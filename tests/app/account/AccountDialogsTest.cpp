/*
 * Drives the account dialogs through their own widgets and checks what they send to a test
 * service, what they say and when they go away. A test finds widgets by object name, types and
 * clicks, and the dialog's requests land in `service`, which logs them and can be told to refuse,
 * delay, hold or garble its replies. The texts of message boxes gather in `app.prompts.texts`,
 * which Said() empties, so a test that wants just its own texts calls Said() first. Calls such as
 * WithLogin, RunLoginDialog or some clicks return after a further dialog has closed. The handling
 * of that dialog must therefore be handed to When() before the call is made.
 */
#include "account/AccountDialogs.h"
#include "account/EmailCodeVerifyDialog.h"
#include "account/LoginDialog.h"
#include "account/LoginEmailDialog.h"
#include "account/PasswordDialogs.h"
#include "account/RegisterNowDialog.h"
#include "account/RegisterPhoneDialog.h"
#include "account/U7VerifyLineEdit.h"
#include "account/UserLoginDialog.h"
#include "resources/ai/PageAIWidgetBase.h"
#include "shell/U7VideoApp.h"

#include "api/CallOutcome.h"
#include "api/Deployment.h"

#include "support/AppSession.h"
#include "support/CloudService.h"
#include "support/LogCapture.h"
#include "support/Wait.h"
#include "transport/U7HttpCallUtil.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <functional>
#include <gmock/gmock.h>
#include <memory>

using namespace test;

namespace {

// SendSmsCode looks the code up under this number, so a dialog must hold it in its phone field
// before the code is sent for.
constexpr char kPhone[] = "13800000000";

U7VideoApp* App()
{
    return U7VideoApp::GetU7VideoApp();
}

/// The account dialog of that type that is on show; null when there is none.
template <class Dialog>
Dialog* Shown()
{
    // Dialogs made with a parent are still windows of their own, so they appear in this list. One
    // that was closed but not deleted appears too, which is why the visibility is checked. With
    // two of the same type on show, the first in the list is taken.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<Dialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

/// Runs `step` once a dialog of that type is on show, while the test's own call waits in it or in the dialogs before
/// it. Looks without running a loop of its own, which would hold up a call that waits for the service.
template <class Dialog>
void When(std::function<void(Dialog*)> step)
{
    auto* timer = new QTimer(qApp);
    auto* clock = new QElapsedTimer;
    clock->start();
    // When() returns before the step has run, so the step is moved into the callback. Whatever a
    // step captures by reference must outlive it, so the caller has to wait for the step's effect
    // before leaving the scope.
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, clock, step = std::move(step)] {
        Dialog* dialog = Shown<Dialog>();
        // Without a dialog the next tick looks again, until 30 seconds have passed. After that the
        // code falls through to the assertion, which reports the class that did not appear.
        if (!dialog && clock->elapsed() < 30000)
            return;
        timer->deleteLater();
        delete clock;
        // A failed assertion leaves this callback and not the test, so the step is spared a null
        // dialog but the test body goes on. Tests therefore check afterwards that the step left
        // its result.
        ASSERT_NE(dialog, nullptr) << Dialog::staticMetaObject.className();
        step(dialog);
    });
    timer->start(50);
}

// Searches all descendants by object name. The failure is recorded with EXPECT, because a function
// that returns a value cannot hold an ASSERT; for a wrong name or type the caller gets null.
template <class Widget = QWidget>
Widget* Part(QWidget* dialog, const char* name)
{
    auto* widget = dialog->findChild<Widget*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// Replaces the whole text, so a row of a refusal table need not clear what the row before it
// typed.
void Type(QWidget* dialog, const char* field, const QString& text)
{
    auto* edit = Part<QLineEdit>(dialog, field);
    edit->setText(text);
}

// Sends a real press and release to the widget's centre, which also works for labels such as
// "label_account" that have no click() of their own. If the click opens a dialog that runs its own
// loop, this returns after that dialog has closed.
void Click(QWidget* dialog, const char* name)
{
    QWidget* widget = Part(dialog, name);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Sets the state rather than toggling it, so repeated calls with the same value are harmless and
// the box stays as the last call left it.
void Tick(QWidget* dialog, bool agreed)
{
    Part<QCheckBox>(dialog, "checkBox")->setChecked(agreed);
}

// Gives each test a service, an application session set to a language and a parent window. A
// dialog that is still alive at the end goes with `window`, its parent.
class AccountDialogs : public testing::Test {
protected:
    // The registration stands in the body so that it runs after the session, a member, has been
    // built.
    explicit AccountDialogs(Language language = Language::Chinese) : app(language) { RegisterAccountDialogs(); }

    /// The texts of the boxes shown since the last call.
    QStringList Said() { return std::exchange(app.prompts.texts, {}); }
    /// The same, once a box has been shown: a check of the dialog's own says so at once, the service's answer later.
    QStringList SaidOnceShown()
    {
        // On a timeout the expectation fails and an empty list is returned, so the caller's
        // comparison fails as well.
        EXPECT_TRUE(WaitUntil([&] { return !app.prompts.texts.isEmpty(); }));
        return Said();
    }

    // Presses the button that sends the code and returns the code the service made for kPhone, or
    // an empty string on a timeout. It returns as soon as the service holds a code, which does not
    // mean that the dialog has dealt with the reply yet.
    QString SendSmsCode(QWidget* dialog)
    {
        QTest::mouseClick(Part<QToolButton>(dialog, "sendButton"), Qt::LeftButton);
        QString code;
        EXPECT_TRUE(WaitUntil([&] { return !(code = service.VerificationCode(kPhone)).isEmpty(); }));
        return code;
    }

    // The order matters: members are built from top to bottom and destroyed from bottom to top. So
    // the window and its dialogs go first, then the session, and the service outlives both.
    CloudService service;
    AppSession app;
    QWidget window;
};

// The language goes in through the base's constructor, so it is set before any dialog is built
// with its captions.
class EnglishAccountDialogs : public AccountDialogs {
protected:
    EnglishAccountDialogs() : AccountDialogs(Language::English) {}
};

} // namespace

// WithLogin stays in the login until the step has had the code scanned and a later poll has
// brought the token. The values read in the step are checked after it returns.
TEST_F(AccountDialogs, TheGateShowsTheQrCodePollsItAndGoesOnWithTheTokenOnceItIsScanned)
{
    std::optional<qint64> pollGap;
    When<UserLoginDialog>([&](UserLoginDialog* dialog) {
        EXPECT_EQ(dialog->size(), QSize(690, 431));
        QElapsedTimer clock;
        ASSERT_TRUE(WaitUntil([&] { return service.Requests("/wxqrlogin/getUser").size() == 2; }));
        // The clock runs from the second poll to the third, so it measures one whole interval.
        // Starting it when the dialog appears would add the time to fetch the banner and the code.
        clock.start();
        ASSERT_TRUE(WaitUntil([&] { return service.Requests("/wxqrlogin/getUser").size() == 3; }));
        pollGap = clock.elapsed();
        EXPECT_FALSE(Part<QLabel>(dialog, "scan_code")->pixmap().isNull());
        EXPECT_FALSE(Part<QLabel>(dialog, "promote_image")->pixmap().isNull());
        EXPECT_TRUE(service.ScanQrCodes("tester"));
    });
    QString given;
    window.show();
    EXPECT_TRUE(PageAIWidgetBase::WithLogin(&window, [&](const QString& token) { given = token; }));

    EXPECT_NE(given, "");
    EXPECT_EQ(given, App()->GetUserToken());
    // The gap stays unset if an assertion ended the step early, so it is checked before it is
    // read.
    ASSERT_TRUE(pollGap);
    EXPECT_NEAR(*pollGap, UserLoginDialog::kPollMs, 600);
    EXPECT_EQ(service.Requests("/wxqrlogin/generateQRCode").size(), 1);
    const auto polls = service.Requests("/wxqrlogin/getUser").size();
    // Waits one interval and half a second more, long enough for a poll timer that was still
    // running to show itself in the count.
    RunEventsFor(std::chrono::milliseconds(UserLoginDialog::kPollMs + 500));
    EXPECT_EQ(service.Requests("/wxqrlogin/getUser").size(), polls);
}

// Covers both ways through the gate that need no scan: a login that is closed gives false and does
// not run the action, and a user who is logged in already gets the action run with the current
// token.
TEST_F(AccountDialogs, TheGateRunsNothingWhenTheLoginIsClosedAndAsksNothingOfAUserWhoIsIn)
{
    When<UserLoginDialog>([&](UserLoginDialog* dialog) {
        // Closing after the first poll catches the dialog while it is polling, not while it still
        // waits for its code.
        EXPECT_TRUE(WaitUntil([&] { return !service.Requests("/wxqrlogin/getUser").isEmpty(); }));
        Click(dialog, "pushButton_close");
    });
    int runs = 0;
    EXPECT_FALSE(PageAIWidgetBase::WithLogin(&window, [&](const QString&) { ++runs; }));
    EXPECT_EQ(runs, 0);

    app.LogIn(service.SignIn());
    EXPECT_TRUE(PageAIWidgetBase::WithLogin(&window, [&](const QString& token) {
        EXPECT_EQ(token, App()->GetUserToken());
        ++runs;
    }));
    EXPECT_EQ(runs, 1);
    // The one request comes from the first, closed login; the second pass through the gate added
    // none.
    EXPECT_EQ(service.Requests("/wxqrlogin/generateQRCode").size(), 1);
}

TEST_F(AccountDialogs, AnSmsLoginRefusesWhatIsMissingOrWrongAndLogsInWithTheSentCode)
{
    auto* dialog = new LoginDialog(&window);
    dialog->show();
    Type(dialog, "lineEdit_phone", kPhone);
    // The code is sent for first, since the refusal rows need a real one to show that a right code
    // does not make up for a wrong phone or a missing agreement.
    const QString code = SendSmsCode(dialog);
    ASSERT_EQ(code.size(), 6);
    EXPECT_FALSE(Part<QToolButton>(dialog, "sendButton")->isEnabled());

    // The rows also pin the order of the checks. The second lacks both the code and the agreement
    // and expects the message about the code, so the code is checked before the agreement.
    const struct {
        QString phone, code;
        bool agreed;
        QString said;
    } refusals[] = {
        {"12800000000", code, true, "请输入正确的手机号"},
        {kPhone, "", false, "请输入验证码"},
        {kPhone, code, false, "请接受用户协议"},
        {kPhone, "000000", true, "登录错误：验证码错误"},
    };
    // Drops whatever was said while the code was sent, so that the first row is compared with its
    // own message alone.
    Said();
    for (const auto& refusal : refusals) {
        Type(dialog, "lineEdit_phone", refusal.phone);
        Type(dialog, "lineEdit_verify", refusal.code);
        Tick(dialog, refusal.agreed);
        Click(dialog, "login_btn");
        // Some rows are refused by the dialog at once and the last by the service later; waiting
        // for a box serves both.
        EXPECT_EQ(SaidOnceShown(), QStringList{refusal.said});
        EXPECT_TRUE(dialog->isVisible());
    }
    EXPECT_FALSE(App()->IsLoggedIn());

    // Turns null when the dialog is deleted, which is how the test sees that the login closed it.
    // The plain pointer must not be used after that.
    const QPointer<LoginDialog> alive = dialog;
    // The agreement needs no tick here, because the last refusal row left it ticked.
    Type(dialog, "lineEdit_phone", kPhone);
    Type(dialog, "lineEdit_verify", code);
    Click(dialog, "login_btn");
    EXPECT_TRUE(WaitUntil([&] { return !alive; }));
    EXPECT_TRUE(App()->IsLoggedIn());
}

TEST_F(AccountDialogs, ACodeThatCouldNotBeSentIsSaidThoughTheOtherTabIsOnShowByThen)
{
    // The refusal comes half a second late, which leaves time for the click on "label_account" to
    // bring the other tab to the front before the message is due.
    service.Script("/sms/registerSendSms", {.code = 1, .msg = "发送太频繁", .delayMs = 500});
    auto* dialog = new LoginDialog(&window);
    dialog->show();
    Type(dialog, "lineEdit_phone", kPhone);
    Click(dialog, "sendButton");
    Click(dialog, "label_account");
    EXPECT_EQ(SaidOnceShown(), QStringList{"错误原因：发送太频繁"});
    delete dialog;
}

// Makes four failing attempts and then a good one. The messages are compared in one go, so their
// order has to match the order of the attempts.
TEST_F(AccountDialogs, APasswordLoginNeedsTheAgreementBothFieldsTheRightPasswordAndAToken)
{
    service.SignIn("小明", "secret");
    auto* dialog = new LoginDialog(&window);
    dialog->show();
    Click(dialog, "label_account");
    const QPointer<LoginDialog> alive = dialog;
    const auto attempt = [&](const QString& name, const QString& password, bool agreed) {
        Type(dialog, "lineEdit_username", name);
        Type(dialog, "lineEdit_passwd", password);
        Tick(dialog, agreed);
        // The spy is set up before the click, so a fast answer cannot slip past it.
        QSignalSpy answered(App(), &U7VideoApp::phonePasswordLogin);
        Click(dialog, "login_btn_2");
        // A request goes out just when the agreement is ticked and both fields are filled. Waiting
        // for an answer in the other cases would run into the spy's timeout and fail.
        if (agreed && !name.isEmpty() && !password.isEmpty())
            EXPECT_TRUE(answered.wait());
    };
    attempt("小明", "secret", false);
    attempt("", "secret", true);
    attempt("小明", "wrong", true);
    // The service agrees but gives no token: no login.
    service.Answer("/user/login", {{"code", 0}, {"msg", "ok"}, {"data", QJsonObject{}}});
    attempt("小明", "secret", true);
    // One message for each of the four attempts: no agreement, no name, a wrong password and a
    // reply without a token.
    EXPECT_THAT(Said(), testing::ElementsAre("请接受用户协议", "请输入手机号和密码", "用户名或密码错误",
                                             "登录失败：服务没有返回登录凭据，请重试"));
    EXPECT_FALSE(App()->IsLoggedIn());
    EXPECT_TRUE(dialog->isVisible());

    // The same name and password now succeed, since the empty reply was used up by the attempt
    // before and the service answers from its own account again.
    attempt("小明", "secret", true);
    EXPECT_TRUE(App()->IsLoggedIn());
    EXPECT_TRUE(WaitUntil([&] { return !alive; }));
}

TEST_F(AccountDialogs, ThePasswordFieldsEyeShowsAndHidesTheText)
{
    auto* dialog = new RegisterPhoneDialog(&window);
    dialog->show();
    auto* password = Part<QLineEdit>(dialog, "lineEdit_passwd");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    // The button is a child of the line edit itself, so it is looked up there. The assertion
    // guards the clicks that follow against a null pointer.
    auto* eye = password->findChild<QPushButton*>("eye");
    ASSERT_NE(eye, nullptr);
    eye->click();
    EXPECT_EQ(password->echoMode(), QLineEdit::Normal);
    eye->click();
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    delete dialog;
}

// Goes through the refusals, registers, and then logs in with the new account to prove that the
// service really holds it.
TEST_F(AccountDialogs, ARegistrationRefusesBadInputThenHandsTheNewAccountToTheLogin)
{
    auto* dialog = new RegisterPhoneDialog(&window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    Type(dialog, "lineEdit_phone", kPhone);
    const QString code = SendSmsCode(dialog);
    Said();
    // The third row is one character short of the six a password needs. The good attempt later
    // uses "123456", exactly six, so the two together pin the limit.
    const struct {
        QString code, password;
        bool agreed;
        QString said;
    } refusals[] = {
        {"", "secret", true, "手机号和验证码不能为空"},
        {code, "secret", false, "请同意用户协议、隐私协议"},
        {code, "12345", true, "密码长度不能小于6位"},
        {"000000", "secret", true, "注册失败：验证码错误"},
    };
    for (const auto& refusal : refusals) {
        Type(dialog, "lineEdit_verify", refusal.code);
        Type(dialog, "lineEdit_passwd", refusal.password);
        Tick(dialog, refusal.agreed);
        Click(dialog, "verify_btn");
        EXPECT_EQ(SaidOnceShown(), QStringList{refusal.said});
    }

    bool handedOver = false;
    // Set up before the click, because the login may come up while the click is still being
    // handled. Closing it lets the registration finish.
    When<LoginDialog>([&](LoginDialog* login) {
        handedOver = true;
        login->close();
    });
    // The agreement is still ticked from the last refusal row.
    Type(dialog, "lineEdit_verify", code);
    Type(dialog, "lineEdit_passwd", "123456");
    Click(dialog, "verify_btn");
    EXPECT_TRUE(WaitUntil([&] { return handedOver; }));
    EXPECT_EQ(Said(), QStringList{"注册成功，请登录"});
    // Registering does not log the user in by itself; the login below is what does.
    EXPECT_FALSE(App()->IsLoggedIn());
    QSignalSpy answered(App(), &U7VideoApp::phonePasswordLogin);
    App()->PhonePasswordLogin(kPhone, "123456");
    ASSERT_TRUE(answered.wait());
    EXPECT_TRUE(App()->IsLoggedIn());
}

TEST_F(AccountDialogs, NoAnswerIsShownAsAFailureInEveryPhoneDialog)
{
    // The fault holds for every path and every request, since three dialogs are tried one after
    // another.
    service.Script(CloudService::kAnyPath, {.status = 500, .times = Fault::kAlways});
    auto* login = new LoginDialog(&window);
    auto* registration = new RegisterPhoneDialog(&window);
    auto* verify = new PasswordVerifyDialog(&window);
    for (QWidget* dialog : std::initializer_list<QWidget*>{login, registration, verify}) {
        dialog->show();
        Type(dialog, "lineEdit_phone", kPhone);
        Type(dialog, "lineEdit_verify", "123456");
        // The three dialogs do not share the same fields, so the optional ones are looked up with
        // findChild. Part() would record a missing one as a failure.
        if (dialog->findChild<QLineEdit*>("lineEdit_passwd"))
            Type(dialog, "lineEdit_passwd", "secret");
        if (dialog->findChild<QCheckBox*>("checkBox"))
            Tick(dialog, true);
        Click(dialog, dialog == login ? "login_btn" : "verify_btn");
        const QStringList said = SaidOnceShown();
        // An assertion rather than an expectation, because the next line reads the first element.
        ASSERT_EQ(said.size(), 1) << dialog->metaObject()->className();
        // Each dialog puts words of its own before the reason, so the test looks for the shared
        // part of the message.
        EXPECT_THAT(said[0].toStdString(), testing::HasSubstr("请求失败"));
        EXPECT_TRUE(dialog->isVisible());
    }
    EXPECT_FALSE(App()->IsLoggedIn());
    for (QWidget* dialog : std::initializer_list<QWidget*>{login, registration, verify})
        delete dialog;
}

// Follows the chain from the phone check to the reset, the notice of success and the login. Each
// next dialog is announced to When() before the action that opens it, which is why the steps are
// nested.
TEST_F(AccountDialogs, APasswordIsResetThroughThePhoneAndTheChainEndsInTheLogin)
{
    service.SignIn(kPhone, "old secret");
    auto* verify = new PasswordVerifyDialog(&window);
    verify->codeUrl = service.SampleUrl("picture.png");
    verify->setAttribute(Qt::WA_DeleteOnClose);
    verify->show();
    Type(verify, "lineEdit_phone", kPhone);
    const QString code = SendSmsCode(verify);
    Said();
    Click(verify, "verify_btn");
    // An empty code is refused by the dialog itself, so the message is there as soon as the click
    // returns. The wrong code below has to go to the service, and its message is waited for.
    EXPECT_EQ(Said(), QStringList{"手机号和验证码不能为空"});
    Type(verify, "lineEdit_verify", "000000");
    Click(verify, "verify_btn");
    EXPECT_EQ(SaidOnceShown(), QStringList{"手机验证失败：验证码错误"});

    QStringList resetSaid;
    QElapsedTimer successShown;
    std::optional<qint64> untilLogin;
    When<PasswordResetDialog>([&](PasswordResetDialog* reset) {
        // Three local refusals: the second field empty, two different passwords, and "short",
        // whose five letters are one below the minimum of six.
        const std::pair<QString, QString> refusals[] = {{"secret", ""}, {"secret1", "secret2"}, {"short", "short"}};
        for (const auto& [first, second] : refusals) {
            Type(reset, "lineEdit_pwd", first);
            Type(reset, "lineEdit_pwd_2", second);
            Click(reset, "reset_btn");
        }
        // Taken before the good attempt so that the messages of the refusals are not mixed with
        // anything said later in the chain.
        resetSaid = Said();
        When<PasswordResetSuccDialog>([&](PasswordResetSuccDialog* success) {
            // The clock starts when the notice is first noticed, which may be one 50 ms look after
            // it appeared.
            successShown.start();
            EXPECT_EQ(Part<QLabel>(success, "label_time")->text(), "3");
            When<LoginDialog>([&](LoginDialog* login) {
                untilLogin = successShown.elapsed();
                login->close();
            });
        });
        Type(reset, "lineEdit_pwd", "new secret");
        Type(reset, "lineEdit_pwd_2", "new secret");
        Click(reset, "reset_btn");
    });
    Type(verify, "lineEdit_verify", code);
    Click(verify, "verify_btn");
    // The chain may go on after the click has returned, and its steps write to locals of this
    // test, so the test must not leave before the last step has run.
    ASSERT_TRUE(WaitUntil([&] { return untilLogin.has_value(); }));

    EXPECT_THAT(resetSaid, testing::ElementsAre("密码不能为空", "两次输入的密码不匹配", "密码长度不能小于6位"));
    ASSERT_TRUE(untilLogin);
    // The notice counts down from 3, hence about 3000 ms. The margin takes in the 50 ms looks at
    // both ends and the time to build the login.
    EXPECT_NEAR(*untilLogin, 3000, 700);
    // Logging in with the new password shows that the reset reached the service and was not merely
    // announced.
    QSignalSpy answered(App(), &U7VideoApp::phonePasswordLogin);
    App()->PhonePasswordLogin(kPhone, "new secret");
    ASSERT_TRUE(answered.wait());
    EXPECT_TRUE(App()->IsLoggedIn());
}

TEST_F(EnglishAccountDialogs, AnAccountIsMadeByEmailAndSignedInto)
{
    auto* dialog = new LoginEmailDialog(&window);
    dialog->show();
    Click(dialog, "label_signup");
    // Each row gets past the checks before its own. The second has blanks around the address and
    // is refused for the agreement, so the address is trimmed before it is judged. "Secr123" has
    // seven characters where eight are needed; "12345678" is long enough but all digits; "_annie"
    // has a fitting length but a wrong first character.
    const struct {
        QString email, password, name;
        bool agreed;
        QString said;
    } refusals[] = {
        {"ann@example.c", "Secret123", "annie", true, "Please enter a valid email address"},
        {" ann@example.com ", "Secret123", "annie", false, "Please accept the user agreement"},
        {"ann@example.com", "Secr123", "annie", true, "Password must be between 8 and 26 characters"},
        {"ann@example.com", "12345678", "annie", true, "Password cannot be all numbers"},
        {"ann@example.com", "aaaaaaa1", "annie", true, "Password cannot contain consecutive characters"},
        {"ann@example.com", "Secret123", "  ", true, "Please enter user name"},
        {"ann@example.com", "Secret123", "_annie", true,
         "Username must be 5-15 letters, numbers or underscores, and cannot start with a number or underscore"},
    };
    Said();
    for (const auto& refusal : refusals) {
        Type(dialog, "lineEdit_email", refusal.email);
        Type(dialog, "lineEdit_signup_pwd", refusal.password);
        Type(dialog, "lineEdit_signup_username", refusal.name);
        Tick(dialog, refusal.agreed);
        Click(dialog, "create_btn");
        // Said() without waiting: these checks are the dialog's own, so the message must be there
        // when the click returns.
        EXPECT_EQ(Said(), QStringList{refusal.said}) << qPrintable(refusal.said);
    }
    // Confirms that none of the refused forms reached the service.
    EXPECT_TRUE(service.Requests("/sms/sendEmailCode").isEmpty());

    bool signedUp = false;
    // Set up before "create_btn" is clicked. The step pastes the code, and sets up the sign-in
    // that follows before it presses on.
    When<EmailCodeVerifyDialog>([&](EmailCodeVerifyDialog* verify) {
        auto* next = Part<QPushButton>(verify, "continue");
        EXPECT_FALSE(next->isEnabled());
        // Digits of another script count, and are sent as the ASCII ones the service compares.
        const QString code = service.VerificationCode("ann@example.com");
        QString written = "code: ";
        // U+FF10 is the fullwidth zero and the other digits follow it in order, so a 7 becomes
        // U+FF17. The words before the digits check that the paste picks the digits out of other
        // text.
        for (const QChar digit : code)
            written += QChar(0xFF10 + digit.digitValue());
        QApplication::clipboard()->setText(written);
        // The paste goes to the first box alone, yet must fill the whole code, which the enabled
        // button then shows.
        QTest::keySequence(Part(verify, "code0"), QKeySequence::Paste);
        EXPECT_TRUE(next->isEnabled());
        When<LoginEmailDialog>([&](LoginEmailDialog* login) {
            // The sign-in is the whole form, its banner column with a picture in it.
            EXPECT_EQ(login->size(), QSize(690, 430));
            auto* banner = login->findChild<QLabel*>("promote_image");
            ASSERT_TRUE(banner);
            EXPECT_TRUE(WaitUntil([&] { return !banner->pixmap().isNull(); }));
            for (const char* name : {"stackedWidget", "label_signin", "label_signup", "pushButton_close", "checkBox"}) {
                const QWidget* part = Part(login, name);
                // A part may sit inside a page of the form, so its corner is mapped to the dialog
                // before it is compared with the dialog's bounds.
                EXPECT_TRUE(login->rect().contains(QRect(part->mapTo(login, QPoint()), part->size()))) << name;
            }
            // The form starts exactly where the banner ends, without a gap or an overlap.
            EXPECT_EQ(Part(login, "stackedWidget")->x(), banner->width());
            Type(login, "lineEdit_username", "annie");
            Type(login, "lineEdit_passwd", "Secret123");
            Tick(login, true);
            Click(login, "login_btn_2");
            // Set once the login has gone through, so that the wait in the test body ends when the
            // whole chain is done.
            signedUp = WaitUntil([] { return App()->IsLoggedIn(); });
        });
        next->click();
    });
    // The blanks are typed on purpose: the code is later found under the bare address, so the
    // dialog must have trimmed it before sending.
    Type(dialog, "lineEdit_email", " ann@example.com ");
    Type(dialog, "lineEdit_signup_pwd", "Secret123");
    Type(dialog, "lineEdit_signup_username", "annie");
    Click(dialog, "create_btn");
    // Read right after the click, while the request for the code is still out.
    EXPECT_EQ(Part<QPushButton>(dialog, "create_btn")->text(), "Sending...");
    ASSERT_TRUE(WaitUntil([&] { return signedUp; }));
    // The fullwidth digits that were pasted must arrive as the ASCII digits of the service's own
    // code.
    EXPECT_EQ(service.Requests("/user/registerWithEmail").last().Json()["emailCode"],
              service.VerificationCode("ann@example.com"));
    // Other boxes may have been shown along the way, so the text is searched for among them.
    EXPECT_THAT(Said(), testing::Contains("Registration successful, please sign in"));
}

TEST_F(EnglishAccountDialogs, AnExpiredLoginRefusalEndsTheWaitForTheCode)
{
    service.Script("/sms/sendEmailCode", {.code = 40301});
    auto* dialog = new LoginEmailDialog(&window);
    dialog->show();
    Click(dialog, "label_signup");
    Type(dialog, "lineEdit_email", "ann@example.com");
    Type(dialog, "lineEdit_signup_pwd", "Secret123");
    Type(dialog, "lineEdit_signup_username", "annie");
    Tick(dialog, true);
    Said();
    Click(dialog, "create_btn");
    auto* create = Part<QPushButton>(dialog, "create_btn");
    // The button coming back to life is the sign that the dialog has stopped waiting.
    ASSERT_TRUE(WaitUntil([&] { return create->isEnabled(); }));
    // The caption reads "Sending..." while the request is out, so a refusal has to restore it as
    // well as say what failed.
    EXPECT_EQ(create->text(), "Create account");
    EXPECT_EQ(Said(), QStringList{"Failed to send email code"});
    delete dialog;
}

TEST_F(EnglishAccountDialogs, AReplyThatIsNoEnvelopeIsCalledTheServicesErrorInEnglish)
{
    // The reply is a web page where the client expects JSON. It is given to every request, as both
    // the sign-in and the sign-up are tried.
    service.Script(CloudService::kAnyPath,
                   {.body = "<html>Please sign in to the Wi-Fi</html>", .times = Fault::kAlways});
    auto* dialog = new LoginEmailDialog(&window);
    dialog->show();
    const QStringList serviceError{"The service answered with an error. Try again later."};

    Type(dialog, "lineEdit_username", "annie");
    Type(dialog, "lineEdit_passwd", "Secret123");
    Tick(dialog, true);
    Said();
    Click(dialog, "login_btn_2");
    ASSERT_TRUE(WaitUntil([&] { return !app.prompts.texts.isEmpty(); }));
    EXPECT_EQ(Said(), serviceError);

    // The tick given for the sign-in still counts here, as both pages use the same check box.
    Click(dialog, "label_signup");
    Type(dialog, "lineEdit_email", "ann@example.com");
    Type(dialog, "lineEdit_signup_pwd", "Secret123");
    Type(dialog, "lineEdit_signup_username", "annie");
    Click(dialog, "create_btn");
    ASSERT_TRUE(WaitUntil([&] { return !app.prompts.texts.isEmpty(); }));
    EXPECT_EQ(Said(), serviceError);
    EXPECT_FALSE(App()->IsLoggedIn());
    delete dialog;
}

TEST_F(AccountDialogs, TheTokenOfALoginIsNeverLogged)
{
    // The capture has to exist before the login so that lines written during the request are in
    // it.
    const LogCapture log;
    service.SignIn("tester", "secret");
    QSignalSpy answered(App(), &U7VideoApp::phonePasswordLogin);
    App()->PhonePasswordLogin("tester", "secret");
    ASSERT_TRUE(answered.wait());
    // Saving is a further place where the token is handled, so it is run under the capture too.
    App()->SaveToken();
    const QString token = App()->GetUserToken();
    // An empty token must stop the test here, because every line contains the empty string and the
    // search below would prove nothing.
    ASSERT_NE(token, "");
    RunEventsFor(std::chrono::milliseconds(300));
    // Looks for the last 16 characters, which also finds a line that holds just the tail of the
    // token.
    for (const QString& line : log.Lines())
        EXPECT_FALSE(line.contains(token.right(16))) << qPrintable(line);
}

TEST_F(AccountDialogs, AQrCodeWhosePictureDoesNotComeIsSaidAndPollingGoesOn)
{
    // The reply has all that polling needs, and just the picture's address leads nowhere. So the
    // label tells of the failure while the scene and ticket can still be polled.
    const QJsonObject code{{"qrCodeUrl", CloudService::ClosedUrl() + "/code.png"}, {"sceneId", 1}, {"ticket", "t"}};
    service.Answer("/wxqrlogin/generateQRCode", {{"code", 0}, {"msg", "ok"}, {"data", code}});
    auto* dialog = new UserLoginDialog(&window);
    dialog->setCodeUrl({});
    dialog->show();
    auto* shown = Part<QLabel>(dialog, "scan_code");
    ASSERT_TRUE(WaitUntil([&] { return shown->text() == "二维码加载失败，请检查网络后重试"; }));
    EXPECT_TRUE(WaitUntil([&] { return service.Requests("/wxqrlogin/getUser").size() >= 2; }));
    delete dialog;
}

TEST_F(AccountDialogs, AnAnswerThatNamesNoCodeIsSaidAndNothingIsPolled)
{
    // Unlike the test before, the reply lacks the scene and the ticket, so there is nothing to
    // poll with even though an address for the picture is given.
    const QJsonObject code{{"qrCodeUrl", CloudService::ClosedUrl() + "/code.png"}};
    service.Answer("/wxqrlogin/generateQRCode", {{"code", 0}, {"msg", "ok"}, {"data", code}});
    auto* dialog = new UserLoginDialog(&window);
    dialog->setCodeUrl({});
    dialog->show();
    auto* shown = Part<QLabel>(dialog, "scan_code");
    ASSERT_TRUE(WaitUntil([&] { return shown->text() == "二维码加载失败，请检查网络后重试"; }));
    // One interval and half a second more, in which a first poll would have gone out had polling
    // been started.
    RunEventsFor(std::chrono::milliseconds(UserLoginDialog::kPollMs + 500));
    EXPECT_TRUE(service.Requests("/wxqrlogin/getUser").isEmpty());
    delete dialog;
}

/// Two logins that ask for their codes at the same time each poll the code that the service gave it.
TEST_F(AccountDialogs, TwoLoginsAskingTogetherEachPollTheirOwnCode)
{
    std::vector<std::unique_ptr<UserLoginDialog>> dialogs;
    for (int made = 0; made < 2; ++made) {
        dialogs.emplace_back(new UserLoginDialog(&window));
        // The unique_ptr owns the dialog, so closing must not delete it a second time.
        dialogs.back()->setAttribute(Qt::WA_DeleteOnClose, false);
        // Neither dialog is shown: asking for the code and polling it do not depend on that.
        dialogs.back()->setCodeUrl({});
    }
    ASSERT_TRUE(WaitUntil([&] { return service.Requests("/wxqrlogin/getUser").size() >= 2; }));
    // The first two polls could both come from one dialog, so the other one is given a little
    // longer.
    RunEventsFor(std::chrono::milliseconds(300));
    EXPECT_EQ(service.Requests("/wxqrlogin/generateQRCode").size(), 2);
    // Collects the scenes that were polled. Two different ones are needed: if the dialogs shared
    // the answer, both would poll the same scene and the set would hold one.
    QSet<int> polled;
    for (const LoggedRequest& poll : service.Requests("/wxqrlogin/getUser"))
        polled.insert(poll.Json()["sceneId"].toInt());
    EXPECT_EQ(polled.size(), 2);
}

/// While the service never answers the question for the code, the window goes on at its own pace, and once the
/// question has waited out its limit the place of the code says so and nothing is polled.
TEST_F(AccountDialogs, AQrCodeThatNeverComesLeavesTheWindowAnsweringUntilItSaysSo)
{
    service.Script("/wxqrlogin/generateQRCode", {.hang = true});
    window.show();
    // Started before the dialog is made, so a wait that holds up the GUI thread while the dialog
    // is built or asks for its code would show as a long gap.
    const Heartbeat heartbeat;
    const std::unique_ptr<UserLoginDialog> dialog(new UserLoginDialog(&window));
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setCodeUrl({});
    dialog->show();
    auto* code = Part<QLabel>(dialog.get(), "scan_code");
    // Waits for the loading text to be replaced. The 20 seconds have to outlast the limit of the
    // question itself, or the test would give up before the dialog does.
    ASSERT_TRUE(WaitUntil([&] { return code->text() != "正在获取二维码…"; }, std::chrono::seconds(20)));
    EXPECT_EQ(code->text(), cloud::TimeoutText());
    EXPECT_EQ(heartbeat.NestedBeats(), 0);
    EXPECT_LT(heartbeat.LongestGap(), std::chrono::milliseconds(500));
    EXPECT_TRUE(service.Requests("/wxqrlogin/getUser").isEmpty());
}

/// The QR code is asked for once the banner's download has ended: after a late banner has come, and after its limit
/// when it never comes, with our own banner in its place. The window goes on at its own pace meanwhile.
TEST_F(AccountDialogs, TheQrCodeIsAskedForOnceTheBannersDownloadHasEnded)
{
    constexpr char kCodePath[] = "/wxqrlogin/generateQRCode";
    // Plain red, so that one pixel at the centre tells the service's banner from our own.
    QImage red(300, 430, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    red.save(&buffer, "PNG");
    struct Case {
        const char* name;
        Fault fault;
        /// Whether the service's banner is on show when the code is asked for.
        bool came;
    };
    // The held banner comes when the test releases it; the hanging one does not come, so the
    // dialog has to reach its own limit.
    const Case cases[] = {{"late", {.hold = true}, true}, {"never", {.hang = true}, false}};
    window.show();
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        const QString path = QString("/banners/%1.png").arg(one.name);
        const QString address = service.Serve(path, bytes);
        service.Script(path, one.fault);
        // The log of requests runs on through both cases, so each counts from where the one before
        // it ended.
        const auto asked = service.Requests(kCodePath).size();
        const Heartbeat heartbeat;
        const std::unique_ptr<UserLoginDialog> dialog(new UserLoginDialog(&window));
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        dialog->setCodeUrl(address);
        dialog->show();
        auto* banner = Part<QLabel>(dialog.get(), "promote_image");
        // The second of quiet that follows proves something once the banner's request is known to
        // be out; before that the code might simply not be due yet.
        ASSERT_TRUE(WaitUntil([&] { return !service.Requests(path).isEmpty(); }));
        RunEventsFor(std::chrono::milliseconds(1000));
        EXPECT_EQ(service.Requests(kCodePath).size(), asked);
        EXPECT_TRUE(banner->pixmap().isNull());

        if (one.came)
            service.Release(path);
        // The limit has to cover the "never" case, where the dialog waits out the banner's
        // download before it asks for the code.
        ASSERT_TRUE(WaitUntil([&] { return service.Requests(kCodePath).size() > asked; }, std::chrono::seconds(15)));
        const QImage shown = banner->pixmap().toImage();
        ASSERT_FALSE(shown.isNull());
        // Compared as equal truth values, so it fails both when a banner that came is not shown
        // and when red appears though nothing came.
        EXPECT_EQ(QColor(shown.pixel(shown.rect().center())) == QColor(Qt::red), one.came);
        EXPECT_TRUE(WaitUntil([&] { return !Part<QLabel>(dialog.get(), "scan_code")->pixmap().isNull(); }));
        EXPECT_EQ(service.Requests(kCodePath).size(), asked + 1);
        EXPECT_EQ(heartbeat.NestedBeats(), 0);
        EXPECT_LT(heartbeat.LongestGap(), std::chrono::milliseconds(500));
    }
}

/// Our own banner follows the dialog's rounded corners where it meets them and is square where it meets the plate.
TEST_F(AccountDialogs, OurOwnBannerIsRoundedOnlyWhereTheDialogIs)
{
    // `roundRight` tells whether the banner reaches the dialog's right edge too. The promotion's
    // fills the whole dialog; beside the others lies the plate, so their right corners stay
    // square.
    struct Case {
        std::function<AccountDialog*()> make;
        bool roundRight;
    };
    const Case cases[] = {
        {[&] {
             auto* login = new UserLoginDialog(&window);
             login->setCodeUrl({});
             return login;
         },
         false},
        {[&] {
             // The promotion's own picture, as it shows nothing of ours.
             QImage picture(600, 380, QImage::Format_RGB32);
             picture.fill(Qt::blue);
             QByteArray bytes;
             QBuffer buffer(&bytes);
             picture.save(&buffer, "PNG");
             auto* promotion = new RegisterNowDialog("立即注册", &window);
             promotion->setCodeUrl(service.Serve("/banners/round.png", bytes), {});
             return promotion;
         },
         true},
        {[&] { return new PasswordVerifyDialog(&window); }, false},
        {[&] { return new PasswordResetDialog(&window); }, false},
        {[&] { return new PasswordResetSuccDialog(&window); }, false},
    };
    // One pixel in each corner is enough: it is fully transparent where the corner is rounded and
    // not where it is square.
    for (const Case& one : cases) {
        AccountDialog* dialog = one.make();
        dialog->show();
        auto* banner = Part<QLabel>(dialog, "promote_image");
        ASSERT_TRUE(WaitUntil([&] { return !banner->pixmap().isNull(); }));
        const QImage shown = banner->pixmap().toImage();
        const int right = shown.width() - 1;
        const int bottom = shown.height() - 1;
        EXPECT_EQ(qAlpha(shown.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(shown.pixel(0, bottom)), 0);
        // Just inside the dialog's own small rounding the picture is whole.
        EXPECT_EQ(qAlpha(shown.pixel(4, 4)), 255);
        EXPECT_EQ(qAlpha(shown.pixel(right, 0)) == 0, one.roundRight);
        EXPECT_EQ(qAlpha(shown.pixel(right, bottom)) == 0, one.roundRight);
        delete dialog;
    }
}

/// The service's banner keeps its proportions in every dialog that shows one: it fits inside the banner's place,
/// centred, and the dialog shows through beside it.
TEST_F(AccountDialogs, AServiceBannerKeepsItsProportions)
{
    QImage picture(300, 400, QImage::Format_RGB32);
    picture.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    picture.save(&buffer, "PNG");
    const QString address = service.Serve("/banners/tall.png", bytes);
    // Takes the dialog by its own type, as it calls setCodeUrl with one address. The promotion's
    // takes two and is written out in the table.
    const auto banner = [&](auto* dialog) {
        dialog->setCodeUrl(address);
        return dialog;
    };
    struct Case {
        const char* name;
        std::function<AccountDialog*()> make;
        /// Beside the fitted picture, and the same place on the other side.
        QPoint beside;
    };
    // The wide promotion leaves room at the sides; the login dialogs' narrow banner above and below.
    const Case cases[] = {
        {"RegisterNowDialog",
         [&] {
             auto* promotion = new RegisterNowDialog("立即注册", &window);
             promotion->setCodeUrl(address, {});
             return promotion;
         },
         {20, 190}},
        {"UserLoginDialog", [&] { return banner(new UserLoginDialog(&window)); }, {150, 6}},
        {"LoginDialog", [&] { return banner(new LoginDialog(&window)); }, {150, 6}},
        {"LoginEmailDialog", [&] { return banner(new LoginEmailDialog(&window)); }, {150, 6}},
        {"RegisterPhoneDialog", [&] { return banner(new RegisterPhoneDialog(&window)); }, {150, 6}},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        AccountDialog* dialog = one.make();
        dialog->show();
        auto* label = Part<QLabel>(dialog, "promote_image");
        // Without a picture this gives an invalid colour, which does not equal green, so the wait
        // goes on. Waiting for the colour also passes over a banner of our own that may be shown
        // first.
        const auto centre = [&] {
            const QImage shown = label->pixmap().toImage();
            return shown.isNull() ? QColor() : QColor(shown.pixel(shown.rect().center()));
        };
        ASSERT_TRUE(WaitUntil([&] { return centre() == QColor(Qt::green); }));
        const QImage shown = label->pixmap().toImage();
        // Reflects the point through the centre. In a shown picture of 600 by 380 the point (20,
        // 190) becomes (579, 189), so an off-centre picture covers one of the two.
        const QPoint mirrored(shown.width() - 1 - one.beside.x(), shown.height() - 1 - one.beside.y());
        for (const QPoint& at : {one.beside, mirrored}) {
            const QRgb pixel = shown.pixel(at);
            // The strip may be transparent or already painted in the dialog's background; any
            // other colour means that the picture was stretched or cropped into it.
            EXPECT_TRUE(qAlpha(pixel) == 0 || QColor(pixel) == QColor(0x12, 0x12, 0x12))
                << at.x() << "," << at.y() << ": " << QColor::fromRgba(pixel).name(QColor::HexArgb).toStdString();
        }
        delete dialog;
    }
}

TEST_F(AccountDialogs, APromotionWhoseBannerCannotBeHadShowsItsOwnBackgroundAndItsButton)
{
    // Two ways to have no banner: an address that nothing was served under, and one that gives
    // text. Serve() returns a full address while the first entry is a bare path, which the line
    // after next evens out.
    for (const QString& path : {QString("/banners/missing.png"), service.Serve("/banners/text.png", "not a picture")}) {
        SCOPED_TRACE(path.toStdString());
        const QString address = path.startsWith("http") ? path : service.Url(path);
        const auto asked = service.Requests(QUrl(address).path()).size();
        auto* promotion = new RegisterNowDialog("立即注册", &window);
        promotion->setCodeUrl(address, {});
        promotion->show();
        // The label is empty before the download as well, so the test first sees the request
        // arrive and then leaves time for the reply to be handled.
        ASSERT_TRUE(WaitUntil([&] { return service.Requests(QUrl(address).path()).size() > asked; }));
        RunEventsFor(std::chrono::milliseconds(300));
        EXPECT_TRUE(Part<QLabel>(promotion, "promote_image")->pixmap().isNull());
        const QImage shown = promotion->grab().toImage();
        // The point lies well inside the place of the banner, so it shows the background that the
        // missing picture would have covered.
        EXPECT_EQ(QColor(shown.pixel(300, 150)), QColor(0x12, 0x12, 0x12));
        EXPECT_TRUE(Part<QPushButton>(promotion, "pushButton_register")->isVisible());
        delete promotion;
    }
}

namespace {

// One way for the service to fail. Either the client is pointed at another address, or it reaches
// the service and gets `fault`.
struct Unreachable {
    const char* name;
    /// The service's base address, or none for the service itself.
    std::function<std::optional<QString>()> base;
    /// What the QR code's place says, and a password login that is tried.
    QString said;
    /// What the service answers every request with, when it is the service itself.
    Fault fault = {.status = 500, .times = Fault::kAlways};
};

class UnreachableService : public AccountDialogs, public testing::WithParamInterface<Unreachable> {
protected:
    // Runs after the base has built the service and the session, and before the test makes its
    // first dialog.
    UnreachableService()
    {
        // An optional that holds an address replaces the service's own, even when that address is
        // empty. The fault is scripted just for the cases that return none.
        if (const auto base = GetParam().base())
            qputenv(deployment::Name(deployment::Setting::ApiBase), base->toUtf8());
        else
            service.Script(CloudService::kAnyPath, GetParam().fault);
    }
};

} // namespace

TEST_P(UnreachableService, TheQrLoginSaysSoInPlaceOfTheCodeAndThePasswordLoginSaysSoWhenUsed)
{
    window.show();
    auto* dialog = new UserLoginDialog(&window);
    dialog->setCodeUrl({});
    dialog->show();
    auto* code = Part<QLabel>(dialog, "scan_code");
    ASSERT_TRUE(WaitUntil([&] { return code->text() != "正在获取二维码…"; }));
    EXPECT_EQ(code->text(), GetParam().said);
    // Our own banner is shown whatever happened to the code, so the dialog is not left blank.
    EXPECT_FALSE(Part<QLabel>(dialog, "promote_image")->pixmap().isNull());
    RunEventsFor(std::chrono::milliseconds(300));
    EXPECT_EQ(service.Requests("/wxqrlogin/getUser").size(), 0);

    // Set up before the click on "pushButton", which opens this login. Closing it at the end of
    // the step lets the click return.
    When<LoginDialog>([&](LoginDialog* login) {
        Click(login, "label_account");
        Type(login, "lineEdit_username", "tester");
        Type(login, "lineEdit_passwd", "secret");
        Tick(login, true);
        // Leaves out anything said before the attempt, so the comparison sees the login's message
        // alone.
        Said();
        Click(login, "login_btn_2");
        EXPECT_TRUE(WaitUntil([&] { return !app.prompts.texts.isEmpty(); }));
        EXPECT_EQ(Said(), QStringList{GetParam().said});
        EXPECT_TRUE(login->isVisible());
        login->close();
    });
    Click(dialog, "pushButton");
    EXPECT_FALSE(App()->IsLoggedIn());
}

// The prefix is left empty, and the last argument names the tests after their cases, so those
// names must be unique and free of blanks. "ServerError" keeps the default fault of status 500,
// while "UnreadableReply" sends a web page; both must end in the same sentence.
INSTANTIATE_TEST_SUITE_P(
    , UnreachableService,
    testing::Values(Unreachable{"NoAddress", [] { return std::optional<QString>(""); }, "未配置服务地址"},
                    Unreachable{"ClosedPort", [] { return std::optional(CloudService::ClosedUrl()); },
                                "无法连接服务，请检查网络后重试"},
                    Unreachable{"ServerError", [] { return std::optional<QString>(); }, "服务出错，请稍后重试"},
                    Unreachable{"UnreadableReply",
                                [] { return std::optional<QString>(); },
                                "服务出错，请稍后重试",
                                {.body = "<html>Please sign in to the Wi-Fi</html>", .times = Fault::kAlways}}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

struct CloseCase {
    const char* name;
    std::function<AccountDialog*(QWidget* parent)> make;
    /// Whether the e-commerce edition asks to quit in place of closing.
    bool asks;
};

// `asks` is false for the reset, its notice of success and the email code, which close without a
// question in every edition.
const CloseCase kCloseCases[] = {
    {"QrLogin", [](QWidget* parent) { return new UserLoginDialog(parent); }, true},
    {"AccountLogin", [](QWidget* parent) { return new LoginDialog(parent); }, true},
    {"EmailLogin", [](QWidget* parent) { return new LoginEmailDialog(parent); }, true},
    {"PhoneRegistration", [](QWidget* parent) { return new RegisterPhoneDialog(parent); }, true},
    {"PasswordVerify", [](QWidget* parent) { return new PasswordVerifyDialog(parent); }, true},
    {"Promotion", [](QWidget* parent) { return new RegisterNowDialog("立即注册", parent); }, true},
    {"PasswordReset", [](QWidget* parent) { return new PasswordResetDialog(parent); }, false},
    {"PasswordResetDone", [](QWidget* parent) { return new PasswordResetSuccDialog(parent); }, false},
    {"EmailCode", [](QWidget* parent) { return new EmailCodeVerifyDialog(parent); }, false},
};

} // namespace

class AccountDialogClose : public AccountDialogs, public testing::WithParamInterface<CloseCase> {};

TEST_P(AccountDialogClose, OnlyTheECommerceEditionAsksToQuitAndADeclinedQuitKeepsTheDialog)
{
    window.show();
    constexpr char kQuestion[] = "取消注册/登录将退出程序，确认退出吗";
    // "ECX" starts like "EC" but must not ask, so the edition has to be compared as a whole and
    // not by its beginning.
    for (const std::string edition : {"", "ECX", "EC"}) {
        sVeldraBranchCode = edition;
        // Guarded, because the dialog deletes itself in the rounds where the close goes through.
        QPointer<AccountDialog> dialog = GetParam().make(&window);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        auto* qr = qobject_cast<UserLoginDialog*>(dialog.data());
        if (qr) {
            qr->setCodeUrl(service.SampleUrl("picture.png"));
            ASSERT_TRUE(WaitUntil([&] { return !service.Requests("/wxqrlogin/getUser").isEmpty(); }));
        }
        const bool asks = GetParam().asks && edition == "EC";
        // The answer for the question, if one comes: button 1 declines to quit. It is assigned
        // anew in each round, so an answer that was not needed does not pile up.
        app.prompts.buttons = {1};
        // Counted before the close, so that a poll seen afterwards proves that the declined quit
        // left the polling alone.
        const auto polls = service.Requests("/wxqrlogin/getUser").size();
        Click(dialog, "pushButton_close");
        EXPECT_EQ(Said(), asks ? QStringList{kQuestion} : QStringList()) << edition;
        if (!asks) {
            EXPECT_TRUE(WaitUntil([&] { return dialog.isNull(); })) << edition;
            continue;
        }
        EXPECT_TRUE(dialog->isVisible());
        // The QR code is still watched for a scan.
        if (qr)
            EXPECT_TRUE(WaitUntil([&] { return service.Requests("/wxqrlogin/getUser").size() > polls; }));
        // The declined quit kept the dialog open, so nothing else removes it before the next
        // edition's round.
        delete dialog.data();
    }
}

INSTANTIATE_TEST_SUITE_P(AccountDialogs, AccountDialogClose, testing::ValuesIn(kCloseCases),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

/// The promotion's button leads to the QR login, which shows the promotion's side banner rather than its full one.
void ThePromotionLeadsToTheQrLoginWithItsSideBanner(CloudService& service, QWidget& window)
{
    const auto banner = [](const QColor& colour, const QSize& size) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        picture.save(&buffer, "PNG");
        return bytes;
    };
    // Blue for the full banner and red for the side one, so the colour at the centre tells which
    // of the two a dialog shows.
    const QString full = service.Serve("/banners/full.png", banner(Qt::blue, {600, 380}));
    const QString side = service.Serve("/banners/side.png", banner(Qt::red, {300, 430}));
    window.show();
    auto* promotion = new RegisterNowDialog("立即注册", &window);
    promotion->setAttribute(Qt::WA_DeleteOnClose);
    promotion->setCodeUrl(full, side);
    promotion->show();
    QLabel* own = Part<QLabel>(promotion, "promote_image");
    ASSERT_TRUE(WaitUntil([&] { return !own->pixmap().isNull(); }));
    const QImage shown = own->pixmap().toImage();
    EXPECT_EQ(QColor(shown.pixel(shown.rect().center())), QColor(Qt::blue));

    QColor sideShown;
    // Has to stand before the click on the promotion's button, which stays in the login until this
    // step closes it.
    When<UserLoginDialog>([&](UserLoginDialog* login) {
        QLabel* label = Part<QLabel>(login, "promote_image");
        ASSERT_TRUE(WaitUntil([&] { return !label->pixmap().isNull(); }));
        const QImage picture = label->pixmap().toImage();
        sideShown = picture.pixel(picture.rect().center());
        Click(login, "pushButton_close");
    });
    QPointer<RegisterNowDialog> alive = promotion;
    Click(promotion, "pushButton_register");
    // If the step did not get as far as reading the picture, the colour is still invalid and this
    // fails.
    EXPECT_EQ(sideShown, QColor(Qt::red));
    EXPECT_TRUE(WaitUntil([&] { return alive.isNull(); }));
}

} // namespace

TEST_F(AccountDialogs, ThePromotionLeadsToTheQrLoginWithItsSideBanner)
{
    ThePromotionLeadsToTheQrLoginWithItsSideBanner(service, window);
}

TEST_F(EnglishAccountDialogs, ThePromotionLeadsToTheQrLoginEvenInEnglish)
{
    ThePromotionLeadsToTheQrLoginWithItsSideBanner(service, window);
}

/// Whether the service's banner is late or no picture at all, the English login is drawn at once and takes its input,
/// and the caller's wait in it ends when it is closed.
TEST_F(EnglishAccountDialogs, TheLoginIsDrawnAndAnswersWhileItsBannerIsLateOrUnreadable)
{
    const QString path = "/banners/late.png";
    const QJsonObject activity{{"hasActivity", false},
                               {"activityInfo", QJsonObject{{"leftBannerUrl", service.Url(path)}}}};
    window.show();
    // The first banner is held back until the release below. The second starts like a PNG and then
    // holds no picture, so it arrives but cannot be read.
    for (const Fault& fault : {Fault{.hold = true}, Fault{.body = QByteArray("\x89PNG\r\n\x1a\nno picture")}}) {
        // Given anew in each round, since each login asks about the activity for itself.
        service.Answer("/system/getRegisterActivity", {{"code", 0}, {"msg", "success"}, {"data", activity}});
        service.Script(path, fault);
        bool drawn = false;
        When<LoginEmailDialog>([&](LoginEmailDialog* login) {
            drawn = WaitUntil([&] {
                // The native window does not exist until the dialog is first shown, so its handle
                // is checked before it is asked whether it is exposed.
                return login->windowHandle() && login->windowHandle()->isExposed() &&
                       Part(login, "login_btn_2")->isVisible() && Part(login, "lineEdit_username")->isVisible();
            });
            Click(login, "pushButton_close");
        });
        // The result is true although the login was closed unused, so it does not tell whether
        // anyone logged in.
        EXPECT_TRUE(App()->RunLoginDialog(&window, {}, false));
        EXPECT_TRUE(drawn) << fault.hold;
        service.Release(path);
    }
}

namespace {

/// Every caption of every account dialog shows its whole text inside the dialog and clear of its banner and of its
/// tick box, and the rules beside "other ways" stay on the form's side.
void EveryCaptionFitsBesideTheBanner(QWidget* window)
{
    const std::function<QWidget*()> makers[] = {
        [=] { return new UserLoginDialog(window); },
        [=] { return new LoginDialog(window); },
        [=] { return new LoginEmailDialog(window); },
        [=] { return new RegisterPhoneDialog(window); },
        [=] { return new EmailCodeVerifyDialog(window); },
        [=] { return new PasswordVerifyDialog(window); },
        [=] { return new PasswordResetDialog(window); },
        [=] { return new PasswordResetSuccDialog(window); },
        [=] { return new RegisterNowDialog("Join now", window); },
    };
    for (const auto& make : makers) {
        const std::unique_ptr<QWidget> dialog(make());
        dialog->show();
        // Sizes are final once the window is exposed; measured earlier, a caption could still have
        // the size it had before the layout.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        const char* name = dialog->metaObject()->className();
        auto* banner = dialog->findChild<QLabel*>("promote_image");
        // A dialog without a banner gets a null rectangle, which intersects nothing, so the checks
        // below pass for it.
        const QRect bannerPlace = banner ? banner->geometry() : QRect();
        // Parts may be nested in other widgets, so their places are brought into the dialog's
        // coordinates before they are compared.
        const auto place = [&](const QWidget* part) {
            return QRect(part->mapTo(dialog.get(), QPoint()), part->size());
        };
        for (const QLabel* label : dialog->findChildren<QLabel*>()) {
            // Wrapped labels are left out because their text may be wider than one line allows.
            // The check for visibility leaves out the pages of a stack that are not on show.
            if (label == banner || !label->isVisible() || label->text().isEmpty() || label->wordWrap())
                continue;
            const QString text = label->text();
            EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(text))
                << name << ": " << text.toStdString();
            EXPECT_TRUE(dialog->rect().contains(place(label))) << name << ": " << text.toStdString();
            EXPECT_FALSE(place(label).intersects(bannerPlace)) << name << ": " << text.toStdString();
        }
        // Nor does a tick box cover the first letters of the words beside it.
        for (const QCheckBox* box : dialog->findChildren<QCheckBox*>()) {
            if (!box->isVisible())
                continue;
            for (const QLabel* label : dialog->findChildren<QLabel*>()) {
                if (label->isVisible() && !label->text().isEmpty())
                    EXPECT_FALSE(place(label).intersects(place(box))) << name << ": " << label->text().toStdString();
            }
        }
        for (const char* rule : {"line", "line_2"}) {
            // Looks among direct children alone, so a frame of the same name deeper in the dialog
            // is not taken for the rule beside the form.
            const QFrame* line = dialog->findChild<QFrame*>(rule, Qt::FindDirectChildrenOnly);
            if (!line || !line->isVisible() || !banner)
                continue;
            EXPECT_TRUE(dialog->rect().contains(place(line))) << name << ": " << rule;
            EXPECT_FALSE(place(line).intersects(bannerPlace)) << name << ": " << rule;
        }
    }
}

} // namespace

TEST_F(AccountDialogs, EveryCaptionFitsBesideTheBanner)
{
    EveryCaptionFitsBesideTheBanner(&window);
}

TEST_F(EnglishAccountDialogs, EveryCaptionFitsBesideTheBanner)
{
    EveryCaptionFitsBesideTheBanner(&window);
}

namespace {

/// A phone dialog filled in so that a button of it asks the service, the path it asks and what the dialog says when
/// the service never answers.
struct PhoneCall {
    const char* name;
    std::function<AccountDialog*(QWidget* parent)> make;
    const char* button;
    const char* path;
    QString said;
};

// Must stay above kPhoneCalls, whose texts are put together from it: globals of one source file
// are initialised in the order in which they stand.
const QString kNoAnswer = "请求失败，请检查网络后重试";

// Fills whichever of the known fields the dialog has and ticks its agreement, so one function
// serves all the phone dialogs. The values pass the dialogs' own checks, for example "secret" with
// just the six characters needed, so that a click goes on to the service. Returns the dialog for
// use inside the table.
AccountDialog* FilledIn(AccountDialog* dialog)
{
    const std::pair<const char*, QString> fields[] = {
        {"lineEdit_phone", kPhone}, {"lineEdit_verify", "123456"}, {"lineEdit_passwd", "secret"},
        {"lineEdit_pwd", "secret"}, {"lineEdit_pwd_2", "secret"},
    };
    for (const auto& [name, text] : fields) {
        if (auto* edit = dialog->findChild<QLineEdit*>(name))
            edit->setText(text);
    }
    if (auto* agreed = dialog->findChild<QCheckBox*>("checkBox"))
        agreed->setChecked(true);
    return dialog;
}

// The login, the registration and the phone check stand here twice, once for the main button and
// once for the one that sends the code. The text before the reason tells which action failed.
const PhoneCall kPhoneCalls[] = {
    {"SmsLogin", [](QWidget* parent) { return FilledIn(new LoginDialog(parent)); }, "login_btn",
     "/user/phoneLoginOrRegister", "登录错误：" + kNoAnswer},
    {"SmsLoginsCode", [](QWidget* parent) { return FilledIn(new LoginDialog(parent)); }, "sendButton",
     "/sms/registerSendSms", "错误原因：" + kNoAnswer},
    {"Registration", [](QWidget* parent) { return FilledIn(new RegisterPhoneDialog(parent)); }, "verify_btn",
     "/user/registerWithPhone", "注册失败：" + kNoAnswer},
    {"RegistrationsCode", [](QWidget* parent) { return FilledIn(new RegisterPhoneDialog(parent)); }, "sendButton",
     "/sms/registerSendSms", "错误原因：" + kNoAnswer},
    {"PhoneCheck", [](QWidget* parent) { return FilledIn(new PasswordVerifyDialog(parent)); }, "verify_btn",
     "/sms/checkSmsCode", "手机验证失败：" + kNoAnswer},
    {"PhoneChecksCode", [](QWidget* parent) { return FilledIn(new PasswordVerifyDialog(parent)); }, "sendButton",
     "/sms/registerSendSms", "错误原因：" + kNoAnswer},
    {"Reset",
     [](QWidget* parent) {
         // In the chain the phone check comes before this dialog; made on its own, it has to be
         // given the phone and the code here.
         auto* reset = new PasswordResetDialog(parent);
         reset->phone = kPhone;
         reset->verifyCode = "123456";
         return FilledIn(reset);
     },
     "reset_btn", "/user/resetPasswordWithPhone", "重置密码失败：" + kNoAnswer},
};

} // namespace

/// Every button of the phone dialogs that asks the service waits for it off the GUI thread: with a service that never
/// answers, the window goes on at its own pace until the calls have waited out their limit, and each dialog then says
/// that its call failed.
TEST_F(AccountDialogs, AServiceThatNeverAnswersLeavesThePhoneDialogsAnsweringUntilTheyTellOfTheFailure)
{
    service.Script(CloudService::kAnyPath, {.hang = true, .times = Fault::kAlways});
    window.show();
    const Heartbeat heartbeat;
    std::vector<std::unique_ptr<AccountDialog>> dialogs;
    QStringList expected;
    for (const PhoneCall& call : kPhoneCalls) {
        dialogs.emplace_back(call.make(&window));
        dialogs.back()->setAttribute(Qt::WA_DeleteOnClose, false);
        dialogs.back()->show();
        // The clicks follow one another without a wait, so all seven calls are out at the same
        // time. A click that waited for its answer would hold up the next and show in the
        // heartbeat.
        Click(dialogs.back().get(), call.button);
        expected.append(call.said);
    }
    // After one second the calls are still within their limit, so a message now would mean that a
    // dialog gave up without waiting.
    RunEventsFor(std::chrono::seconds(1));
    EXPECT_EQ(Said(), QStringList());
    // Seven boxes are due, one for each call, and 40 seconds have to cover the calls' limit.
    ASSERT_TRUE(WaitUntil([&] { return app.prompts.texts.size() == expected.size(); }, std::chrono::seconds(40)));
    // The order is left open, as the calls may end in any order. The count still matters: three of
    // the texts are the same, and each must appear.
    EXPECT_THAT(Said(), testing::UnorderedElementsAreArray(expected));
    EXPECT_EQ(heartbeat.NestedBeats(), 0);
    EXPECT_LT(heartbeat.LongestGap(), std::chrono::milliseconds(500));
    for (const auto& dialog : dialogs)
        EXPECT_TRUE(dialog->isVisible()) << dialog->metaObject()->className();
}

class ClosedWhileAsking : public AccountDialogs, public testing::WithParamInterface<PhoneCall> {};

/// A dialog that is closed while its call is out says nothing of the answer that comes later, and one that goes with
/// its close does not wait for the answer either.
TEST_P(ClosedWhileAsking, HearsNothingOfTheLateAnswer)
{
    window.show();
    // The first round hides the dialog and keeps the object; the second deletes it with the close,
    // so the answer comes for a dialog that is gone.
    for (const bool deleted : {false, true}) {
        SCOPED_TRACE(deleted);
        // A refusal, which the dialog would say.
        service.Script(GetParam().path, {.code = 1, .msg = "too late", .hold = true});
        const auto asked = service.Requests(GetParam().path).size();
        QPointer<AccountDialog> dialog = GetParam().make(&window);
        dialog->setAttribute(Qt::WA_DeleteOnClose, deleted);
        dialog->show();
        Click(dialog, GetParam().button);
        // The request must have reached the service before the close, or there would be no answer
        // to come late.
        ASSERT_TRUE(WaitUntil([&] { return service.Requests(GetParam().path).size() > asked; }));
        // Started after the request went out, so that it measures the close and the late answer
        // alone.
        const Heartbeat heartbeat;
        Click(dialog, "pushButton_close");
        if (deleted)
            EXPECT_TRUE(WaitUntil([&] { return dialog.isNull(); }));
        service.Release(GetParam().path);
        // Time for the released answer to arrive and for a dialog that still listened to show its
        // box.
        RunEventsFor(std::chrono::milliseconds(500));
        EXPECT_EQ(Said(), QStringList());
        EXPECT_LT(heartbeat.LongestGap(), std::chrono::milliseconds(500));
        // In the second round the pointer is null by now, and deleting null does nothing.
        delete dialog.data();
    }
}

INSTANTIATE_TEST_SUITE_P(AccountDialogs, ClosedWhileAsking, testing::ValuesIn(kPhoneCalls),
                         [](const auto& info) { return std::string(info.param.name); });

class PressedWhileAsking : public AccountDialogs, public testing::WithParamInterface<PhoneCall> {};

/// A press while the dialog's call is out asks the service nothing more, so that one registration, login or reset goes
/// out and one answer is said, however often the user presses while waiting.
TEST_P(PressedWhileAsking, AsksOnceAndSaysOneAnswer)
{
    window.show();
    // The reply is held back so that the second press falls while the first call is still out.
    service.Script(GetParam().path, {.code = 1, .msg = "refused", .hold = true});
    const auto asked = service.Requests(GetParam().path).size();
    const std::unique_ptr<AccountDialog> dialog(GetParam().make(&window));
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->show();
    Click(dialog.get(), GetParam().button);
    ASSERT_TRUE(WaitUntil([&] { return service.Requests(GetParam().path).size() > asked; }));
    Click(dialog.get(), GetParam().button);
    // Gives a second request the time to go out; the count at the end would then be one too high.
    RunEventsFor(std::chrono::milliseconds(300));
    EXPECT_EQ(Said(), QStringList());
    service.Release(GetParam().path);
    EXPECT_EQ(SaidOnceShown().size(), 1);
    // A second answer might come after the first box, so the test listens a little longer before
    // it counts the requests.
    RunEventsFor(std::chrono::milliseconds(500));
    EXPECT_EQ(Said(), QStringList());
    EXPECT_EQ(service.Requests(GetParam().path).size(), asked + 1);
    EXPECT_TRUE(dialog->isVisible());
}

INSTANTIATE_TEST_SUITE_P(AccountDialogs, PressedWhileAsking, testing::ValuesIn(kPhoneCalls),
                         [](const auto& info) { return std::string(info.param.name); });

/// The login that a feature asks for is on show at once while the service takes its time to name the promotion's
/// banner, which it shows once it has been named; its QR code is asked for after the promotion and its banner, as the
/// order of the requests has it.
TEST_F(AccountDialogs, TheLoginIsOnShowAtOnceAndTakesThePromotionsBannerWhenItIsNamed)
{
    constexpr char kActivity[] = "/system/getRegisterActivity";
    QImage red(300, 430, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    red.save(&buffer, "PNG");
    const QString side = service.Serve("/banners/side.png", bytes);
    // The service names the banner late, though well inside the call's limit.
    constexpr int kLateMs = 4000;
    // The side banner's address is all that is given, since the login has no use for the
    // promotion's full one.
    const QJsonObject activity{{"hasActivity", true}, {"activityInfo", QJsonObject{{"leftBannerUrl", side}}}};
    service.Script(kActivity,
                   {.body = QJsonDocument(QJsonObject{{"code", 0}, {"msg", "success"}, {"data", activity}}).toJson(),
                    .delayMs = kLateMs});
    window.show();

    const auto centre = [](const QLabel* label) {
        const QImage shown = label->pixmap().toImage();
        return shown.isNull() ? QColor() : QColor(shown.pixel(shown.rect().center()));
    };
    QElapsedTimer clock;
    std::optional<qint64> shownAfter;
    QColor ownBanner, namedBanner;
    bool codeShown = false;
    // The order of the waits matters. Our own banner is read first, because the code is asked for
    // after the named banner, so once the code is there our own may have been replaced.
    When<UserLoginDialog>([&](UserLoginDialog* login) {
        shownAfter = clock.elapsed();
        auto* banner = Part<QLabel>(login, "promote_image");
        EXPECT_TRUE(WaitUntil([&] { return !banner->pixmap().isNull(); }));
        ownBanner = centre(banner);
        codeShown = WaitUntil([&] { return !Part<QLabel>(login, "scan_code")->pixmap().isNull(); });
        EXPECT_TRUE(WaitUntil([&] { return centre(banner) == Qt::red; }));
        namedBanner = centre(banner);
        Click(login, "pushButton_close");
    });
    // Started right before the call. The step looks for the dialog from the event loop, which runs
    // inside the call, so the clock is valid by then.
    clock.start();
    EXPECT_TRUE(App()->RunLoginDialog(&window));
    ASSERT_TRUE(shownAfter);
    // Half of the delay is 2000 ms, so a login that had waited for the service to name the banner
    // could not pass.
    EXPECT_LT(*shownAfter, kLateMs / 2);
    EXPECT_TRUE(codeShown);
    EXPECT_NE(ownBanner, QColor(Qt::red));
    EXPECT_EQ(namedBanner, QColor(Qt::red));
    QStringList order;
    // Keeps the three paths whose order counts and leaves out the polls. As the whole list is
    // compared, it also shows that each of the three was asked for once.
    for (const LoggedRequest& request : service.Requests()) {
        if (request.path == kActivity || request.path == u"/banners/side.png" ||
            request.path == u"/wxqrlogin/generateQRCode")
            order << request.path;
    }
    EXPECT_EQ(order, (QStringList{kActivity, "/banners/side.png", "/wxqrlogin/generateQRCode"}));
}
