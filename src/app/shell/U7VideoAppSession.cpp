// U7VideoApp: who is logged in, and the ways to log in and out.

#include "shell/U7VideoApp.h"

#include "api/AccountClient.h"
#include "api/CloudRecords.h"
#include "api/PictureDownloads.h"
#include "api/U7VideoHttpCall.h"
#include "api/U7VideoHttpCallAsync.h"
#include "foundation/U7TempFileManager.h"
#include "kit/CloudWaits.h"
#include "kit/GenerationTaskManager.h"
#include "kit/Prompts.h"
#include "kit/U7UIUtility.h"
#include "services/EventLog.h"
#include "shell/Features.h"
#include "shell/SessionFile.h"

#include <QDialog>
#include <QFile>
#include <QMainWindow>
#include <QPointer>
#include <QThread>

#include <cstdio>
#include <cstdlib>

/// Set by the build of a partner channel.
QString _g_ParvaneToken;

namespace {

/// Empty only when the service agreed.
QString RefusalIn(const cloud::CallOutcome& outcome)
{
    if (outcome.Accepted())
        return {};
    return outcome.msg.isEmpty() ? U7VideoApp::tr("请求失败，请检查网络后重试") : outcome.msg;
}

/// The service agreed to a login but gave no token to go on with.
QString NoSessionText()
{
    return U7VideoApp::tr("登录失败：服务没有返回登录凭据，请重试");
}

} // namespace

void U7VideoApp::ConnectLogins()
{
    using Http = U7VideoHttpCall;
    const Http* http = m_http.get();

    connect(http, &Http::userRegister, this, [this](int code, const QString& msg, const QString& uuid) {
        if (code == 0)
            ChangeSession([&](Session& session) { session.uuid = uuid; });
        Q_EMIT userRegister(code, msg);
    });
    connect(http, &Http::phonePasswordLogin, this,
            [this](int code, const QString& msg, const QString& uuid, const QString& token, const QString& refresh) {
                // An agreement that brings no token is no login: the dialog stays open and says so.
                if (code == 0 && token.isEmpty()) {
                    Q_EMIT phonePasswordLogin(kLoginWithoutSession, NoSessionText());
                    return;
                }
                if (code == 0) {
                    BeginSession(uuid, token, refresh);
                    AnnounceLogin();
                }
                Q_EMIT phonePasswordLogin(code, msg.isEmpty() && code != 0 ? tr("请求失败，请检查网络后重试") : msg);
            });
    connect(http, &Http::qrCodeLogin, this,
            [this](int code, const QString& msg, const QString& uuid, const QString& token, const QString& refresh) {
                // A scan that brings no token is no login: the code stays on show and is asked about again.
                if (code == 0 && !uuid.isEmpty() && token.isEmpty()) {
                    Q_EMIT qrCodeLogin(kLoginWithoutSession, NoSessionText(), uuid);
                    return;
                }
                if (code == 0 && !uuid.isEmpty()) {
                    ChangeSession([&](Session& session) { session.userName = uuid; });
                    BeginSession(uuid, token, refresh);
                    Q_EMIT qrLoginSuccess(uuid, CurrentSession().avatar);
                }
                Q_EMIT qrCodeLogin(code, msg, uuid);
            });
    connect(http, &Http::parvaneLogin, this,
            [this](int code, const QString& msg, const QString& uuid, const QString& token, const QString& refresh) {
                if (code == 0) {
                    BeginSession(uuid, token, refresh);
                    AnnounceLogin();
                }
                Q_EMIT parvaneLogin(code, msg);
            });
    connect(http, &Http::getCurUserInfo, this, [this](int code, const QString&, const Http::UserInfo& user) {
        // An answer that comes after a logout must not bring the user back.
        if (code == 0 && !user.profileName.isEmpty() && IsLoggedIn())
            OnProfile(user.profileName, user.avatar);
    });

    const auto onError = [this](int code) {
        if (cloud::IsLoginExpired(code))
            OnLoginExpired();
    };
    connect(http, &Http::httpError, this, onError, Qt::QueuedConnection);
    connect(U7VideoHttpCallAsync::getInstance(), &U7VideoHttpCallAsync::httpError, this, onError, Qt::QueuedConnection);
}

U7VideoApp::Session U7VideoApp::CurrentSession() const
{
    const std::lock_guard lock(m_sessionMutex);
    return m_session;
}

void U7VideoApp::ChangeSession(const std::function<void(Session&)>& change)
{
    const std::lock_guard lock(m_sessionMutex);
    change(m_session);
}

