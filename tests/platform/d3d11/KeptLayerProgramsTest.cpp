#include "LayerFixture.h"

#include "PlatformGlContext.h"
#include "d3d11/KeptPrograms.h"
#include "d3d11/ShaderBytecode.h"
#include "d3d11/ShaderStore.h"

#include "support/Sandbox.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <map>
#include <sys/stat.h>

using namespace layer_test;
using d3d11_detail::KeptPrograms;
using d3d11_detail::ShaderBytecode;
using d3d11_detail::ShaderStore;
using d3d11_detail::StoredShader;

namespace {

constexpr UINT kWidth = 8;
constexpr UINT kHeight = 4;

/// A picture that tells rows, columns and channels apart.
constexpr char kGradientShader[] = R"(
struct PSInput { float4 pos : SV_POSITION; float2 uv : TEXCOORD0; };
float4 main(PSInput input) : SV_TARGET { return float4(input.uv.x, input.uv.y * 0.5, 0.25, 1.0 - input.uv.x * 0.5); }
)";

QFileInfoList KeptFiles()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/shaders")
        .entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

/// The names of the translations that compiling the two shaders keeps, which the compiler also holds in memory for the
/// rest of the process and so does not read again. In a fresh home, before any device has drawn.
const QStringList& TranslationFiles()
{
    static const QStringList names = [] {
        Compile(kQuadVertexShader, "vs_5_0");
        Compile(kGradientShader, "ps_5_0");
        QStringList found;
        for (const QFileInfo& file : KeptFiles())
            found.push_back(file.fileName());
        return found;
    }();
    return names;
}

/// The files a device keeps of its programs.
QFileInfoList KeptProgramFiles()
{
    QFileInfoList files = KeptFiles();
    files.removeIf([](const QFileInfo& file) { return TranslationFiles().contains(file.fileName()); });
    return files;
}

ino_t InodeOf(const QFileInfo& file)
{
    struct stat status {};
    return stat(QFile::encodeName(file.absoluteFilePath()).constData(), &status) == 0 ? status.st_ino : 0;
}

/// What a device of its own draws with the gradient; its programs are kept by the time it returns.
std::vector<std::uint8_t> DrawnByADevice()
{
    TranslationFiles();
    Device gpu;
    EXPECT_TRUE(gpu);
    if (!gpu)
        return {};
    const auto target = gpu.Texture(kWidth, kHeight, {}, D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE);
    const auto view = gpu.TargetView(target.Get());
    const float clear[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    gpu.context->ClearRenderTargetView(view.Get(), clear);
    gpu.PrepareQuad(kGradientShader, view.Get(), kWidth, kHeight);
    gpu.DrawQuad();
    return gpu.Read(target.Get());
}

/// The key the quad's program is kept under: the driver's, as a context like a device's own tells it, and the two
/// translations.
QByteArray KeyOfTheQuadsProgram()
{
    const auto glslOf = [](const ComPtr<ID3DBlob>& blob) {
        return ShaderBytecode::Parse(blob->GetBufferPointer(), blob->GetBufferSize())->glsl;
    };
    const std::string vertex = glslOf(Compile(kQuadVertexShader, "vs_5_0"));
    const std::string pixel = glslOf(Compile(kGradientShader, "ps_5_0"));
    const auto context = platform::GlContext::Create(nullptr);
    if (!context || !context->MakeCurrent() || !platform::LoadGlEntryPoints(+[] { return true; }))
        return {};
    const auto kept = KeptPrograms::ForCurrentContext(ShaderStore::OfUser());
    const QByteArray key = kept ? kept->KeyOf({QByteArrayView(vertex.data(), qsizetype(vertex.size())),
                                               QByteArrayView(pixel.data(), qsizetype(pixel.size()))})
                                : QByteArray();
    context->DoneCurrent();
    return key;
}

TEST(KeptLayerPrograms, ALaterDeviceLoadsThemAndDrawsTheSame)
{
    const std::vector<std::uint8_t> first = DrawnByADevice();
    const QFileInfoList kept = KeptFiles();
    // The two stages known to compile, and their program.
    ASSERT_EQ(KeptProgramFiles().size(), 3);

    EXPECT_EQ(DrawnByADevice(), first);
    // A device that compiled or linked anything again would have kept it anew, under another inode.
    const QFileInfoList after = KeptFiles();
    ASSERT_EQ(after.size(), kept.size());
    for (qsizetype i = 0; i < kept.size(); ++i)
        EXPECT_EQ(InodeOf(after[i]), InodeOf(kept[i])) << after[i].fileName().toStdString();
}

TEST(KeptLayerPrograms, DamagedFilesAreCompiledAgainAndKeptWhole)
{
    const std::vector<std::uint8_t> first = DrawnByADevice();
    std::map<QString, qsizetype> wholeSizes;
    for (const QFileInfo& file : KeptProgramFiles()) {
        QByteArray bytes = test::ReadFile(file.absoluteFilePath());
        wholeSizes[file.fileName()] = bytes.size();
        bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x5a);
        test::WriteFile(file.absoluteFilePath(), bytes.left(bytes.size() * 3 / 4));
    }

    EXPECT_EQ(DrawnByADevice(), first);
    const QFileInfoList after = KeptProgramFiles();
    EXPECT_EQ(after.size(), std::ssize(wholeSizes));
    for (const QFileInfo& file : after)
        EXPECT_EQ(file.size(), wholeSizes[file.fileName()]) << file.fileName().toStdString();
}

TEST(KeptLayerPrograms, ABinaryThatTheDriverRefusesIsLinkedAgainFromStagesNotCompiledYet)
{
    const std::vector<std::uint8_t> first = DrawnByADevice();
    const QByteArray key = KeyOfTheQuadsProgram();
    ASSERT_TRUE(ShaderStore::OfUser()->Find(key));
    // A whole record, as another build of the driver would have kept it: the store finds it, the driver refuses it,
    // and both stages, taken as known to compile, are compiled only now.
    const StoredShader foreign{.code = {0x13, 0x88, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}, .messages = {}};
    ShaderStore::OfUser()->Keep(key, foreign);

    EXPECT_EQ(DrawnByADevice(), first);
    const std::optional<StoredShader> replaced = ShaderStore::OfUser()->Find(key);
    ASSERT_TRUE(replaced);
    EXPECT_NE(replaced->code, foreign.code);
}

TEST(KeptLayerPrograms, ACacheFolderThatCannotBeWrittenCostsOnlyTime)
{
    const std::vector<std::uint8_t> first = DrawnByADevice();
    const QString home = test::ScratchPath("home with no cache folder");
    ASSERT_TRUE(QDir().mkpath(home));
    qputenv("HOME", QFile::encodeName(home));
    // A file where the cache folder would be: nothing can be made in it, whoever runs the test.
    test::WriteFile(QStandardPaths::writableLocation(QStandardPaths::CacheLocation), "not a folder");

    for (int start = 0; start < 2; ++start)
        EXPECT_EQ(DrawnByADevice(), first);
    EXPECT_TRUE(KeptFiles().isEmpty());
}

} // namespace
