/*
 * Checks how the application logs in, keeps its login in a file over restarts, and drops it on
 * logout or when the service no longer accepts it. The fixture pairs a cloud service in the test
 * with an application session that can be ended and started anew while the service and the files
 * stay. Most tests start a request, wait for its signal and then look at the login state, the
 * session file and the requests logged by the service. Others replace the account hooks, so that
 * login dialogs open and close without a user.
 */
#include "api/U7VideoHttpCall.h"
#include "shell/Features.h"
#include "shell/SessionFile.h"
#include "shell/U7VideoApp.h"

#include "support/AppSession.h"
#include "support/CloudService.h"
#include "support/PipeSwap.h"
#include "support/Sandbox.h"
#include "support/SignalLog.h"
#include "support/Wait.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTimer>
#include <gmock/gmock.h>

#include <chrono>
#include <sys/stat.h>

using namespace test;

namespace {

// Asked for at each use; no test here keeps the pointer over a Restart.
U7VideoApp* App()
{
    return U7VideoApp::GetU7VideoApp();
}

// Builds a token of three parts joined by dots, in which only the middle one, the encoded payload,
// carries data. `form` chooses between the plain and the URL alphabet.
QString TokenOf(const QByteArray& payload, QByteArray::Base64Options form = QByteArray::Base64Encoding)
{
    return "head." + payload.toBase64(form) + ".signature";
}

QByteArray LastingFor(qint64 seconds)
{
    // The question marks and tildes encode to both of the letters in which the two alphabets differ.
    return R"({"name": "???~~~", "exp": )" + QByteArray::number(QDateTime::currentSecsSinceEpoch() + seconds) + '}';
}

class Session : public testing::Test {
protected:
    // The service is left alone, so accounts and tokens it knows remain good for the new session.
    void Restart()
    {
        app.reset();
        app.emplace();
    }

    // Creates the account at the service first, then logs in. The spy is made before the call so
    // that the answer cannot come unseen.
    void LogInByPassword()
    {
        service.SignIn("小明", "secret");
        QSignalSpy answered(App(), &U7VideoApp::phonePasswordLogin);
        App()->PhonePasswordLogin("小明", "secret");
        ASSERT_TRUE(answered.wait());
        ASSERT_TRUE(App()->IsLoggedIn());
    }

    CloudService service;
    // Optional so that Restart can replace it, and in place so that each test begins with a
    // session. Declared after the service, it is destroyed before it.
    std::optional<AppSession> app{std::in_place};
    const QString file = SessionFile::PathIn({});
};

} // namespace

TEST(Token, IsValidWhileItsPayloadLastsAnotherMinute)
{
    // The limit is 60 seconds from now: 70 passes, 59 does not. Both alphabets are accepted, with
    // or without padding, and so is a bare payload without dots. An expiry of 1e300, too large for
    // a 64-bit integer, must count as far off rather than overflow, while an expiry given as text
    // is refused however late it is.
    const std::pair<QString, bool> cases[] = {
        {TokenOf(LastingFor(70)), true},
        {TokenOf(LastingFor(70), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals), true},
        {LastingFor(70).toBase64(), true},
        {TokenOf(R"({"exp": 1e300})"), true},
        {TokenOf(LastingFor(59)), false},
        {TokenOf(R"({"exp": "99999999999"})"), false},
        {TokenOf("no JSON"), false},
        {{}, false},
    };
    for (const auto& [token, valid] : cases)
        EXPECT_EQ(SessionFile::IsValidToken(token), valid) << qPrintable(token);
}

