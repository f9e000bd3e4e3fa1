#include "aimodels/U7FacePrivacyEngine.h"
#include "aimodels/U7ModelStore.h"
#include "support/ModelServer.h"
#include "support/Sandbox.h"
#include "support/SignalLog.h"
#include "support/Wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using test::ScratchPath;
using testing::ElementsAre;

constexpr qint64 kMiB = 1024 * 1024;

/// A file of that many bytes that no two calls make alike, so that a copy can be told from its source.
QString MadeFile(const QString& name, qint64 bytes)
{
    static int made = 0;
    QByteArray contents(bytes, '\0');
    for (qint64 i = 0; i < bytes; i += 4096)
        contents[i] = static_cast<char>('a' + made % 26);
    ++made;
    return test::WriteFile(ScratchPath("served/" + QString::number(made) + "/" + name), contents);
}

/// What a store said while this lives: its progress and its ends, as "ok" or "failed: message".
struct Watched {
    explicit Watched(U7ModelStore& store)
    {
        QObject::connect(&store, &U7ModelStore::progressChanged, &context, [this](int percent, const QString& text) {
            progress << percent;
            texts << text;
        });
        QObject::connect(&store, &U7ModelStore::ready, &context,
                         [this](bool ok, const QString& message) { ends << (ok ? "ok" : "failed: " + message); });
    }

    bool WaitForEnd()
    {
        return test::WaitUntil([this] { return !ends.isEmpty(); });
    }

    QList<int> progress;
    QStringList texts;
    QStringList ends;
    QObject context;
};

