/*
 * Runs the model stores through whole requests: a test lays out files or a scripted server, calls
 * EnsureReady, and lets events run until the store's ready signal arrives. Watched records what
 * the store says, GoodModel supplies files that the stores accept, and Spoil ruins an installed
 * one. The stores are singletons, so a recorder is connected before the request it observes, and a
 * load delay set by a test is lifted before that test can return early. A look that loads a file
 * belongs on a worker thread, which is why readiness is mostly asked through OffTheWindow. Results
 * are judged by the signals, the files in the model folder and the requests the server counted.
 */
#include "aimodels/U7LocalAi.h"
#include "aimodels/U7ModelStore.h"
#include "faces/U7FacePrivacyEngine.h"
#include "foundation/SceneLock.h"
#include "shots/U7ShotBoundaryDetector.h"
#include "support/ChildTest.h"
#include "support/ModelServer.h"
#include "support/Sandbox.h"
#include "support/SignalLog.h"
#include "support/ThreadChecker.h"
#include "support/Wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using test::ScratchPath;
using testing::ElementsAre;

// The megabyte of the progress texts: a file of 3145728 bytes is shown as 3.0 MB.
constexpr qint64 kMiB = 1024 * 1024;

/// A file that the stores take for the model of that name: the real one where the shared models folder has it, else
/// the stand-in. Empty when neither can be had here.
QString GoodModel(const QString& name)
{
    // Each name is resolved once per process. An empty result is kept as well, so a model that
    // could not be had is not sought again by later tests.
    static std::map<QString, QString> made;
    if (const auto known = made.find(name); known != made.end())
        return known->second;
    QString path = test::SharedModelAs(name);
    const QString standIn = "tests/support/models/" + QFileInfo(name).completeBaseName() + ".py";
    if (path.isEmpty() && QFileInfo::exists(test::SourcePath(standIn)))
        path = test::MakeStandInModel(name);
    made[name] = path;
    return path;
}

/// Why a test that needs these files is skipped; empty when all can be had.
QString MissingModels(std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        if (GoodModel(name).isEmpty())
            return QString("no file for %1: the shared models folder beside the source tree is absent").arg(name);
    }
    return {};
}

// This has to be a macro: GTEST_SKIP returns from the function it stands in, and from a helper it
// would leave only the helper while the test went on. The do-while makes it one statement, so it
// can be the body of a loop without braces.
#define VELDRA_NEED_MODELS(...)                                                                                        \
    do {                                                                                                               \
        if (const QString why = MissingModels({__VA_ARGS__}); !why.isEmpty())                                          \
            GTEST_SKIP() << why.toStdString();                                                                         \
    } while (false)

/// What a store said while this lives: its progress and its ends, as "ok" or "failed: message".
struct Watched {
    // Connect before calling EnsureReady, because some requests are answered inside that call and
    // their signals would be missed. The handlers hold this object's address, so it has to stay
    // where it was built.
    explicit Watched(U7ModelStore& store)
    {
        // Both lists grow together, so one index names the percent and the text of the same
        // signal. The queue test relies on this when it looks up the percent by the position of a
        // text.
        QObject::connect(&store, &U7ModelStore::progressChanged, &context, [this](int percent, const QString& text) {
            progress << percent;
            texts << text;
        });
        QObject::connect(&store, &U7ModelStore::ready, &context,
                         [this](bool ok, const QString& message) { ends << (ok ? "ok" : "failed: " + message); });
    }

    // Returns at once if an end has already been recorded, and counts a failure as an end too.
    // Callers therefore still check what ends holds.
    bool WaitForEnd()
    {
        return test::WaitUntil([this] { return !ends.isEmpty(); });
    }

    QList<int> progress;
    QStringList texts;
    QStringList ends;
    // Receiver of both connections, which cuts them when it is destroyed. As the last member it
    // goes first, so no signal can reach the lists after they are gone.
    QObject context;
};

