/*
 * Checks how downloads, cloud resources, the edition and the model store behave when the
 * process-wide service hooks are empty. The fixture starts a loopback service that could answer,
 * swaps the hooks for unanswered ones while its members are built, and puts the old ones back in
 * its destructor. A test can therefore tell a refusal inside the engine from a service that merely
 * had nothing to give.
 */
#include "aimodels/U7ModelStore.h"
#include "clipmodel/DraftFolder.h"
#include "clipmodel/MediaFetcher.h"
#include "clipmodel/U7NetWorkResourceUtil.h"
#include "foundation/DownloadWorker.h"
#include "foundation/ServiceSettings.h"
#include "foundation/U7DownloadThread.h"
#include "support/CloudService.h"
#include "support/Sandbox.h"
#include "support/Wait.h"
#include "transport/U7HttpCallUtil.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <utility>

namespace {

/// The engine as a program has it that does not link the services: their answers are taken out for one test, while the
/// loopback service and the deployment's settings would answer.
class WithoutServices : public testing::Test {
protected:
    ~WithoutServices() override
    {
        DownloadWorker::Current() = std::move(m_workers);
        MediaFetcher::Current() = std::move(m_fetcher);
        ServiceSettings::Current() = std::move(m_settings);
        sVeldraBranchCode = m_edition;
        qputenv("U7_MODEL_BASE", m_modelBase);
    }

    // Stands first so that it is running before the members below take the answers out, and goes
    // last, after the destructor has put them back.
    const test::CloudService service;

private:
    // The exchange saves the old value and empties the hook in one step while the fixture is
    // built, so no test body runs with the hook still filled.
    DownloadWorker::Factory m_workers = std::exchange(DownloadWorker::Current(), {});
    MediaFetcher m_fetcher = std::exchange(MediaFetcher::Current(), MediaFetcher::Unanswered());
    ServiceSettings m_settings = std::exchange(ServiceSettings::Current(), ServiceSettings::Unanswered());
    std::string m_edition = sVeldraBranchCode;
    QByteArray m_modelBase = qgetenv("U7_MODEL_BASE");
};

TEST_F(WithoutServices, ADownloadFailsAtOnceInWordsAndLeavesItsFileAlone)
{
    const QString url = service.Serve("/media/a.mp4", "whole");
    const QString target = test::WriteFile(test::ScratchPath("kept.bin"), "kept");
    U7DownloadThread download;
    QStringList outcomes;
    QObject::connect(&download, &U7DownloadThread::downloadFinished,
                     [&](bool success, const QString& from, const QString& message) {
                         // A bool prints as 0 or 1, so "0 1 ..." reads as failed, with the address
                         // that was asked for.
                         outcomes << QString("%1 %2 %3").arg(success).arg(from == url).arg(message);
                     });
    download.Download(url, target, DownloadKind::CloudMedium);
    ASSERT_TRUE(test::WaitUntil([&] { return !outcomes.isEmpty(); }));
    EXPECT_EQ(outcomes, QStringList{"0 1 无法开始下载任务。"});
    EXPECT_EQ(test::ReadFile(target), "kept");
}

TEST_F(WithoutServices, ACloudResourceHasNoAddressAndTheServiceIsNotAsked)
{
    const QString path = "/aiVoice/getVoiceGenerateInfo";
    // A finished answer lies ready, so an empty address cannot come from a voice that is still
    // being made.
    const QJsonObject done{{"generateStatus", "Complete"}, {"resultVoice", QJsonObject{{"previewUrl", "done"}}}};
    service.Answer(path, {{"data", QJsonObject{{"voiceGenerateList", QJsonArray{done}}}}});
    EXPECT_EQ(U7NetWorkResourceUtil::GetNetworkResourceFromId(ResourceType::Audio, ResourceSubType::AiVoiceFromText, 5,
                                                              "token"),
              "");
    EXPECT_TRUE(service.Requests(path).isEmpty());
}

TEST_F(WithoutServices, TheEditionIsThePlainOneAndNoModelSourceIsNamed)
{
    // Both values are set to something that would show if it were used; the fixture puts the old
    // ones back.
    sVeldraBranchCode = "EC";
    qputenv("U7_MODEL_BASE", "file:///models");
    EXPECT_TRUE(DraftFolder::Root().endsWith("/veldra")) << DraftFolder::Root().toStdString();

    QString answer;
    // The store outlives the test, so the connection hangs on this object, which is destroyed
    // before the answer that the lambda writes to.
    const QObject listener;
    QObject::connect(&U7EnhanceModelStore::Instance(), &U7ModelStore::ready, &listener,
                     [&](bool ok, const QString& message) { answer = QString("%1 %2").arg(ok).arg(message); });
    U7EnhanceModelStore::Instance().EnsureReady();
    // Read without waiting for events: the refusal has to be signalled inside EnsureReady itself.
    EXPECT_TRUE(answer.startsWith("0 未设置模型来源")) << answer.toStdString();
}

} // namespace