TEST_F(Session, SurvivesARestartInAFileThatDoesNotRevealTheToken)
{
    LogInByPassword();
    const QString token = App()->GetUserToken();
    App()->SaveToken();

    const QJsonObject stored = QJsonDocument::fromJson(ReadFile(file)).object();
    // The name is stored as its UTF-16 units, one number for each of the two characters.
    EXPECT_EQ(stored["name"], QJsonArray({0x5C0F, 0x660E}));
    const QByteArray key = stored["key"].toString().toUtf8();
    // Looks for the token's last 12 characters both in the file as it stands and in its decoded
    // key, since Base64 alone would hide them from the first search.
    EXPECT_FALSE((ReadFile(file) + QByteArray::fromBase64(key)).contains(token.right(12).toUtf8()));
    // Neither the group nor others may read the key that seals the token.
    EXPECT_FALSE(QFile::permissions(QDir::homePath() + "/.config/Veldra/secret.key") &
                 (QFile::ReadGroup | QFile::ReadOther));

    Restart();
    ASSERT_TRUE(App()->ReadToken());
    EXPECT_EQ(App()->GetUserToken(), token);
    QSignalSpy announced(App(), &U7VideoApp::loginSuccess);
    // ReadToken announces the login twice, and both signals come after it has returned. The last
    // one must carry the name and a picture.
    ASSERT_TRUE(WaitUntil([&] { return announced.size() == 2; }));
    EXPECT_EQ(announced.last()[0], "小明");
    EXPECT_FALSE(announced.last()[1].value<QImage>().isNull());
}

TEST_F(Session, AFileThatIsOfNoUseIsDeleted)
{
    // Writes a well-formed session whose token has the given seconds left; 10 is under the minute
    // that a valid token needs.
    const auto write = [this](qint64 life) {
        ASSERT_TRUE(SessionFile::Write(file, {"a", {}, {}, TokenOf(LastingFor(life))}));
    };
    const std::function<void()> damages[] = {
        [&] { write(10); },
        [&] { WriteFile(file, "[1"); },
        [&] { WriteFile(file, R"({"key": [97, "b"]})"); },
        [&] { WriteFile(file, R"({"key": "AAAA"})"); },
        [&] {
            write(3600);
            // The session itself is good for an hour, so the exchanged key is the only reason to
            // reject it.
            WriteFile(QDir::homePath() + "/.config/Veldra/secret.key", QByteArray(32, 'k'));
        },
    };
    // Each damage writes the file anew, since the round before must have deleted it.
    for (const auto& damage : damages) {
        damage();
        EXPECT_FALSE(App()->ReadToken());
        EXPECT_FALSE(QFile::exists(file));
    }
}

// The key is read by name at the start; a pipe in its place that nobody writes would hold the start for good.
TEST_F(Session, AKeyThatIsAPipeIsOfNoUseAndNeverWaitedFor)
{
    ASSERT_TRUE(SessionFile::Write(file, {"a", {}, {}, TokenOf(LastingFor(3600))}));
    const QString key = QDir::homePath() + "/.config/Veldra/secret.key";
    // Succeeds only if the key exists, so writing the session above must have made it. The name
    // also has to be free, as mkfifo fails on an existing path.
    ASSERT_TRUE(QFile::remove(key));
    ASSERT_EQ(::mkfifo(QFile::encodeName(key).constData(), 0600), 0);
    // Starts as true, so the check below also proves that the call ran to its end.
    bool tokenRead = true;
    // Opening a pipe for reading normally blocks until somebody opens it for writing, which nobody
    // does here.
    EXPECT_TRUE(test::ReturnsWhileThePipeIsSilent(key, [&] { tokenRead = App()->ReadToken(); }));
    EXPECT_FALSE(tokenRead);
    EXPECT_FALSE(QFile::exists(file));

    // The next login makes a key of its own in the pipe's place.
    LogInByPassword();
    App()->SaveToken();
    Restart();
    EXPECT_TRUE(App()->ReadToken());
    // False for a pipe, so it shows that an ordinary file has taken its place.
    EXPECT_TRUE(QFileInfo(key).isFile());
}

TEST_F(Session, ATokenLeftInTheClearIsAcceptedAndSealed)
{
    const QString token = service.SignIn();
    QJsonArray units;
    // Writes the token unsealed, as a list of its UTF-16 units. The name is a bare number, which
    // must not stop the token from being read.
    for (const QChar unit : token)
        units.append(unit.unicode());
    WriteFile(file, QJsonDocument(QJsonObject{{"key", units}, {"name", 5}}).toJson());

    ASSERT_TRUE(App()->ReadToken());
    EXPECT_EQ(App()->GetUserToken(), token);
    // Nothing here calls SaveToken, so reading alone has to replace the clear token by a sealed
    // one.
    EXPECT_TRUE(SessionFile::Read(file)->sealed);
}

