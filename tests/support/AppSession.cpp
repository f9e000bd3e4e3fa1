#include "support/AppSession.h"

#include "convert/U7VideoProxyManager.h"
#include "kit/Theme.h"
#include "kit/Translations.h"
#include "session/U7ProjectManager.h"
#include "shell/SessionFile.h"
#include "shell/U7Controller.h"
#include "shell/U7VideoApp.h"
#include "transport/U7HttpCallUtil.h"

#include <QCoreApplication>

namespace test {

AppSession::AppSession(Language language) : m_edition(sVeldraBranchCode)
{
    Theme::Apply();
    Prompts::ServeEngine();
    U7VideoApp::GetU7VideoApp()->Initialize();
    // A proxy would be made of every test video, and be used or not by chance.
    U7VideoProxyManager::GetInstance()->EnableTranscode(false);
    U7Controller::GetU7Controller()->SetUiLanguage(language == Language::English);
    InstallTranslations(language == Language::English);
}

AppSession::~AppSession()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    U7Controller::Destroy();
    U7VideoApp::Destroy();
    Features::Account() = m_accountDialogs;
    sVeldraBranchCode = m_edition;
    // The start window makes a folder named at the start the drafts folder.
    U7ProjectManager::SetDefaultRoot({});
}

void AppSession::LogIn(const QString& token, const QString& name)
{
    if (!SessionFile::Write(SessionFile::PathIn({}), {name, {}, {}, token}) ||
        !U7VideoApp::GetU7VideoApp()->ReadToken())
        qFatal("The token was not accepted");
}

bool AppSession::ProfileArrived()
{
    QString name;
    QString token;
    QString refreshToken;
    QImage avatar;
    return U7VideoApp::GetU7VideoApp()->GetUserAccountInfo(name, token, refreshToken, avatar) && !avatar.isNull();
}

} // namespace test
