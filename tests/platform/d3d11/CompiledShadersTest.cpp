/*
 * Checks that compiled shaders are kept on disk and that a kept file is used only when it is whole
 * and belongs to its key. The first tests go through Compile and the store in the user's cache
 * folder, one of them with a second process that shares the same home. The others call ShaderStore
 * directly on a scratch folder: they keep a shader, tamper with the files and look it up again.
 */
#include "LayerFixture.h"

#include "d3d11/ShaderStore.h"

#include "support/ChildTest.h"
#include "support/PipeSwap.h"
#include "support/Sandbox.h"
#include "support/ThreadChecker.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <functional>
#include <sys/stat.h>

using namespace layer_test;
using d3d11_detail::ShaderStore;
using d3d11_detail::StoredShader;

namespace {

// Carries the parent's home to the child process; when it is set, the test plays the child's part.
constexpr char kHomeToShare[] = "VELDRA_TEST_SHARED_HOME";

/// A source that no other test compiles, so that nothing of it is kept yet.
constexpr char kKeptShader[] = R"(
float4 main(float4 pos : SV_POSITION) : SV_TARGET { return float4(0.125, 0.375, 0.625, 1.0) * pos.w; }
)";

QFileInfoList KeptFiles(const QString& folder)
{
    // Hidden files count too, so a temporary file left behind would be noticed.
    return QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

QString UserStoreFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/shaders";
}

// Gives 0 when the file can't be examined.
ino_t InodeOf(const QString& path)
{
    struct stat status {};
    return stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

QByteArray DigestOf(ID3DBlob* code)
{
    return QCryptographicHash::hash(
               QByteArrayView(static_cast<const char*>(code->GetBufferPointer()), qsizetype(code->GetBufferSize())),
               QCryptographicHash::Sha256)
        .toHex();
}

/// What a fresh process that shares this test's home made of the kept shader: the digest of its byte code.
QByteArray CompiledInAFreshProcess()
{
    test::ChildTest fresh(kHomeToShare, QString::fromUtf8(qgetenv("HOME")));
    const std::optional<QByteArray> digest = fresh.LineAfter("code ");
    fresh.Finish();
    // A child that says nothing yields a text that equals no digest, so the comparison fails
    // instead of passing by accident.
    return digest.value_or("no answer");
}

TEST(CompiledShaders, AFreshProcessTakesThemFromTheDiskAndCompilesADamagedOneAgain)
{
    if (const auto home = test::ChildTest::PlaysChild(kHomeToShare)) {
        // Set before the first compile, so that the cache folder is looked up under the parent's
        // home.
        qputenv("HOME", home->toUtf8());
        const ComPtr<ID3DBlob> code = Compile(kKeptShader, "ps_5_0");
        test::ChildTest::Say("code " + (code ? DigestOf(code.Get()) : QByteArray("none")));
        return;
    }
    VELDRA_SKIP_UNDER_THREAD_CHECKER_FOR_QPROCESS();
    const ComPtr<ID3DBlob> code = Compile(kKeptShader, "ps_5_0");
    ASSERT_TRUE(code);
    const QFileInfoList kept = KeptFiles(UserStoreFolder());
    // Holds only while this process has compiled nothing else into this home; the single file must
    // be that of kKeptShader.
    ASSERT_EQ(kept.size(), 1);
    const QString path = kept.front().absoluteFilePath();
    const ino_t inode = InodeOf(path);

    // A process that compiled the source again would have written the file anew, under another inode.
    EXPECT_EQ(CompiledInAFreshProcess(), DigestOf(code.Get()));
    EXPECT_EQ(InodeOf(path), inode);

    const QByteArray whole = test::ReadFile(path);
    QByteArray damaged = whole;
    // One byte in the middle changes and the length doesn't, so the size alone can't give the
    // damage away.
    damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x5a);
    test::WriteFile(path, damaged);
    EXPECT_EQ(CompiledInAFreshProcess(), DigestOf(code.Get()));
    // The child's digest would be right even if the bad file stayed; this shows that the file was
    // written again.
    EXPECT_EQ(test::ReadFile(path), whole);
}

TEST(CompiledShaders, AFailedCompileIsNotKept)
{
    HRESULT result = S_OK;
    CompileErrors("float4 main() : SV_TARGET { return undeclared; }", "ps_5_0", &result);
    EXPECT_EQ(result, E_FAIL);
    EXPECT_TRUE(KeptFiles(UserStoreFolder()).isEmpty());
}