void U7VideoApp::BeginSession(const QString& uuid, const QString& accessToken, const QString& refreshToken)
{
    ChangeSession([&](Session& session) {
        session.loggedIn = true;
        session.uuid = uuid;
        session.accessToken = accessToken;
        session.refreshToken = refreshToken;
    });
    GetCurUserInfo(accessToken);
}

void U7VideoApp::AnnounceUser()
{
    const Session session = CurrentSession();
    Q_EMIT loginSuccess(session.userName, session.avatar);
}

void U7VideoApp::AnnounceLogin()
{
    const Session session = CurrentSession();
    Q_EMIT loginSuccess(session.userName, session.avatar);
    Q_EMIT qrLoginSuccess(session.userName, session.avatar);
}

void U7VideoApp::OnProfile(const QString& name, const QString& avatarUrl)
{
    ChangeSession([&](Session& session) {
        session.userName = name;
        session.avatarUrl = avatarUrl;
    });
    m_avatarLoader->Picture(QUrl(avatarUrl), this, [this, avatarUrl](const QImage& avatar) {
        if (avatar.isNull() || CurrentSession().avatarUrl != avatarUrl)
            return;
        ChangeSession([&](Session& session) { session.avatar = avatar; });
        AnnounceUser();
    });
    AnnounceUser();
}

void U7VideoApp::OnLoginExpired()
{
    // Requests made together are refused together, and the later refusals arrive while the first one's notice or
    // login dialog is on show. A user who has no session has nothing that could have run out.
    if (m_handlingExpiry || !IsLoggedIn())
        return;
    m_handlingExpiry = true;
    Prompts::Information(U7UIUtility::GetTopLevelWidget(), tr("提示"), tr("请求失败。登录信息已经超时，请重新登录"));
    Logout();
    // The login dialog comes after the logout's queued updates, which are posted by now, have run.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (Features::Account().login)
                RunLoginDialog(U7UIUtility::GetTopLevelWidget());
            m_handlingExpiry = false;
        },
        Qt::QueuedConnection);
}

bool U7VideoApp::IsLoggedIn() const
{
    return CurrentSession().loggedIn;
}

QString U7VideoApp::GetUserToken() const
{
    return CurrentSession().accessToken;
}

bool U7VideoApp::GetUserAccountInfo(QString& name, QString& token, QString& refreshToken, QImage& avatar) const
{
    const Session session = CurrentSession();
    if (!session.loggedIn)
        return false;
    name = session.userName;
    token = session.accessToken;
    refreshToken = session.refreshToken;
    avatar = session.avatar;
    return true;
}

QString U7VideoApp::GetUserTokenWithTryLogin(QWidget* parent)
{
    if (!IsLoggedIn()) {
        if (QWidget* window = parent ? parent : U7UIUtility::GetMainWindow())
            RunLoginDialog(window, "login_dialog_open_feature_required", true);
    }
    return GetUserToken();
}

bool U7VideoApp::RunLoginDialog(QWidget* parent, const std::string& event, bool onTop)
{
    if (!Features::Account().login) {
        Features::SayUnavailable(parent);
        return false;
    }
    // The dialog is on show while the service names the promotion's banner, which may take the call's whole limit; it
    // asks for its QR code once that call has ended, as the promotion's request goes first.
    if (!m_loginWaits)
        m_loginWaits = std::make_unique<CloudWaits>(this);
    QDialog* dialog = Features::Account().login(parent, {});
    m_loginWaits->Run([this] { return GetRegisterActivity(); },
                      [dialog = QPointer<QDialog>(dialog)](const RegisterActivity& activity) {
                          if (dialog && Features::Account().banner)
                              Features::Account().banner(dialog, activity.leftBannerUrl);
                      });
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (onTop)
        dialog->setWindowFlag(Qt::WindowStaysOnTopHint);
    if (!event.empty())
        EventLog::GetInstance().submitEvent(event);
    dialog->exec();
    return true;
}

bool U7VideoApp::ReadToken(const QString& folder)
{
    if (IsLoggedIn())
        return true;
    const QString path = SessionFile::PathIn(folder);
    const auto stored = SessionFile::Read(path);
    if (!stored || !SessionFile::IsValidToken(stored->token)) {
        QFile::remove(path);
        return false;
    }
    m_restoredFile = path;
    ChangeSession([&](Session& session) { session.userName = stored->name; });
    BeginSession(stored->uuid, stored->token, {});
    // An older version left the token in the clear.
    if (!stored->sealed)
        SessionFile::Write(path, *stored);
    return true;
}