TEST_F(Session, TheFileIsRewrittenForANewTokenOfTheSameUserOnly)
{
    LogInByPassword();
    App()->SaveToken();
    const QByteArray first = ReadFile(file);
    App()->SaveToken();
    // Saving an unchanged token must leave the file the same byte for byte.
    EXPECT_EQ(ReadFile(file), first);

    // Same user, other token: now the file is out of date and SaveToken has to replace it.
    ASSERT_TRUE(SessionFile::Write(file, {"小明", {}, {}, "an earlier token"}));
    App()->SaveToken();
    EXPECT_EQ(SessionFile::Read(file)->token, App()->GetUserToken());
}

TEST_F(Session, LogoutDeletesEveryCopyAndOutlastsALateProfile)
{
    const QString elsewhere = ScratchPath("elsewhere");
    ASSERT_TRUE(SessionFile::Write(SessionFile::PathIn(elsewhere), {"tester", {}, {}, service.SignIn()}));
    // The token is read from one folder and saved to the default one, which leaves two copies for
    // the logout to find.
    ASSERT_TRUE(App()->ReadToken(elsewhere));
    App()->SaveToken();

    SignalLog log(App());
    // The profile asked for after ReadToken is still on its way at the logout; waiting for it lets
    // a late answer do its harm before the checks.
    QSignalSpy profile(App()->GetHttpCall(), &U7VideoHttpCall::getCurUserInfo);
    App()->Logout();
    ASSERT_TRUE(profile.wait());
    // One signal with an empty name and picture is the logout itself. A second one would mean that
    // the late profile had brought the user back.
    EXPECT_THAT(log.Take(), testing::ElementsAre(Emitted("loginSuccess", "", QImage())));
    EXPECT_EQ(App()->GetUserToken(), "");
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(QFile::exists(SessionFile::PathIn(elsewhere)));
}

TEST_F(Session, AnSmsLoginNeedsTheRightCode)
{
    SignalLog log(App());
    // These calls return their error text directly, with an empty one for success, and are run on
    // a worker thread while the service answers.
    ASSERT_EQ(OnWorker([] { return App()->SendPhoneVerifyCode("13800000000"); }), "");
    EXPECT_EQ(OnWorker([] { return App()->PhoneVerifyLoginOrRegister("13800000000", "wrong"); }), "验证码错误");
    EXPECT_EQ(log.Count(), 0);

    const QString code = service.VerificationCode("13800000000");
    EXPECT_EQ(OnWorker([&] { return App()->PhoneVerifyLoginOrRegister("13800000000", code); }), "");
    EXPECT_TRUE(App()->IsLoggedIn());
    const auto named = [](const char* signal) { return testing::Field(&Emission::signal, signal); };
    // All three signals must come, in this order; only their names are compared.
    EXPECT_THAT(log.Take(),
                testing::ElementsAre(named("loginSuccess"), named("qrLoginSuccess"), named("phonePasswordLogin")));
}

TEST_F(Session, NoReadableReplyIsAFailure)
{
    service.Script(CloudService::kAnyPath, {.body = "<html>", .times = Fault::kAlways});
    const SignalLog log(App());
    // Five requests that all get a body that is no JSON. Each must return some error text, since
    // an empty one would be taken for success.
    const QStringList refusals = OnWorker([] {
        return QStringList{App()->SendPhoneVerifyCode("1"), App()->PhoneCodeVerify("1", "2"),
                           App()->PhonePasswordRegister("1", "2", "3", "4"), App()->ResetPasswdWithPhone("1", "2", "3"),
                           App()->PhoneVerifyLoginOrRegister("1", "2")};
    });
    EXPECT_THAT(refusals, testing::Each(testing::Ne("")));
    for (const char* path : {"/sms/registerSendSms", "/sms/checkSmsCode", "/user/registerWithPhone",
                             "/user/resetPasswordWithPhone", "/user/phoneLoginOrRegister"})
        EXPECT_EQ(service.Requests(path).size(), 1) << path;
    EXPECT_EQ(log.Count(), 0);
}

