// U7VideoApp: its life, and the check for a later version.

#include "shell/U7VideoApp.h"

#include "api/PictureDownloads.h"
#include "api/U7VideoHttpCall.h"
#include "kit/CloudWaits.h"
#include "kit/Prompts.h"
#include "services/EventLog.h"
#include "services/UsageStatisticsUtil.h"
#include "session/U7VideoAPI.h"
#include "shell/AppIdentity.h"
#include "shell/U7VoiceActing.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QThread>
#include <QVersionNumber>

using AppIdentity::kChannel;
using AppIdentity::kVersion;

namespace {

constexpr int kLastEventsWaitMs = 1000;

U7VideoApp* s_instance = nullptr;

bool IsVersionNewer(const QString& own, const QString& latest)
{
    return QVersionNumber::fromString(latest).normalized() > QVersionNumber::fromString(own).normalized();
}

void OfferUpdate(const QString& version, const QString& notes, const QString& downloadUrl)
{
    const Prompts::Message offer{QMessageBox::Information,
                                 U7VideoApp::tr("Veldra新版本可用 [%1]").arg(version),
                                 U7VideoApp::tr("为了更好的使用体验，请尽快更新至最新版本：\n%1").arg(notes),
                                 {U7VideoApp::tr("下载最新安装包"), U7VideoApp::tr("稍后再说")}};
    if (Prompts::Ask(nullptr, offer) == 0)
        QDesktopServices::openUrl(QUrl(downloadUrl));
}

} // namespace

U7VideoApp::U7VideoApp()
    : m_http(std::make_unique<U7VideoHttpCall>()), m_avatarLoader(std::make_unique<PictureDownloads>())
{
    m_http->SetAppInfo(kVersion, kChannel);
    UsageStatisticsUtil::GetInstance().initialize(kVersion, kChannel, m_http.get());
    qDebug() << "[EventLog]"
             << "initialize";
    EventLog::GetInstance().initialize(kVersion, kChannel, m_http.get());
    EventLog::GetInstance().setPrimaryWindow("Initialize");
    U7VideoAPI::Initialize(kVersion, kChannel);
}

U7VideoApp::~U7VideoApp()
{
    // It listens to the cloud client, which goes with this object.
    U7VoiceActing::ReleaseInstance();
    if (m_activityQuery) {
        m_activityQuery->quit();
        m_activityQuery->wait();
    }
    m_loginWaits.reset();
    // The event loop has ended, and would never run a flush that was asked for.
    QCoreApplication::sendPostedEvents(&EventLog::GetInstance(), QEvent::MetaCall);
    // The log outlives its client, which goes with this object.
    EventLog::GetInstance().finish();
    U7VideoAPI::Uninitialize();
    m_http->WaitForEventLogs(kLastEventsWaitMs);
}

U7VideoApp* U7VideoApp::GetU7VideoApp()
{
    if (!s_instance)
        s_instance = new U7VideoApp;
    return s_instance;
}

void U7VideoApp::Destroy()
{
    // The tasks that the engine ends on its way out may still call this instance.
    delete s_instance;
    s_instance = nullptr;
}

void U7VideoApp::Initialize()
{
    m_http->Initialize();
    ConnectLogins();
    ConnectRelays();
    // Queued, so that the offer does not hold up the client's other answers.
    connect(
        m_http.get(), &U7VideoHttpCall::getLatestVersionFinished, this,
        [](int, const QString& latest, const QString& notes, const QString& downloadUrl) {
            if (IsVersionNewer(kVersion, latest))
                OfferUpdate(latest, notes, downloadUrl);
        },
        Qt::QueuedConnection);
}

std::string U7VideoApp::GetVersion()
{
    return kVersion;
}

void U7VideoApp::CheckVersion()
{
    m_http->GetLatestVersion(kVersion);
}