const StoredShader kShader{.code = {1, 2, 3, 4, 5, 6, 7, 8}, .messages = "test(1): warning: kept"};

TEST(ShaderStoreFiles, AStoreOnTheSameFolderFindsWhatAnotherKept)
{
    const QString folder = test::ScratchPath("store");
    // Each store here lives for one statement, so what the second finds can only come from the
    // folder.
    ShaderStore(folder).Keep("key", kShader);
    const std::optional<StoredShader> found = ShaderStore(folder).Find("key");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->code, kShader.code);
    EXPECT_EQ(found->messages, kShader.messages);
    EXPECT_FALSE(ShaderStore(folder).Find("another key"));
}

// A pipe in place of a kept file, which nobody writes, would hold the thread that draws for good.
TEST(ShaderStoreFiles, AreReadWithoutAnOpenThatCouldWait)
{
    const QString folder = test::ScratchPath("store");
    ShaderStore store(folder);
    store.Keep("key", kShader);
    const QFileInfoList kept = KeptFiles(folder);
    ASSERT_EQ(kept.size(), 1);
    const test::PipeAtWaitingOpen swap(kept.front().absoluteFilePath());
    std::optional<StoredShader> found;
    EXPECT_TRUE(swap.ReturnsWithoutWaiting([&] { found = store.Find("key"); }));
    EXPECT_FALSE(swap.Swapped()) << "an open that could wait came to the name";
    // Without this, a store that gave up on reading altogether would pass.
    ASSERT_TRUE(found);
    EXPECT_EQ(found->code, kShader.code);
}

// One way to spoil a kept file, with the name that its test gets.
struct Damage {
    const char* name;
    /// The damaged file, from the bytes of the file and of another key's.
    std::function<QByteArray(const QByteArray& own, const QByteArray& other)> apply;
};

class DamagedFile : public testing::TestWithParam<Damage> {};

TEST_P(DamagedFile, IsTakenAsAbsentAndRemoved)
{
    const QString folder = test::ScratchPath("store");
    ShaderStore store(folder);
    store.Keep("other", {.code = {9, 9, 9}, .messages = {}});
    // Listed while "other" is the only key, which is how its file is told from that of "key" later
    // on.
    const QFileInfoList other = KeptFiles(folder);
    store.Keep("key", kShader);
    QFileInfoList files = KeptFiles(folder);
    ASSERT_EQ(files.size(), 2);
    files.removeIf([&](const QFileInfo& file) { return file == other.front(); });
    const QString path = files.front().absoluteFilePath();
    test::WriteFile(path, GetParam().apply(test::ReadFile(path), test::ReadFile(other.front().absoluteFilePath())));

    EXPECT_FALSE(store.Find("key"));
    EXPECT_FALSE(QFile::exists(path));
    // Only the damaged file goes; the rest of the store stays usable.
    EXPECT_TRUE(store.Find("other"));
}

// Works on its own copy. XOR with 1 changes the byte whatever it was.
QByteArray Flipped(QByteArray bytes, qsizetype at)
{
    bytes[at] = char(bytes[at] ^ 1);
    return bytes;
}

// The positions 4 and 13 count from the start of the file, so they fit only the present layout and
// have to follow it. "AnotherKeysFile" is whole in itself and wrong only for the key asked for.
// The last argument names the tests, which may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Store, DamagedFile,
    testing::Values(
        Damage{"Empty", [](const QByteArray&, const QByteArray&) { return QByteArray(); }},
        Damage{"Truncated", [](const QByteArray& own, const QByteArray&) { return own.first(own.size() - 1); }},
        Damage{"AByteOfTheCodeChanged", [](const QByteArray& own, const QByteArray&) { return Flipped(own, 13); }},
        Damage{"ALengthChanged", [](const QByteArray& own, const QByteArray&) { return Flipped(own, 4); }},
        Damage{"AnotherKeysFile", [](const QByteArray&, const QByteArray& other) { return other; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShaderStoreFiles, KeepsNoMoreFilesThanItsBound)
{
    const QString folder = test::ScratchPath("store");
    ShaderStore store(folder, 4);
    for (int i = 0; i < 12; ++i)
        store.Keep(QByteArray::number(i), kShader);
    // Fewer than 4 is allowed, as a clean-up may remove more than one file, but the newest must
    // remain.
    EXPECT_LE(KeptFiles(folder).size(), 4);
    EXPECT_TRUE(store.Find("11"));
}

} // namespace