TEST_F(Session, AQrCodeLogsInOnceItIsScanned)
{
    QSignalSpy generated(App()->GetHttpCall(), &U7VideoHttpCall::qrCodeGenerate);
    App()->GetHttpCall()->GenerateQRCode();
    ASSERT_TRUE(generated.wait());
    QSignalSpy polled(App(), &U7VideoApp::qrCodeLogin);
    QSignalSpy loggedIn(App(), &U7VideoApp::qrLoginSuccess);
    // The first round polls an unscanned code, which is answered but logs nobody in; the second
    // polls the same code after the scan. The bool doubles as the expected count, 0 and then 1.
    for (const bool scanned : {false, true}) {
        if (scanned)
            ASSERT_TRUE(service.ScanQrCodes("tester"));
        App()->QRCodeLogin(generated[0][3].toInt(), generated[0][4].toString());
        ASSERT_TRUE(polled.wait());
        EXPECT_EQ(App()->IsLoggedIn(), scanned);
        EXPECT_EQ(loggedIn.size(), scanned);
    }
}

TEST_F(Session, AnExpiredLoginIsEndedAndAskedForAgain)
{
    QStringList banners;
    Features::Account().login = [&](QWidget* parent, const QString&) { return new QDialog(parent); };
    // The dialog is on show before the promotion has been named, and takes its banner once it has.
    Features::Account().banner = [&](QDialog* login, const QString& banner) {
        banners.append(banner);
        // Closes the dialog as soon as it has its banner, so the request to log in again comes to
        // an end.
        login->reject();
    };
    service.Answer("/system/getRegisterActivity",
                   {{"code", 0}, {"data", QJsonObject{{"activityInfo", QJsonObject{{"leftBannerUrl", "left.png"}}}}}});
    const QString token = service.SignIn();
    // The token is well formed, but the service refuses it from here on, so the application learns
    // of the expiry only from a reply.
    service.ExpireLogins();
    app->LogIn(token);

    ASSERT_TRUE(WaitUntil([&] { return !banners.isEmpty(); }));
    EXPECT_EQ(banners, QStringList{"left.png"});
    EXPECT_EQ(app->prompts.texts, QStringList{"请求失败。登录信息已经超时，请重新登录"});
    EXPECT_FALSE(App()->IsLoggedIn());
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(Session, RefusalsOfAnExpiredLoginGiveOneNoticeAndNoneWithoutASession)
{
    /// Stays on show for a while, as a message box does, and the events go on under it.
    struct ModalPrompts : ScriptedPrompts {
        int ShowMessage(QWidget* parent, const Message& message) override
        {
            // Runs events for 300 ms before answering, so the second refusal can arrive while the
            // first notice is still up.
            RunEventsFor(std::chrono::milliseconds(300));
            return ScriptedPrompts::ShowMessage(parent, message);
        }
    };
    int dialogs = 0;
    Features::Account().login = [&](QWidget* parent, const QString&) {
        ++dialogs;
        auto* dialog = new QDialog(parent);
        // Rejects from the event loop, once the caller has the dialog. The dialog is the timer's
        // context, so nothing fires if it is deleted first.
        QTimer::singleShot(0, dialog, &QDialog::reject);
        return dialog;
    };
    for (const bool signedIn : {false, true}) {
        if (signedIn)
            app->LogIn(service.SignIn());
        // New for each round, so the texts of one do not count in the other.
        const ModalPrompts prompts;
        dialogs = 0;
        service.Script("/system/getWindowsAppLatestVersion", {.code = 40301, .times = 2});
        QSignalSpy refused(App()->GetHttpCall(), &U7VideoHttpCall::httpError);
        App()->CheckVersion();
        App()->CheckVersion();
        ASSERT_TRUE(WaitUntil([&] { return refused.size() == 2; }));
        // Longer than the 300 ms a notice lasts, so a second notice queued behind the first would
        // be seen too.
        RunEventsFor(std::chrono::milliseconds(800));
        // Two refusals give one notice and one dialog when a user was logged in, and neither when
        // nobody was.
        EXPECT_EQ(prompts.texts.size(), signedIn ? 1 : 0) << signedIn;
        EXPECT_EQ(dialogs, signedIn ? 1 : 0) << signedIn;
        EXPECT_FALSE(App()->IsLoggedIn());
    }
}

/// Whoever asks for the promotion while a query is out gets that query's answer, once, unless it has gone meanwhile.
TEST_F(Session, PromotionQueriesWhileOneIsOutShareItsAnswer)
{
    constexpr char kPath[] = "/system/getRegisterActivity";
    const QJsonObject activity{{"hasActivity", true}, {"activityInfo", QJsonObject{{"fullButtonText", "立即注册"}}}};
    const QJsonObject reply{{"code", 0}, {"msg", "success"}, {"data", activity}};
    // The delay of 800 ms keeps the first query out while the two others ask.
    service.Script(kPath, {.body = QJsonDocument(reply).toJson(), .delayMs = 800});
    QStringList answers;
    // Makes a callback that puts the asker's name before the button text, so the list shows who
    // was answered, in what order and how often.
    const auto answer = [&answers](const QString& who) {
        return [&answers, who](const RegisterActivity& activity) { answers.append(who + activity.fullButtonText); };
    };
    QObject first;
    QObject second;
    auto gone = std::make_unique<QObject>();
    App()->QueryRegisterActivity(&first, answer("first "));
    App()->QueryRegisterActivity(&second, answer("second "));
    App()->QueryRegisterActivity(gone.get(), answer("gone "));
    // Destroyed while the query is still out; its callback must then not run.
    gone.reset();
    ASSERT_TRUE(WaitUntil([&] { return answers.size() >= 2; }));
    // Leaves time for a doubled answer or one for the destroyed object to turn up.
    RunEventsFor(std::chrono::milliseconds(300));
    EXPECT_EQ(answers, (QStringList{"first 立即注册", "second 立即注册"}));
    EXPECT_EQ(service.Requests(kPath).size(), 1);

    // Once answered, a question goes out afresh.
    App()->QueryRegisterActivity(&first, answer("again "));
    ASSERT_TRUE(WaitUntil([&] { return answers.size() == 3; }));
    // The scripted reply was used up by the first request; the service's own answer has no button
    // text, which also shows that the old answer was not reused.
    EXPECT_EQ(answers.last(), "again ");
    EXPECT_EQ(service.Requests(kPath).size(), 2);
}

TEST_F(Session, AFeatureThatNeedsALoginGetsItsTokenFromTheDialog)
{
    QWidget window;
    // No login hook is set yet, so there is no dialog to show: the user gets a notice and the
    // caller an empty token.
    EXPECT_EQ(App()->GetUserTokenWithTryLogin(&window), "");
    EXPECT_EQ(app->prompts.texts, QStringList{"当前版本暂不提供此功能"});

    service.SignIn("tester", "secret");
    // Connects the dialog before starting the login, so the success that accepts it cannot be
    // missed. The login's answer then closes the dialog as a user's would.
    Features::Account().login = [](QWidget* parent, const QString&) {
        auto* dialog = new QDialog(parent);
        QObject::connect(App(), &U7VideoApp::qrLoginSuccess, dialog, &QDialog::accept);
        App()->PhonePasswordLogin("tester", "secret");
        return dialog;
    };
    EXPECT_NE(App()->GetUserTokenWithTryLogin(&window), "");
}

TEST(SessionDeathTest, DecliningToLogInEndsTheProcessOnlyWhenConfirmed)
{
    ScriptedPrompts prompts;
    // Answers for two prompts: 1 declines the first, 0 confirms the second.
    prompts.buttons = {1, 0};
    // The singleton's threads would not come along into the forked process, so it is made there.
    EXPECT_EXIT(
        {
            App()->confirmExit();
            std::fputs("declined", stderr);
            App()->confirmExit();
        },
        testing::ExitedWithCode(0), "declined");
}
