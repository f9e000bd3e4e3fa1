#include "home/HomeAccount.h"

#include "home/HomeNavigation.h"
#include "kit/Prompts.h"
#include "services/EventLog.h"
#include "shell/AppIdentity.h"
#include "shell/Features.h"
#include "shell/U7VideoApp.h"

#include <QDialog>
#include <QTimer>

HomeAccount::HomeAccount(QWidget* window, HomeNavigation* navigation, const QString& sessionFolder)
    : QObject(window), m_window(window), m_navigation(navigation)
{
    U7VideoApp* app = U7VideoApp::GetU7VideoApp();
    connect(navigation, &HomeNavigation::loginClicked, this, &HomeAccount::LoginBtnClicked);
    connect(app, &U7VideoApp::loginSuccess, this, &HomeAccount::updateLoginButtonText);
    // A start with a drafts folder looks above it first; a login made in such a start is kept in the folder itself,
    // as every login is kept in the drafts folder, and is found there at the next start.
    m_promotionPending = !app->ReadToken(sessionFolder) && (sessionFolder.isEmpty() || !app->ReadToken({}));

    // The stored name, until the service answers; offline it never does.
    QString name, token, refreshToken;
    if (QImage avatar; app->GetUserAccountInfo(name, token, refreshToken, avatar))
        navigation->ShowUser(name, avatar);
}

void HomeAccount::WindowShown()
{
    // The e-commerce edition is not to be used without an account.
    const auto insistOnLogin = [this] {
        if (AppIdentity::IsCormy() && Features::Account().login && !U7VideoApp::GetU7VideoApp()->IsLoggedIn())
            QTimer::singleShot(0, this, &HomeAccount::LoginBtnClicked);
    };
    if (m_promotionPending)
        ShowPromotionDialog(insistOnLogin);
    else
        insistOnLogin();
}

void HomeAccount::LoginBtnClicked()
{
    U7VideoApp* app = U7VideoApp::GetU7VideoApp();
    if (app->IsLoggedIn()) {
        if (!Prompts::Question(m_window, tr("提示"), tr("确认退出当前用户吗"), tr("是"), tr("否")))
            return;
        app->Logout();
        if (!AppIdentity::IsCormy())
            return;
    }
    do {
        EventLog::GetInstance().submitEvent("login_click_draft_page_top");
    } while (app->RunLoginDialog(m_window, "login_dialog_open_draft_window_click") && AppIdentity::IsCormy() &&
             !app->IsLoggedIn() && m_window->isVisible());
}

void HomeAccount::updateLoginButtonText(const QString& userName, const QImage& avatar)
{
    U7VideoApp* app = U7VideoApp::GetU7VideoApp();
    app->SaveToken();
    m_navigation->ShowUser(userName, avatar);
    if (!app->IsLoggedIn())
        ShowPromotionDialog();
}

void HomeAccount::ShowPromotionDialog(const std::function<void()>& otherwise)
{
    const auto offer = [this, otherwise](const RegisterActivity& activity) {
        // While the service was asked, the user may have logged in or gone on to the editor.
        if (!activity.hasActivity || !m_window->isVisible() || U7VideoApp::GetU7VideoApp()->IsLoggedIn()) {
            if (otherwise && m_window->isVisible())
                otherwise();
            return;
        }
        m_promotionPending = m_promotionAllowed = false;
        QDialog* dialog = Features::Account().promotion(m_window, activity);
        dialog->setWindowModality(Qt::WindowModal);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
    };
    if (m_promotionAllowed && Features::Account().promotion)
        U7VideoApp::GetU7VideoApp()->QueryRegisterActivity(this, offer);
    else if (otherwise)
        otherwise();
}
