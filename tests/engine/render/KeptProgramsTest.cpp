/*
 * Checks that OpenGL programs kept on disk draw the same bytes as programs compiled from source,
 * and that kept files which are damaged, refused by the driver or impossible to write lead back to
 * compiling. A test draws with a first start, which is gone before the next one begins, then looks
 * at or changes the kept files, and draws again with a later start. Pictures are compared byte for
 * byte; the files are compared by count, inode, size or stored code, depending on what the test is
 * after.
 */
#include "d3d11/ShaderStore.h"
#include "render/GlProgramBinaries.h"
#include "render/GpuResources.h"
#include "render/IU7RenderDevice.h"
#include "render/ShaderSource.h"
#include "render/U7OpenglContext.h"
#include "render/U7RenderDeviceFactory.h"

#include "support/LogCapture.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <sys/stat.h>

using d3d11_detail::ShaderStore;
using d3d11_detail::StoredShader;

namespace {

constexpr int kSide = 8;

// Worked out anew on each call rather than held in a constant, because the last test moves HOME
// and then expects the new place.
QString KeptFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/shaders";
}

// Sorted by name, so that two listings taken at different times can be compared index by index.
QFileInfoList KeptFiles()
{
    return QDir(KeptFolder()).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

// Replacing a file with a newly made one changes its inode even when name, size and bytes stay the
// same, which a comparison of contents would miss. The result is 0 when stat fails.
ino_t InodeOf(const QFileInfo& file)
{
    struct stat status {};
    return stat(QFile::encodeName(file.absoluteFilePath()).constData(), &status) == 0 ? status.st_ino : 0;
}

/// One start of the output's context: its programs compiled (or loaded), and what two of them draw.
class Start {
public:
    Start() : m_ready(m_context.SetUpContext(nullptr) && m_context.CompileAllShader())
    {
        m_device = U7RenderDeviceFactory::CreateOpenGLDevice(m_context);
        m_ready = m_ready && m_target.Ensure(*m_device, {kSide, kSide});
    }
    // Lets go of the picture and the target while the device they were made with is still there,
    // and of the device while its context is.
    ~Start()
    {
        m_picture = {};
        m_target = {};
        m_device.reset();
    }
    bool Ready() const { return m_ready; }
    U7OpenglContext& Context() { return m_context; }

    /// A picture of random pixels drawn by the image program, and again by the video program with every adjustment.
    std::vector<std::uint8_t> Draw()
    {
        // The fixed seed gives every start the same 256 random bytes, so a difference in the drawn
        // pictures comes from the programs.
        std::mt19937 random(11);
        std::vector<std::uint8_t> bytes(kSide * kSide * 4);
        for (std::uint8_t& byte : bytes)
            byte = static_cast<std::uint8_t>(random());
        EXPECT_TRUE(m_picture.Update(*m_device, {kSide, kSide, 4, 1, kSide * 4}, bytes.data()));

        std::vector<std::uint8_t> drawn;
        for (const U7GpuHandle program :
             {m_context.GetProgram(U7BuiltinProgram::Image), m_context.GetVideoProgramVariant(kEveryVideoAdjustment)}) {
            EXPECT_TRUE(program);
            m_target.BindAndClear({0.1f, 0.2f, 0.3f, 0.4f});
            m_device->SetViewport({0, 0, kSide, kSide});
            m_device->UseProgram(program);
            // Values away from 0 and 1 make a uniform that got lost in a loaded program show in
            // the pixels. Blending over an uneven clear colour brings the alpha in as well.
            m_device->SetImageDrawParams(
                {.scalar = {0.9f, 0.8f}, .scale = {1.1f, 0.95f}, .vf = 1, .f = 1, .useTexture = 1});
            m_device->SetVideoAdjustDrawParams(
                {.temperature = 0.3f, .saturation = 0.2f, .light = 0.1f, .contrast = 0.3f, .shadow = -0.1f});
            m_device->BindTexture2D(0, m_picture.Handle());
            m_device->DrawFullscreenQuad(true);
            std::vector<std::uint8_t> pixels(kSide * kSide * 4);
            EXPECT_TRUE(m_device->ReadRenderTarget(m_target.Target(), 0, 0, kSide, kSide, pixels.data()));
            drawn.insert(drawn.end(), pixels.begin(), pixels.end());
        }
        return drawn;
    }

private:
    // Comes before m_ready, whose initialiser already calls into the context, and before the
    // device, so that it is destroyed after it.
    U7OpenglContext m_context;
    bool m_ready;
    std::unique_ptr<IU7RenderDevice> m_device;
    GpuTarget m_target;
    GpuTexture m_picture;
};

/// What the first start in a fresh cache draws, every program compiled from its source.
std::vector<std::uint8_t> DrawnFromSource()
{
    Start first;
    EXPECT_TRUE(first.Ready());
    return first.Draw();
}

TEST(KeptPrograms, ALaterStartLoadsThemAndDrawsTheSame)
{
    const std::vector<std::uint8_t> fromSource = DrawnFromSource();
    const QFileInfoList kept = KeptFiles();
    // At least one file per built-in source; video variants may add more.
    ASSERT_GE(kept.size(), std::ssize(BuiltinProgramSources()));

    Start later;
    ASSERT_TRUE(later.Ready());
    EXPECT_EQ(later.Draw(), fromSource);
    // A start that compiled a program again would have kept it anew, under another inode.
    const QFileInfoList after = KeptFiles();
    ASSERT_EQ(after.size(), kept.size());
    for (qsizetype i = 0; i < kept.size(); ++i)
        EXPECT_EQ(InodeOf(after[i]), InodeOf(kept[i])) << after[i].fileName().toStdString();
}

TEST(KeptPrograms, DamagedFilesAreCompiledAgainAndKeptWhole)
{
    const std::vector<std::uint8_t> fromSource = DrawnFromSource();
    std::map<QString, QByteArray> whole;
    for (const QFileInfo& file : KeptFiles()) {
        QByteArray bytes = test::ReadFile(file.absoluteFilePath());
        whole[file.fileName()] = bytes;
        // For a file of 400 bytes, byte 200 is changed and 300 bytes are left, so the changed byte
        // survives the cut and the file is both altered and short. The intact copy is in the map
        // already.
        bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x5a);
        test::WriteFile(file.absoluteFilePath(), bytes.left(bytes.size() * 3 / 4));
    }

    {
        Start later;
        ASSERT_TRUE(later.Ready());
        EXPECT_EQ(later.Draw(), fromSource);
    }
    // A file cut from 400 to 300 bytes must be back at 400. A name that was not there before looks
    // up an empty array, so a new file with content fails too.
    for (const QFileInfo& file : KeptFiles())
        EXPECT_EQ(test::ReadFile(file.absoluteFilePath()).size(), whole[file.fileName()].size());
}