QStringList ModelFolderFiles()
{
    // Hidden files are listed too, so that a partial download left under a dotted name would also
    // be noticed. The order by name lets callers compare with a sorted list.
    return QDir(U7ModelStore::ModelDir()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

/// A copy of a good model that is no longer one: as long, but its bytes after the first few kilobytes are gone.
void Spoil(const QString& path)
{
    // The length stays the same, so a look at the size alone cannot notice the damage: of 10000
    // bytes the first 4096 stay and 5904 become zero. The file must be longer than 4096 bytes, or
    // the count to replace would not be positive.
    QByteArray bytes = test::ReadFile(path);
    bytes.replace(4096, bytes.size() - 4096, QByteArray(bytes.size() - 4096, '\0'));
    test::WriteFile(path, bytes);
}

/// Asked as the features' workers ask: a look that loads a file never runs on the window's thread.
bool OffTheWindow(bool (*ready)())
{
    // Takes a plain function pointer, which the static readiness checks of the stores fit
    // directly. The calling test gets the worker's answer back as the result.
    return test::OnWorker([ready] { return ready(); });
}

// One store as the shared test sees it. The store is given as a function and not as a reference,
// so building the list of cases does not yet call Instance().
struct StoreCase {
    const char* name;
    U7ModelStore& (*store)();
    bool (*ready)();
    std::vector<const char*> files;
};

// Holds no state of its own; it only carries the parameter, and each test body runs once for each
// StoreCase.
class EveryStore : public testing::TestWithParam<StoreCase> {};

TEST_P(EveryStore, DownloadsItsFilesFromTheModelServerAndSaysSo)
{
    // A case whose files cannot be had is skipped on its own, while the other stores' cases still
    // run.
    const StoreCase& store = GetParam();
    for (const char* name : store.files)
        VELDRA_NEED_MODELS(name);
    const test::ModelServer server;
    for (const char* name : store.files)
        server.Serve(name, GoodModel(name));
    // Asked directly on this thread, which works because no file is installed yet and so there is
    // nothing to load. After the download the verdict is already known, so the second direct call
    // loads nothing either.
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
    // Percentages may repeat but never fall, even where one file of the queue ends and the next
    // begins.
    EXPECT_TRUE(std::is_sorted(watched.progress.begin(), watched.progress.end()));
    // Leaves out the last value, the 100 checked above: before the end the bar stops at 99, so a
    // full bar cannot be seen while the files are still being checked or put in place.
    EXPECT_LE(*std::max_element(watched.progress.begin(), watched.progress.end() - 1), 99);
    QStringList names;
    for (const char* name : store.files) {
        names << name;
        EXPECT_EQ(test::ReadFile(U7ModelStore::ModelPath(name)), test::ReadFile(GoodModel(name))) << name;
        EXPECT_EQ(U7ModelStore::FindModelFile(name), U7ModelStore::ModelPath(name));
    }
    // ModelFolderFiles sorts by name, while the case lists its files in an order of its own.
    // Equality also shows that nothing else, such as a partial file, was left in the folder.
    names.sort();
    EXPECT_EQ(ModelFolderFiles(), names);

    // Once ready, a request answers at once, with nothing downloaded again.
    const Watched again(store.store());
    store.store().EnsureReady();
    // There is no wait before this check, so the signal must have come from within EnsureReady
    // itself.
    EXPECT_THAT(again.ends, ElementsAre("ok"));
    EXPECT_TRUE(again.progress.isEmpty());
    for (const char* name : store.files)
        EXPECT_EQ(server.Requests(name).size(), 1) << name;
}

// The last argument turns each case's name into part of the test's name, so the names have to be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Stores, EveryStore,
    testing::Values(StoreCase{"Beauty",
                              []() -> U7ModelStore& { return U7BeautyRetouchModelStore::Instance(); },
                              [] {
                                  // Both checks are needed for five files: the store's ModelsReady
                                  // is already true with the first three of them, as the queue
                                  // test below shows, and would not notice a missing body model.
                                  return U7BeautyRetouchModelStore::FaceModelsReady() &&
                                         U7BeautyRetouchModelStore::BodyModelsReady();
                              },
                              {U7BeautyRetouchModelStore::kYuNetFile, U7BeautyRetouchModelStore::kLandmarkerFile,
                               U7BeautyRetouchModelStore::kParsingFile, U7BeautyRetouchModelStore::kPersonDetFile,
                               U7BeautyRetouchModelStore::kPoseFile}},
                    StoreCase{"FacePrivacy",
                              []() -> U7ModelStore& { return U7FacePrivacyModelStore::Instance(); },
                              U7FacePrivacyModelStore::ModelsReady,
                              {U7FacePrivacyModelStore::kYuNetFile, U7FacePrivacyModelStore::kEmbedFile}},
                    StoreCase{"Enhance",
                              []() -> U7ModelStore& { return U7EnhanceModelStore::Instance(); },
                              U7EnhanceModelStore::ModelsReady,
                              {U7EnhanceModelStore::kModelFile}},
                    StoreCase{"ShotSplit",
                              []() -> U7ModelStore& { return U7ShotSplitModelStore::Instance(); },
                              U7ShotSplitModelStore::ModelsReady,
                              {U7ShotSplitModelStore::kModelFile}}),
    [](const auto& info) { return std::string(info.param.name); });

// Three of the five files are installed, so the queue has two entries and each takes half of the
// bar: the first starts at 0 and the second at 50. Were the installed files counted, the texts
// would speak of five.
TEST(ModelStores, AQueueCountsOnlyTheFilesStillMissing)
{
    using Store = U7BeautyRetouchModelStore;
    VELDRA_NEED_MODELS(Store::kYuNetFile, Store::kLandmarkerFile, Store::kParsingFile, Store::kPersonDetFile,
                       Store::kPoseFile);
    const test::ModelServer server;
    for (const char* name : {Store::kYuNetFile, Store::kLandmarkerFile, Store::kParsingFile})
        ASSERT_TRUE(QFile::copy(GoodModel(name), U7ModelStore::ModelPath(name)));
    for (const char* name : {Store::kPersonDetFile, Store::kPoseFile})
        server.Serve(name, GoodModel(name));
    // The same store answers yes and no here: ModelsReady is content with the three copied files,
    // while BodyModelsReady needs the two still to be fetched.
    ASSERT_TRUE(OffTheWindow(Store::ModelsReady));
    ASSERT_FALSE(OffTheWindow(Store::BodyModelsReady));

    auto& store = Store::Instance();
    Watched watched(store);
    store.EnsureReady();
    // A second request while the first runs starts nothing and says nothing.
    store.EnsureReady();
    ASSERT_TRUE(watched.WaitForEnd());

    EXPECT_THAT(watched.ends, ElementsAre("ok"));
    EXPECT_TRUE(OffTheWindow(Store::BodyModelsReady));
    // Guards the lookups below: two opening texts, the first without a count and the second with
    // 1/2, and at least one more after them.
    ASSERT_GE(watched.texts.size(), 3);
    EXPECT_THAT(watched.texts.mid(0, 2), ElementsAre("正在下载美颜模型…", "正在下载美颜模型（1/2）…"));
    EXPECT_THAT(watched.progress.mid(0, 2), ElementsAre(0, 0));
    // indexOf gives -1 for a text that never came, so the assertion that follows keeps the index
    // into progress valid.
    const auto second = watched.texts.indexOf("正在下载美颜模型（2/2）…");
    ASSERT_GT(second, 0);
    EXPECT_EQ(watched.progress[second], 50) << "the second file begins half way";
    // Worked out as the store shows it, with one decimal: 5767168 bytes become 5.5. QString::arg
    // fills both places marked %1, so the text expected is the one at the end of the file, \"5.5 /
    // 5.5 MB\".
    const QString poseSize =
        QString::number(static_cast<double>(QFileInfo(GoodModel(Store::kPoseFile)).size()) / kMiB, 'f', 1);
    EXPECT_TRUE(watched.texts.contains(QString("正在下载美颜模型（2/2）…  %1 / %1 MB").arg(poseSize)))
        << watched.texts.join('\n').toStdString();
    // An installed file must not even be asked for, whereas a missing one is fetched exactly once.
    EXPECT_EQ(server.Requests(Store::kYuNetFile).size(), 0);
    EXPECT_EQ(server.Requests(Store::kPoseFile).size(), 1);
}

TEST(ModelStores, AFileTooSmallWhereItIsFoundFirstIsReplaced)
{
    const char* name = U7EnhanceModelStore::kModelFile;
    VELDRA_NEED_MODELS(name);
    // The models folder below the working folder is one of the places searched, so the test moves
    // to a scratch folder where it controls what is found there.
    ASSERT_TRUE(QDir::setCurrent(ScratchPath("working/")));
    const test::ModelServer server;
    server.Serve(name, GoodModel(name));
    // Nine bytes in the user's model folder, which is searched before the working folder. This
    // file hides the valid copy written next.
    test::WriteFile(U7ModelStore::ModelPath(name), "too small");
    // A valid copy further down the search list does not count.
    test::WriteFile(QDir::current().filePath(QString("models/") + name), test::ReadFile(GoodModel(name)));
    ASSERT_FALSE(OffTheWindow(U7EnhanceModelStore::ModelsReady));

    Watched watched(U7EnhanceModelStore::Instance());
    U7EnhanceModelStore::Instance().EnsureReady();
    ASSERT_TRUE(watched.WaitForEnd());

    EXPECT_THAT(watched.ends, ElementsAre("ok"));
    // The download has to land where the small file was. Had the store settled for the copy in the
    // working folder, the path would differ and the server would have no request.
    EXPECT_EQ(U7EnhanceModelStore::ResolvedModelPath(), U7ModelStore::ModelPath(name));
    EXPECT_EQ(test::ReadFile(U7EnhanceModelStore::ResolvedModelPath()), test::ReadFile(GoodModel(name)));
    EXPECT_EQ(server.Requests(name).size(), 1);
    EXPECT_EQ(watched.texts.first(), "正在下载超清模型…");
}

// What the server sends that is no model stays out of place, the user is told why, and the next request that finds a
// good file on the server makes the feature work.
TEST(ModelStores, WhatIsNoModelIsNotInstalledAndAGoodFileServedLaterIs)
{
    const char* name = U7ShotSplitModelStore::kModelFile;
    VELDRA_NEED_MODELS(name, U7FacePrivacyModelStore::kEmbedFile);
    // Serves twice: its length sets the size of the false page, and its bytes are the good file of
    // the last request.
    const QByteArray good = test::ReadFile(GoodModel(name));
    // As long as a model, so that only what it holds tells it apart.
    QByteArray page = "<!DOCTYPE html><html><body>Service under maintenance</body></html>";
    // Padding with spaces brings the page to the model's exact length, so the size check passes
    // and only loading can refuse it. The model must be longer than the bare page.
    page += QByteArray(good.size() - page.size(), ' ');
    auto& shots = U7ShotSplitModelStore::Instance();
    auto& enhance = U7EnhanceModelStore::Instance();
    // One row for each way a download can go wrong. The serve functions refer to name, good and
    // page, which therefore have to outlive the table. The message is compared as a beginning
    // only, so details that vary may follow it.
    const struct {
        const char* label;
        U7ModelStore& store;
        std::function<void(const test::ModelServer&)> serve;
        const char* message;
        bool progressed; ///< Whether the body counts as progress.
    } cases[] = {
        {"cut off half way", shots,
         [&](const test::ModelServer& server) {
             server.ServeBytes(name, good);
             server.Script(name, {.cut = true});
         },
         "下载错误: 连接在文件传完之前断开（transnetv2.onnx）", true},
        {"a server error with a page of its own", shots,
         [&](const test::ModelServer& server) {
             server.ServeBytes(name, good);
             // The error page is large on purpose: if its 300000 bytes were counted as the
             // model's, the percent would leave 0.
             server.Script(name, {.status = 500, .body = QByteArray(300'000, 'e')});
         },
         "下载错误: 服务器出错，请稍后重试（HTTP 500）", false},
        {"not on the server", shots, [](const test::ModelServer&) {},
         "下载错误: 服务器上没有 transnetv2.onnx（HTTP 404）", false},
        {"a short page", shots,
         [&](const test::ModelServer& server) { server.ServeBytes(name, "<html>not a model</html>"); },
         "下载的模型文件无效，请稍后重试。（transnetv2.onnx：只有 24 字节，这个模型至少有 20971520 字节）", true},
        {"a page as long as the model", shots, [&](const test::ModelServer& server) { server.ServeBytes(name, page); },
         "下载的模型文件无效，请稍后重试。（transnetv2.onnx：ONNX Runtime 无法把它当作模型加载）", true},
        {"another model", enhance,
         [&](const test::ModelServer& server) {
             // A sound model under another model's name. It loads without error, so only the shape
             // of its output shows that it does not belong to this store.
             server.Serve(U7EnhanceModelStore::kModelFile, GoodModel(U7FacePrivacyModelStore::kEmbedFile));
         },
         // The embedder's length is the served file's own: 128 values for the real one, 512 for the stand-in.
         "下载的模型文件无效，请稍后重试。（realesr-general-x4v3.onnx：它的输出 1x", true},
    };
    // Each round has its own server, so no scripted fault or served file carries over. The stores
    // are shared, so every round also shows that the failure before it left the store able to take
    // a new request. The row is const, but its store is a reference and can still be asked to
    // download.
    for (const auto& [label, store, serve, message, progressed] : cases) {
        SCOPED_TRACE(label);
        const test::ModelServer server;
        serve(server);
        Watched watched(store);
        store.EnsureReady();
        ASSERT_TRUE(watched.WaitForEnd());
        ASSERT_EQ(watched.ends.size(), 1) << watched.ends.join(" | ").toStdString();
        EXPECT_TRUE(watched.ends[0].startsWith(QString("failed: ") + message)) << watched.ends[0].toStdString();
        EXPECT_FALSE(store.IsDownloading());
        EXPECT_FALSE(OffTheWindow(U7ShotSplitModelStore::ModelsReady));
        EXPECT_FALSE(OffTheWindow(U7EnhanceModelStore::ModelsReady));
        // Hidden files count here as well, so refused bytes may not stay behind under a temporary
        // name either.
        EXPECT_THAT(ModelFolderFiles(), testing::IsEmpty());
        // Relies on at least one progress signal: even a download that fails at once first
        // announces 0 percent, and max_element needs a value to point at.
        if (!progressed)
            EXPECT_EQ(*std::max_element(watched.progress.begin(), watched.progress.end()), 0);
    }

    const test::ModelServer server;
    server.ServeBytes(name, good);
    Watched watched(shots);
    shots.EnsureReady();
    ASSERT_TRUE(watched.WaitForEnd());
    EXPECT_THAT(watched.ends, ElementsAre("ok"));
    // The signal alone is not taken as proof: the detector loads the installed file and runs it on
    // a window of zeros. Only success is checked, not the scores.
    U7ShotBoundaryDetector detector;
    std::string error;
    const std::vector<std::uint8_t> window(U7ShotBoundaryDetector::kWindowBytes);
    float centre[U7ShotBoundaryDetector::kCenterFrames];
    EXPECT_TRUE(detector.InferCenter(window.data(), centre, &error)) << error;
}

TEST(ModelStores, AnInstalledFileThatNoLongerLoadsIsDownloadedAgain)
{
    const char* name = U7FacePrivacyModelStore::kEmbedFile;
    VELDRA_NEED_MODELS(U7FacePrivacyModelStore::kYuNetFile, name);
    for (const char* file : {U7FacePrivacyModelStore::kYuNetFile, name})
        ASSERT_TRUE(QFile::copy(GoodModel(file), U7ModelStore::ModelPath(file)));
    // This look finds both files good. Spoil then changes the bytes but not the length, and the
    // same question must turn to no, so an earlier verdict may not outlive the bytes it was given
    // for.
    ASSERT_TRUE(OffTheWindow(U7FacePrivacyModelStore::ModelsReady));
    Spoil(U7ModelStore::ModelPath(name));
    ASSERT_FALSE(OffTheWindow(U7FacePrivacyModelStore::ModelsReady));

    const test::ModelServer server;
    // Only the spoilt file is served. The other one is still good, and a request for it would show
    // up in the count at the end.
    server.Serve(name, GoodModel(name));
    Watched watched(U7FacePrivacyModelStore::Instance());
    U7FacePrivacyModelStore::Instance().EnsureReady();
    ASSERT_TRUE(watched.WaitForEnd());

    EXPECT_THAT(watched.ends, ElementsAre("ok"));
    EXPECT_TRUE(OffTheWindow(U7FacePrivacyModelStore::ModelsReady));
    EXPECT_EQ(test::ReadFile(U7ModelStore::ModelPath(name)), test::ReadFile(GoodModel(name)));
    EXPECT_EQ(server.Requests(U7FacePrivacyModelStore::kYuNetFile).size(), 0);
}

TEST(ModelStores, AnOlderDetectorExportIsNoDetectorAndTheReleaseReplacesIt)
{
    const char* name = U7FacePrivacyModelStore::kYuNetFile;
    VELDRA_NEED_MODELS(name, U7FacePrivacyModelStore::kEmbedFile);
    const QString older = test::SharedModelFile("face_detection_yunet_120x160.onnx");
    if (older.isEmpty())
        GTEST_SKIP() << "the older detector export is not in the shared models folder beside the source tree";
    // Put there by an earlier version, or by hand: it loads, but the detector reads none of its outputs.
    ASSERT_TRUE(QFile::copy(older, U7ModelStore::ModelPath(name)));
    // The second file of the store is a good one, so the verdict below depends on the detector
    // alone.
    ASSERT_TRUE(QFile::copy(GoodModel(U7FacePrivacyModelStore::kEmbedFile),
                            U7ModelStore::ModelPath(U7FacePrivacyModelStore::kEmbedFile)));
    EXPECT_FALSE(OffTheWindow(U7FacePrivacyModelStore::ModelsReady));
    EXPECT_FALSE(OffTheWindow(U7BeautyRetouchModelStore::FaceModelsReady));

    auto& store = U7FacePrivacyModelStore::Instance();
    {
        // The block ends this server and its recorder before the second request. Here the server
        // offers the same unsuitable export, so the refusal is shown for a downloaded file as well
        // as for an installed one.
        const test::ModelServer server;
        server.Serve(name, older);
        Watched watched(store);
        store.EnsureReady();
        ASSERT_TRUE(watched.WaitForEnd());
        ASSERT_EQ(watched.ends.size(), 1);
        EXPECT_TRUE(watched.ends[0].startsWith(
            "failed: 下载的模型文件无效，请稍后重试。（face_detection_yunet_2023mar.onnx：它有 3 个输出"))
            << watched.ends[0].toStdString();
        EXPECT_FALSE(OffTheWindow(U7FacePrivacyModelStore::ModelsReady));
    }

    const test::ModelServer server;
    server.Serve(name, GoodModel(name));
    Watched watched(store);
    store.EnsureReady();
    ASSERT_TRUE(watched.WaitForEnd());
    EXPECT_THAT(watched.ends, ElementsAre("ok"));
    EXPECT_EQ(test::ReadFile(U7ModelStore::ModelPath(name)), test::ReadFile(GoodModel(name)));
    EXPECT_EQ(server.Requests(U7FacePrivacyModelStore::kEmbedFile).size(), 0);
    // Goes one step past the store's verdict: the engine itself has to load the files that the
    // store accepted.
    std::string error;
    EXPECT_TRUE(U7FacePrivacyEngine::Instance().EnsureLoaded(&error)) << error;
}

// Files installed before this run are loaded to tell whether they are models, which takes a while: a request returns
// at once, and one look on the store's worker answers every request made meanwhile.
TEST(ModelStores, ARequestOfFilesStillToBeLookedAtReturnsAtOnceAndOneLookAnswersEveryCaller)
{
    using Store = U7FacePrivacyModelStore;
    VELDRA_NEED_MODELS(Store::kYuNetFile, Store::kEmbedFile);
    for (const char* name : {Store::kYuNetFile, Store::kEmbedFile})
        ASSERT_TRUE(QFile::copy(GoodModel(name), U7ModelStore::ModelPath(name)));
    auto& store = Store::Instance();
    // An empty optional means not looked at yet, which differs from a known false. ReadyIfKnown
    // can be asked on this thread because it does not load the files.
    EXPECT_EQ(store.ReadyIfKnown(), std::nullopt);
    // The counter runs on through the whole process, so only the difference from this value says
    // what the request loaded.
    const std::uint64_t loaded = U7ModelStoreCheck::FilesLoaded();
    // With loading held up for two seconds, a request that waited for it would exceed the one
    // second allowed below.
    U7LocalAi::SetTestLoadDelay(std::chrono::seconds(2));
    Watched first(store);
    Watched second(store);
    const test::HeldUpTime held;
    store.EnsureReady();
    store.EnsureReady();
    EXPECT_LT(held.Elapsed(), std::chrono::seconds(1));
    // True although no byte is being fetched: IsDownloading covers the whole request, including
    // the look at files already installed.
    EXPECT_TRUE(store.IsDownloading());
    EXPECT_TRUE(first.ends.isEmpty());
    // The result is kept and the delay lifted before the assertion, because a failed assertion
    // returns from the test and would leave the delay set for those that follow.
    const bool ended = first.WaitForEnd();
    U7LocalAi::SetTestLoadDelay({});
    ASSERT_TRUE(ended);
    // Gives a second answer time to appear. Two requests were made, yet each recorder must hold
    // exactly one end.
    test::RunEventsFor(std::chrono::milliseconds(200));
    EXPECT_THAT(first.ends, ElementsAre("ok"));
    EXPECT_THAT(second.ends, ElementsAre("ok"));
    EXPECT_TRUE(first.progress.isEmpty()) << "nothing was downloaded";
    // Two files and two requests give 2 loads; a look for each request would give 4.
    EXPECT_EQ(U7ModelStoreCheck::FilesLoaded() - loaded, 2);
    EXPECT_EQ(store.ReadyIfKnown(), true);
    EXPECT_FALSE(store.IsDownloading());
}

// The verdict found belongs to the file as it was looked at: one replaced meanwhile is looked at again.
TEST(ModelStores, AFileSpoiltWhileItIsLookedAtIsLookedAtAgainAndDownloaded)
{
    const char* name = U7EnhanceModelStore::kModelFile;
    VELDRA_NEED_MODELS(name);
    const test::ModelServer server;
    server.Serve(name, GoodModel(name));
    ASSERT_TRUE(QFile::copy(GoodModel(name), U7ModelStore::ModelPath(name)));
    auto& store = U7EnhanceModelStore::Instance();
    U7LocalAi::SetTestLoadDelay(std::chrono::seconds(2));
    Watched watched(store);
    store.EnsureReady();
    // The moment matters: the file has to change after its load has begun and before the delay is
    // lifted. Spoilt any earlier, it would merely be a bad file found by the first look.
    ASSERT_TRUE(test::WaitUntil([] { return U7LocalAi::LoadingUnderTestDelay(); }));
    Spoil(U7ModelStore::ModelPath(name));
    U7LocalAi::SetTestLoadDelay({});
    ASSERT_TRUE(watched.WaitForEnd());

    EXPECT_THAT(watched.ends, ElementsAre("ok"));
    // The spoilt file was replaced by one download. A verdict carried over from the bytes seen
    // first would have ended the request with no download at all.
    EXPECT_EQ(server.Requests(name).size(), 1);
    EXPECT_EQ(test::ReadFile(U7ModelStore::ModelPath(name)), test::ReadFile(GoodModel(name)));
    EXPECT_EQ(store.ReadyIfKnown(), true);
}

TEST(ModelStores, ACancelWhileTheFilesAreLookedAtEndsTheRequestWithoutADownload)
{
    const char* name = U7EnhanceModelStore::kModelFile;
    VELDRA_NEED_MODELS(name);
    const test::ModelServer server;
    server.Serve(name, GoodModel(name));
    // Not a model, so a request that went on after the cancel would have to download. The count of
    // requests at the end would then give it away.
    test::WriteFile(U7ModelStore::ModelPath(name), QByteArray(2 * kMiB, 'x'));
    auto& store = U7EnhanceModelStore::Instance();
    U7LocalAi::SetTestLoadDelay(std::chrono::seconds(2));
    Watched watched(store);
    store.EnsureReady();
    ASSERT_TRUE(store.IsDownloading());
    store.Cancel();
    const bool ended = watched.WaitForEnd();
    U7LocalAi::SetTestLoadDelay({});
    ASSERT_TRUE(ended);
    EXPECT_THAT(watched.ends, ElementsAre("failed: 下载已取消"));
    EXPECT_FALSE(store.IsDownloading());
    // A request sent late would need a moment to reach the server, so events run on before the
    // count is read.
    test::RunEventsFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(server.Requests(name).isEmpty());
}

// The structural guard of the rule above: in the tests, a file loaded to check it on the window's thread ends the run.
TEST(ModelStores, AFileLoadedToCheckItOnTheWindowsThreadEndsTheRun)
{
    const char* name = U7EnhanceModelStore::kModelFile;
    VELDRA_NEED_MODELS(name);
    ASSERT_TRUE(QFile::copy(GoodModel(name), U7ModelStore::ModelPath(name)));
    // Without this check in force the call below would simply load the file and return, and the
    // death expected there would not happen.
    ASSERT_TRUE(scene_waits::ChecksSceneWaits()) << "the tests run with the check on";
    // The call runs in a child process, which is the one that ends. Nothing it does reaches this
    // process, so the look on the worker below is still the first one here.
    EXPECT_DEATH(U7EnhanceModelStore::ModelsReady(), "is loaded to check it on the window's thread");
    // Looked at on a worker, the file's verdict is then read on the window's thread without loading it again.
    EXPECT_TRUE(OffTheWindow(U7EnhanceModelStore::ModelsReady));
    const std::uint64_t loaded = U7ModelStoreCheck::FilesLoaded();
    EXPECT_TRUE(U7EnhanceModelStore::ModelsReady());
    EXPECT_EQ(U7ModelStoreCheck::FilesLoaded(), loaded);
}

// The child's half of the test below: a program that quits while the first of its two face models is looked at, and
// then says whether a look is still under way and how many files were loaded.
constexpr char kChildQuits[] = "VELDRA_CHILD_QUITS_WHILE_MODELS_ARE_LOOKED_AT";

// Returns whether this process is the child. The test must then return at once, or the child would
// go on to start a child of its own.
bool QuitAsChild()
{
    if (!test::ChildTest::PlaysChild(kChildQuits))
        return false;
    using Store = U7FacePrivacyModelStore;
    for (const char* name : {Store::kYuNetFile, Store::kEmbedFile})
        QFile::copy(GoodModel(name), U7ModelStore::ModelPath(name));
    const std::uint64_t loaded = U7ModelStoreCheck::FilesLoaded();
    U7LocalAi::SetTestLoadDelay(std::chrono::seconds(2));
    Store::Instance().EnsureReady();
    if (!test::WaitUntil([] { return U7LocalAi::LoadingUnderTestDelay(); }))
        qFatal("the first file was never loaded");
    // Queued and not called directly, since a quit before the event loop runs has no effect. It is
    // delivered as soon as exec starts, while the first file is still held up.
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
    // Read straight after the loop ends and before the delay is lifted, so a load that the quit
    // did not wait for would still be seen.
    const bool loading = U7LocalAi::LoadingUnderTestDelay();
    test::ChildTest::Say(QString("quit with %1 loading, %2 loaded")
                             .arg(loading ? 1 : 0)
                             .arg(U7ModelStoreCheck::FilesLoaded() - loaded)
                             .toUtf8());
    U7LocalAi::SetTestLoadDelay({});
    return true;
}

// A look still under way when the program quits would go on while the statics it uses are destroyed: the quit waits
// for the file being loaded, and no other file is loaded after it.
TEST(ModelStores, AQuitWaitsForTheFileBeingLookedAtAndLooksAtNoOther)
{
    if (QuitAsChild())
        return;
    VELDRA_SKIP_UNDER_THREAD_CHECKER_FOR_QPROCESS();
    VELDRA_NEED_MODELS(U7FacePrivacyModelStore::kYuNetFile, U7FacePrivacyModelStore::kEmbedFile);
    test::ChildTest child(kChildQuits, "quit");
    // 0 loading means that the quit waited for the file in hand; 1 loaded means that the second of
    // the two files was not begun.
    EXPECT_EQ(child.LineAfter("quit with "), "0 loading, 1 loaded");
    child.Finish();
}

TEST(ModelStores, WithoutAModelSourceARequestFailsAtOnceAndSaysWhereToSetIt)
{
    const test::ModelServer server;
    // There is something to fetch, so a store that passed over the empty setting and used the
    // server would leave a request behind.
    server.ServeBytes(U7ShotSplitModelStore::kModelFile, "anything");
    // Set, and empty, wins over the server's address.
    qputenv("U7_MODEL_BASE", "");
    auto& store = U7ShotSplitModelStore::Instance();
    Watched watched(store);
    store.EnsureReady();

    // Nothing has waited for events since the request, so the failure must have been signalled
    // inside EnsureReady.
    ASSERT_EQ(watched.ends.size(), 1) << "at once";
    EXPECT_TRUE(watched.ends[0].startsWith("failed: 未设置模型来源")) << watched.ends[0].toStdString();
    EXPECT_TRUE(watched.ends[0].contains("U7_MODEL_BASE"));
    EXPECT_FALSE(store.IsDownloading());
    EXPECT_TRUE(watched.progress.isEmpty());
    // This wait is meant to run out: a single request within the 300 milliseconds would make it
    // true and fail the test.
    EXPECT_FALSE(test::WaitUntil([&] { return !server.Requests(U7ShotSplitModelStore::kModelFile).isEmpty(); },
                                 std::chrono::milliseconds(300)));
}

TEST(ModelStores, ACancelledDownloadLeavesNoFile)
{
    const test::ModelServer server;
    server.ServeBytes(U7EnhanceModelStore::kModelFile, QByteArray(4 * kMiB, 'e'));
    // The fault holds for every request of this file, so asking again could not complete the
    // download before the cancel.
    server.Script(U7EnhanceModelStore::kModelFile, {.hang = true, .cut = true, .times = test::Fault::kAlways});
    auto& store = U7EnhanceModelStore::Instance();
    Watched watched(store);
    store.EnsureReady();
    // Cancelling only once the server has the request makes sure that a running download is
    // stopped, not one still waiting to start.
    ASSERT_TRUE(test::WaitUntil([&] { return server.Requests(U7EnhanceModelStore::kModelFile).size() == 1; }));
    store.Cancel();
    ASSERT_TRUE(watched.WaitForEnd());

    EXPECT_THAT(watched.ends, ElementsAre("failed: 下载已取消"));
    EXPECT_THAT(ModelFolderFiles(), testing::IsEmpty());
    // The percent kept by the store outlives the request, and after a cancel it must not claim a
    // finished download.
    EXPECT_LT(store.LastPercent(), 100);
}

TEST(ModelStores, AFolderOnThisMachineServesAsTheModelBase)
{
    const char* name = U7ShotSplitModelStore::kModelFile;
    VELDRA_NEED_MODELS(name);
    // The space and the non-Latin letters are deliberate: the folder has to survive the way into a
    // URL, through the environment as UTF-8 and back to a path.
    const QString folder = ScratchPath("model folder 模型");
    // The models lie in pc-ext below the base and not in the base itself, for a folder on disk as
    // in the address the store builds.
    ASSERT_TRUE(QDir().mkpath(folder + "/pc-ext"));
    ASSERT_TRUE(QFile::copy(GoodModel(name), folder + "/pc-ext/" + name));
    qputenv("U7_MODEL_BASE", QUrl::fromLocalFile(folder).toString().toUtf8());

    auto& store = U7ShotSplitModelStore::Instance();
    Watched watched(store);
    store.EnsureReady();
    ASSERT_TRUE(watched.WaitForEnd());
    EXPECT_THAT(watched.ends, ElementsAre("ok"));
    EXPECT_EQ(test::ReadFile(U7ModelStore::ModelPath(name)), test::ReadFile(GoodModel(name)));

    // A file missing from the folder is named.
    Watched missing(U7EnhanceModelStore::Instance());
    // The base still points to the folder, which holds only the other store's model.
    U7EnhanceModelStore::Instance().EnsureReady();
    ASSERT_TRUE(missing.WaitForEnd());
    EXPECT_THAT(missing.ends, ElementsAre("failed: 下载错误: 没有 realesr-general-x4v3.onnx"));
}

TEST(ModelStores, AFifoInTheModelFolderIsRefusedAndHoldsNoDownload)
{
    const char* name = U7EnhanceModelStore::kModelFile;
    const QString folder = ScratchPath("model folder");
    ASSERT_TRUE(QDir().mkpath(folder + "/pc-ext"));
    const QString model = folder + "/pc-ext/" + name;
    // Opening a FIFO to read normally blocks until someone writes to it, and nobody does here. A
    // downloader that simply opened the path would hang, so it has to look at the kind of file
    // first.
    ASSERT_EQ(mkfifo(QFile::encodeName(model).constData(), 0600), 0);
    qputenv("U7_MODEL_BASE", QUrl::fromLocalFile(folder).toString().toUtf8());
    auto& store = U7EnhanceModelStore::Instance();

    Watched refused(store);
    store.EnsureReady();
    ASSERT_TRUE(refused.WaitForEnd());
    EXPECT_THAT(refused.ends, ElementsAre("failed: 下载错误: realesr-general-x4v3.onnx 不是普通文件，无法读取"));
    EXPECT_THAT(ModelFolderFiles(), testing::IsEmpty());

    // The downloader is free for the next one.
    ASSERT_TRUE(QFile::remove(model));
    // The FIFO had to be removed first, since opening it for writing would wait for a reader.
    // These five bytes are refused as an invalid model, a different failure from the one above,
    // which shows that this time the file was read.
    test::WriteFile(model, "short");
    Watched next(store);
    store.EnsureReady();
    ASSERT_TRUE(next.WaitForEnd());
    EXPECT_TRUE(next.ends.value(0).startsWith("failed: 下载的模型文件无效")) << next.ends.value(0).toStdString();
}

TEST(ModelStores, TheLookupPrefersTheUserFolderAndReportsAbsentFiles)
{
    // Keeps a models folder in the real working folder from answering the lookups that must find
    // nothing.
    ASSERT_TRUE(QDir::setCurrent(ScratchPath("working/")));
    const char* name = U7FacePrivacyModelStore::kEmbedFile;
    EXPECT_EQ(U7ModelStore::FindModelFile(name), "");
    // An empty name gives an empty path, not the path of one of the folders searched.
    EXPECT_EQ(U7ModelStore::FindModelFile(""), "");
    // One byte is enough: the lookup goes by name and place and does not judge the content. That
    // is how a bad file in the first place can hide a good one further on.
    const QString inWorkingFolder = test::WriteFile(QDir::current().filePath(QString("models/") + name), "w");
    EXPECT_EQ(U7ModelStore::FindModelFile(name), QDir::cleanPath(inWorkingFolder));
    test::WriteFile(U7ModelStore::ModelPath(name), "u");
    EXPECT_EQ(U7ModelStore::FindModelFile(name), U7ModelStore::ModelPath(name));
    // The two overloads have to build the same address for the same name.
    EXPECT_EQ(U7FacePrivacyModelStore::ModelUrl(name), U7FacePrivacyModelStore::ModelUrl(QString(name)));
}

} // namespace
