/*
 * Checks how decorated-letter clips lay out their text, when they lay it out again, and what
 * remains when a style or its pictures cannot be had. The tests add a clip by the name of its
 * style and compare rectangles in the pixels of the clip's own image, which ImageOf starts at (0,
 * 0). The last test points the plugin manager, which is reached through static calls, at a scratch
 * folder, and has to point it back for the tests that follow.
 */
#include "ClipTest.h"

#include "PlatformPaths.h"
#include "clips/U7DecoratedLetterClip.h"
#include "plugins/U7DecoratedLetterPluginManager.h"

#include "support/PipeSwap.h"

#include <QDir>

#include <sys/stat.h>

namespace {

using DecoratedLetter = ClipTest;

QRect ImageOf(U7DecoratedLetterClip& clip)
{
    const auto [width, height] = clip.GetImageSize(0, 0);
    return {0, 0, width, height};
}

TEST_F(DecoratedLetter, EveryStyleHasRoomForItsTextAndItsPlates)
{
    // The qualified name calls the list of the base class PluginRegistry, even if the manager has
    // one of its own.
    const QStringList styles = U7DecoratedLetterPluginManager::GetInstance()->PluginRegistry::GetPluginList();
    ASSERT_FALSE(styles.isEmpty());
    for (const QString& style : styles) {
        SCOPED_TRACE(style.toStdString());
        auto& clip = Add<U7DecoratedLetterClip>(ResourceType::Decoratedletter, style);
        // A new clip comes with text of four different characters, and the width below counts on
        // the same four.
        EXPECT_EQ(clip.GetCharacterMap().size(), 4u);
        EXPECT_GE(clip.GetTextSizeX(), 4 * clip.GetCharacterWidth());
        // Offsets are cut to whole pixels.
        const QRect image = ImageOf(clip).adjusted(-1, -1, 1, 1);
        EXPECT_TRUE(image.contains(QRect(QPoint(0, clip.GetCenterOffset().y()), clip.GetTextBlock().Size())));
        if (clip.GetDesc().background.enabled) {
            const QPoint origin(clip.GetBackgroundOffsetPixelX(), clip.GetBackgroundOffsetPixelY());
            EXPECT_TRUE(image.contains(QRect(origin, clip.GetBackgroundSize())));
        }
        if (clip.GetDesc().frontground.enabled) {
            const QPoint origin(clip.GetFrontgroundOffsetPixelX(), clip.GetFrontgroundOffsetPixelY());
            EXPECT_TRUE(image.contains(QRect(origin, clip.GetFrontgroundSize())));
        }
    }
}

TEST_F(DecoratedLetter, IsLaidOutAgainOnlyWhenItsTextOrStyleChanges)
{
    auto& clip = Add<U7DecoratedLetterClip>(ResourceType::Decoratedletter, "Neon");
    EXPECT_GT(ImageOf(clip).width(), clip.GetTextSizeX()) << "the glow needs a margin";
    const std::int64_t laidOut = clip.GetSyncCount();
    // Edit sends the text and the plugin back unchanged beside the new key. An equal count
    // therefore shows that their values are compared, and that their mere presence in the map does
    // not cause a layout.
    Edit(clip, {{"is_morror", "1"}});
    clip.SetParameters({});
    EXPECT_EQ(clip.GetSyncCount(), laidOut);

    Edit(clip, {{"text", "一\n二"}, {"plugin", "Dialog"}});
    EXPECT_GT(clip.GetSyncCount(), laidOut);
    EXPECT_EQ(clip.GetLineLayout().size(), 2u);
    EXPECT_FALSE(clip.GetBackgroundImage().isNull());
    // For text 200 pixels wide the plate is 290 wide, and the next check wants the image to be no
    // larger than the plate.
    EXPECT_EQ(clip.GetBackgroundSize().width(), clip.GetTextSizeX() * 145 / 100);
    EXPECT_EQ(ImageOf(clip).size(), clip.GetBackgroundSize());
}

TEST_F(DecoratedLetter, AStyleThatIsNotInstalledKeepsItsNameAndText)
{
    auto& clip = Add<U7DecoratedLetterClip>(ResourceType::Decoratedletter, "Neon");
    Edit(clip, {{"text", "kept"}, {"plugin", "Uninstalled"}});
    auto& reopened = Reopened(clip);
    EXPECT_THAT(FullMap(reopened), testing::IsSupersetOf(ParamMap{{"text", "kept"}, {"plugin", "Uninstalled"}}));
    EXPECT_GE(ImageOf(reopened).height(), 10);
}

TEST_F(DecoratedLetter, AStyleWhosePicturesArePipesIsDrawnWithoutThemAndNothingWaits)
{
    const QString program = test::ScratchPath("program");
    const QString styles = program + "/decorated_letter_plugins";
    const QString pipe = styles + "/textures/pipe.png";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(pipe).path()));
    // Opening a pipe for reading blocks until something opens it for writing, so a loader that
    // simply opened this picture would hang.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    test::WriteFile(styles + "/Piped.json", R"({"name": "Piped", "type": "黑体", "width": 48, "color": "#FFFFFF",
        "font_texture": "textures/pipe.png",
        "enable_background": true, "background": {"alpha": 100, "width": 45, "height": 110, "source": 1,
                                                  "texture": "textures/pipe.png"},
        "enable_frontground": true, "frontground": {"alpha": 100, "source": 1, "texture": "textures/pipe.png"}})");
    U7DecoratedLetterPluginManager::OpenInstance(program);

    U7DecoratedLetterClip* clip = nullptr;
    EXPECT_TRUE(test::ReturnsWhileThePipeIsSilent(
        pipe, [&] { clip = &Add<U7DecoratedLetterClip>(ResourceType::Decoratedletter, "Piped"); }));
    // Put back before the first ASSERT that follows, which would leave the test at once and keep
    // the scratch styles for later tests.
    U7DecoratedLetterPluginManager::OpenInstance(platform::ProgramFolder());
    ASSERT_TRUE(clip);
    EXPECT_TRUE(clip->GetBackgroundImage().isNull());
    EXPECT_FALSE(clip->GetFrontgroundImage()->IsLoaded());
    EXPECT_EQ(clip->GetCharacterMap().size(), 4U) << "the text is laid out all the same";
    EXPECT_GE(ImageOf(*clip).height(), 10);
}

} // namespace