QStringList ModelFolderFiles()
{
    return QDir(U7ModelStore::ModelDir()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

struct StoreCase {
    const char* name;
    U7ModelStore& (*store)();
    bool (*ready)();
    std::vector<std::pair<const char*, qint64>> files;
};

class EveryStore : public testing::TestWithParam<StoreCase> {};

TEST_P(EveryStore, DownloadsItsFilesFromTheModelServerAndSaysSo)
{
    const StoreCase& store = GetParam();
    const test::ModelServer server;
    std::map<QString, QByteArray> served;
    for (const auto& [name, bytes] : store.files) {
        const QString file = MadeFile(name, bytes);
        server.Serve(name, file);
        served[name] = test::ReadFile(file);
    }
    ASSERT_FALSE(store.ready());

    Watched watched(store.store());
    store.store().EnsureReady();
    EXPECT_TRUE(store.store().IsDownloading());
    ASSERT_TRUE(watched.WaitForEnd());

    EXPECT_THAT(watched.ends, ElementsAre("ok"));
    EXPECT_TRUE(store.ready());
    EXPECT_FALSE(store.store().IsDownloading());
    EXPECT_EQ(watched.progress.last(), 100);
    EXPECT_EQ(watched.texts.last(), "模型已就绪");
    EXPECT_EQ(store.store().LastPercent(), 100);
    EXPECT_TRUE(std::is_sorted(watched.progress.begin(), watched.progress.end()));
    EXPECT_LE(*std::max_element(watched.progress.begin(), watched.progress.end() - 1), 99);
    QStringList names;
    for (const auto& [name, bytes] : served) {
        names << name;
        EXPECT_EQ(test::ReadFile(U7ModelStore::ModelPath(name)), bytes) << name.toStdString();
        EXPECT_EQ(U7FacePrivacyEngine::FindModelFile(name.toUtf8()), U7ModelStore::ModelPath(name));
    }
    EXPECT_EQ(ModelFolderFiles(), names);

    // Once ready, a request answers at once, with nothing downloaded again.
    const Watched again(store.store());
    store.store().EnsureReady();
    EXPECT_THAT(again.ends, ElementsAre("ok"));
    EXPECT_TRUE(again.progress.isEmpty());
    for (const auto& [name, bytes] : store.files)
        EXPECT_EQ(server.Requests(name).size(), 1) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Stores, EveryStore,
    testing::Values(StoreCase{"Beauty",
                              []() -> U7ModelStore& { return U7BeautyRetouchModelStore::Instance(); },
                              [] {
                                  return U7BeautyRetouchModelStore::FaceModelsReady() &&
                                         U7BeautyRetouchModelStore::BodyModelsReady();
                              },
                              {{U7BeautyRetouchModelStore::kYuNetFile, 100 * 1024},
                               {U7BeautyRetouchModelStore::kLandmarkerFile, kMiB},
                               {U7BeautyRetouchModelStore::kParsingFile, 8 * kMiB},
                               {U7BeautyRetouchModelStore::kPersonDetFile, kMiB},
                               {U7BeautyRetouchModelStore::kPoseFile, kMiB}}},
                    StoreCase{"FacePrivacy",
                              []() -> U7ModelStore& { return U7FacePrivacyModelStore::Instance(); },
                              U7FacePrivacyModelStore::ModelsReady,
                              {{U7FacePrivacyModelStore::kYuNetFile, 100 * 1024},
                               {U7FacePrivacyModelStore::kEmbedFile, kMiB}}},
                    StoreCase{"Enhance",
                              []() -> U7ModelStore& { return U7EnhanceModelStore::Instance(); },
                              U7EnhanceModelStore::ModelsReady,
                              {{U7EnhanceModelStore::kModelFile, kMiB}}},
                    StoreCase{"ShotSplit",
                              []() -> U7ModelStore& { return U7ShotSplitModelStore::Instance(); },
                              U7ShotSplitModelStore::ModelsReady,
                              {{U7ShotSplitModelStore::kModelFile, 20 * kMiB}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ModelStores, AQueueCountsOnlyTheFilesStillMissing)
{
    const test::ModelServer server;
    for (const char* name : {U7BeautyRetouchModelStore::kYuNetFile, U7BeautyRetouchModelStore::kLandmarkerFile,
                             U7BeautyRetouchModelStore::kParsingFile})
        test::WriteFile(U7ModelStore::ModelPath(name), QByteArray(8 * kMiB, 'm'));
    server.Serve(U7BeautyRetouchModelStore::kPersonDetFile, MadeFile("person", kMiB));
    server.Serve(U7BeautyRetouchModelStore::kPoseFile, MadeFile("pose", kMiB));
    ASSERT_TRUE(U7BeautyRetouchModelStore::ModelsReady());
    ASSERT_FALSE(U7BeautyRetouchModelStore::BodyModelsReady());

    auto& store = U7BeautyRetouchModelStore::Instance();
    Watched watched(store);
    store.EnsureReady();
    // A second request while the first runs starts nothing and says nothing.
    store.EnsureReady();
    ASSERT_TRUE(watched.WaitForEnd());

    EXPECT_THAT(watched.ends, ElementsAre("ok"));
    EXPECT_TRUE(U7BeautyRetouchModelStore::BodyModelsReady());
    ASSERT_GE(watched.texts.size(), 3);
    EXPECT_THAT(watched.texts.mid(0, 2), ElementsAre("正在下载美颜模型…", "正在下载美颜模型（1/2）…"));
    EXPECT_THAT(watched.progress.mid(0, 2), ElementsAre(0, 0));
    const auto second = watched.texts.indexOf("正在下载美颜模型（2/2）…");
    ASSERT_GT(second, 0);
    EXPECT_EQ(watched.progress[second], 50) << "the second file begins half way";
    EXPECT_TRUE(watched.texts.contains("正在下载美颜模型（2/2）…  1.0 / 1.0 MB"));
    EXPECT_EQ(server.Requests(U7BeautyRetouchModelStore::kYuNetFile).size(), 0);
    EXPECT_EQ(server.Requests(U7BeautyRetouchModelStore::kPoseFile).size(), 1);
}

TEST(ModelStores, AFileTooSmallWhereItIsFoundFirstIsReplaced)
{
    ASSERT_TRUE(QDir::setCurrent(ScratchPath("working/")));
    const test::ModelServer server;
    const QString served = MadeFile("enhance", 2 * kMiB);
    server.Serve(U7EnhanceModelStore::kModelFile, served);
    test::WriteFile(U7ModelStore::ModelPath(U7EnhanceModelStore::kModelFile), "too small");
    // A valid copy further down the search list does not count.
    test::WriteFile(QDir::current().filePath(QString("models/") + U7EnhanceModelStore::kModelFile),
                    QByteArray(2 * kMiB, 'w'));
    ASSERT_FALSE(U7EnhanceModelStore::ModelsReady());

    Watched watched(U7EnhanceModelStore::Instance());
    U7EnhanceModelStore::Instance().EnsureReady();
    ASSERT_TRUE(watched.WaitForEnd());

    EXPECT_THAT(watched.ends, ElementsAre("ok"));
    EXPECT_EQ(U7EnhanceModelStore::ResolvedModelPath(), U7ModelStore::ModelPath(U7EnhanceModelStore::kModelFile));
    EXPECT_EQ(test::ReadFile(U7EnhanceModelStore::ResolvedModelPath()), test::ReadFile(served));
    EXPECT_EQ(watched.texts.first(), "正在下载超清模型…");
}

TEST(ModelStores, AFailedDownloadLeavesNoFileAndSaysWhy)
{
    const struct {
        const char* name;
        std::function<void(const test::ModelServer&, const QString& file)> serve;
        const char* message; ///< The start of the message.
    } cases[] = {
        {"cut off half way",
         [](const test::ModelServer& server, const QString& file) {
             server.Serve(U7ShotSplitModelStore::kModelFile, file);
             server.Script(U7ShotSplitModelStore::kModelFile, {.cut = true});
         },
         "下载错误"},
        {"a server error",
         [](const test::ModelServer& server, const QString& file) {
             server.Serve(U7ShotSplitModelStore::kModelFile, file);
             server.Script(U7ShotSplitModelStore::kModelFile, {.status = 500});
         },
         "下载错误"},
        {"not on the server", [](const test::ModelServer&, const QString&) {}, "下载错误"},
        {"a small invalid file",
         [](const test::ModelServer& server, const QString&) {
             server.ServeBytes(U7ShotSplitModelStore::kModelFile, "<html>not a model</html>");
         },
         "下载的模型文件无效，请稍后重试。"},
    };
    const QString file = MadeFile("shot", 20 * kMiB + 5);
    for (const auto& [name, serve, message] : cases) {
        SCOPED_TRACE(name);
        const test::ModelServer server;
        serve(server, file);
        auto& store = U7ShotSplitModelStore::Instance();
        Watched watched(store);
        store.EnsureReady();
        ASSERT_TRUE(watched.WaitForEnd());
        ASSERT_EQ(watched.ends.size(), 1) << watched.ends.join(" | ").toStdString();
        EXPECT_TRUE(watched.ends[0].startsWith(QString("failed: ") + message)) << watched.ends[0].toStdString();
        EXPECT_FALSE(store.IsDownloading());
        EXPECT_FALSE(U7ShotSplitModelStore::ModelsReady());
        EXPECT_THAT(ModelFolderFiles(), testing::IsEmpty());
    }
}

TEST(ModelStores, ACancelledDownloadLeavesNoFile)
{
    const test::ModelServer server;
    server.Serve(U7EnhanceModelStore::kModelFile, MadeFile("enhance", 4 * kMiB));
    server.Script(U7EnhanceModelStore::kModelFile, {.hang = true, .cut = true, .times = test::Fault::kAlways});
    auto& store = U7EnhanceModelStore::Instance();
    Watched watched(store);
    store.EnsureReady();
    ASSERT_TRUE(test::WaitUntil([&] { return server.Requests(U7EnhanceModelStore::kModelFile).size() == 1; }));
    store.Cancel();
    ASSERT_TRUE(watched.WaitForEnd());

    EXPECT_THAT(watched.ends, ElementsAre("failed: 下载已取消"));
    EXPECT_THAT(ModelFolderFiles(), testing::IsEmpty());
    EXPECT_LT(store.LastPercent(), 100);
}

TEST(ModelStores, AFolderOnThisMachineServesAsTheModelBase)
{
    const QString folder = ScratchPath("model folder 模型");
    const QString source = MadeFile("shot", 20 * kMiB);
    ASSERT_TRUE(QDir().mkpath(folder + "/pc-ext"));
    ASSERT_TRUE(QFile::copy(source, folder + "/pc-ext/" + U7ShotSplitModelStore::kModelFile));
    qputenv("U7_MODEL_BASE", QUrl::fromLocalFile(folder).toString().toUtf8());

    auto& store = U7ShotSplitModelStore::Instance();
    Watched watched(store);
    store.EnsureReady();
    ASSERT_TRUE(watched.WaitForEnd());

    EXPECT_THAT(watched.ends, ElementsAre("ok"));
    EXPECT_EQ(test::ReadFile(U7ModelStore::ModelPath(U7ShotSplitModelStore::kModelFile)), test::ReadFile(source));
}

TEST(ModelStores, TheLookupPrefersTheUserFolderAndReportsAbsentFiles)
{
    ASSERT_TRUE(QDir::setCurrent(ScratchPath("working/")));
    const char* name = U7FacePrivacyModelStore::kEmbedFile;
    EXPECT_EQ(U7FacePrivacyEngine::FindModelFile(name), "");
    EXPECT_EQ(U7FacePrivacyEngine::FindModelFile(""), "");
    const QString inWorkingFolder = test::WriteFile(QDir::current().filePath(QString("models/") + name), "w");
    EXPECT_EQ(U7FacePrivacyEngine::FindModelFile(name), QDir::cleanPath(inWorkingFolder));
    test::WriteFile(U7ModelStore::ModelPath(name), "u");
    EXPECT_EQ(U7FacePrivacyEngine::FindModelFile(name), U7ModelStore::ModelPath(name));
    EXPECT_EQ(U7FacePrivacyModelStore::ModelUrl(name), U7FacePrivacyModelStore::ModelUrl(QString(name)));
}

} // namespace