TEST(KeptPrograms, ABinaryThatTheDriverRefusesIsCompiledAgainAndReplaced)
{
    const std::vector<std::uint8_t> fromSource = DrawnFromSource();
    // Whole records, as another build of the driver would have kept them: the store finds them, the driver refuses.
    const StoredShader foreign{.code = {0x13, 0x88, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}, .messages = {}};
    QByteArray imageKey;
    {
        Start start;
        ASSERT_TRUE(start.Ready());
        const auto binaries = GlProgramBinaries::ForCurrentContext(ShaderStore::OfUser());
        ASSERT_TRUE(binaries);
        imageKey = binaries->KeyOf(LoadShaderSource(kVideoStage), LoadShaderSource(kImageFragment));
        QByteArray defines;
        // Adds one #define line per adjustment that is on, in table order. The key depends on the
        // source text, so this has to match what the start itself compiled.
        for (const auto& [feature, macro] : kVideoFeatureMacros) {
            if (kEveryVideoAdjustment.*feature)
                defines += QByteArray("#define ") + macro + '\n';
        }
        const QByteArray videoKey =
            binaries->KeyOf(LoadShaderSource(kVideoStage), LoadShaderSource(kVideoFragment, defines));
        // Proves that the key was rebuilt correctly. Under a wrong key the foreign record would
        // lie where no start looks, and the test would pass without a refusal.
        ASSERT_TRUE(ShaderStore::OfUser()->Find(videoKey));
        for (const QByteArray& key : {imageKey, videoKey})
            ShaderStore::OfUser()->Keep(key, foreign);
    }

    {
        // The refusal is the driver's answer, not an error of the frames drawn after it.
        const test::LogCapture log;
        Start later;
        ASSERT_TRUE(later.Ready());
        EXPECT_EQ(later.Draw(), fromSource);
        EXPECT_FALSE(log.Lines().join('\n').contains("OpenGL")) << log.Lines().join('\n').toStdString();
    }
    // The picture alone cannot show this: a start that compiled again without keeping the result
    // would draw the same.
    const std::optional<StoredShader> replaced = ShaderStore::OfUser()->Find(imageKey);
    ASSERT_TRUE(replaced);
    EXPECT_NE(replaced->code, foreign.code);
}

TEST(KeptPrograms, ACacheFolderThatCannotBeWrittenCostsOnlyTime)
{
    const std::vector<std::uint8_t> fromSource = DrawnFromSource();
    const QString home = test::ScratchPath("home with no cache folder");
    ASSERT_TRUE(QDir().mkpath(home));
    qputenv("HOME", QFile::encodeName(home));
    // A file where the cache folder would be: nothing can be made in it, whoever runs the test.
    test::WriteFile(QStandardPaths::writableLocation(QStandardPaths::CacheLocation), "not a folder");

    // The second start shows that the first one's failure to keep anything leaves nothing behind
    // that disturbs the next.
    for (int start = 0; start < 2; ++start) {
        Start unkept;
        ASSERT_TRUE(unkept.Ready());
        EXPECT_EQ(unkept.Draw(), fromSource);
    }
    EXPECT_TRUE(KeptFiles().isEmpty());
}

} // namespace