void U7VideoApp::SaveToken(const QString& folder)
{
    const Session session = CurrentSession();
    if (!session.loggedIn)
        return;
    const QString path = SessionFile::PathIn(folder);
    const auto stored = SessionFile::Read(path);
    if (!stored || !stored->sealed || stored->name != session.userName || stored->token != session.accessToken)
        SessionFile::Write(path, {session.userName, session.uuid, session.avatarUrl, session.accessToken});
}

void U7VideoApp::DoLogout(const QString& folder)
{
    if (IsLoggedIn())
        QFile::remove(SessionFile::PathIn(folder));
    if (!m_restoredFile.isEmpty())
        QFile::remove(std::exchange(m_restoredFile, {}));
    ChangeSession([](Session& session) { session = {}; });
    // The result lists forget the session's generations, and the task popup must not count them as running for ever.
    GenerationTaskManager::GetInstance()->FailUnfinished();
    AnnounceUser();
}

void U7VideoApp::GetCurUserInfo(const QString& token)
{
    m_http->GetCurUserInfo(token);
}

void U7VideoApp::UpdateCurUserInfo()
{
    if (const QString token = GetUserToken(); !token.isEmpty())
        GetCurUserInfo(token);
}

QString U7VideoApp::SendPhoneVerifyCode(const QString& phone)
{
    return RefusalIn(cloud::AccountClient(*m_http).SendPhoneCode(phone));
}

QString U7VideoApp::PhoneCodeVerify(const QString& phone, const QString& code)
{
    return RefusalIn(cloud::AccountClient(*m_http).VerifyPhoneCode(phone, code));
}

QString U7VideoApp::PhonePasswordRegister(const QString& phone, const QString& code, const QString& username,
                                          const QString& password)
{
    return RefusalIn(cloud::AccountClient(*m_http).RegisterByPhone(phone, code, username, password));
}

QString U7VideoApp::ResetPasswdWithPhone(const QString& phone, const QString& code, const QString& newPassword)
{
    return RefusalIn(cloud::AccountClient(*m_http).ResetPassword(phone, code, newPassword));
}

QString U7VideoApp::PhoneVerifyLoginOrRegister(const QString& phone, const QString& code)
{
    const cloud::SignInAnswer answer = cloud::AccountClient(*m_http).SignInByPhoneCode(phone, code);
    if (QString refusal = RefusalIn(answer.call); !refusal.isEmpty())
        return refusal;

    if (answer.session.accessToken.isEmpty())
        return NoSessionText();
    const auto begin = [this, answer] {
        const SignInInfo& signIn = answer.session;
        BeginSession(signIn.uuid, signIn.accessToken, signIn.refreshToken);
        AnnounceLogin();
        Q_EMIT phonePasswordLogin(0, answer.call.msg);
    };
    // The session is written on the GUI thread only. What the worker posts there next, such as its caller's answer,
    // comes after it.
    if (QThread::currentThread() == thread())
        begin();
    else
        QMetaObject::invokeMethod(this, begin, Qt::QueuedConnection);
    return {};
}

void U7VideoApp::PhonePasswordLogin(const QString& username, const QString& password)
{
    ChangeSession([&](Session& session) { session.userName = username; });
    m_http->PhonePasswordLogin(username, password);
}

void U7VideoApp::QRCodeLogin(int sceneId, const QString& ticket)
{
    m_http->QRCodeLogin(sceneId, ticket);
}

void U7VideoApp::ParvaneLogin(const QString& token, const QString& version)
{
    m_http->ParvaneLogin(token, version);
}

void U7VideoApp::UserRegister(const QString& username, const QString& phone, const QString& password)
{
    m_http->UserRegister(username, phone, password);
}

QString U7VideoApp::GetParvaneToken()
{
    return _g_ParvaneToken;
}

void U7VideoApp::confirmExit()
{
    if (!Prompts::Question(nullptr, tr("确认退出"), tr("取消注册/登录将退出程序，确认退出吗"), tr("是"), tr("否")))
        return;
    LeaveWork();
    // The engine's threads are still running, and must not see the static objects destroyed.
    std::fflush(nullptr);
    std::_Exit(EXIT_SUCCESS);
}

void U7VideoApp::LeaveWork()
{
    Q_EMIT forceExit();
    U7TempFileManager::GetInstance().Uninitialize();
}
