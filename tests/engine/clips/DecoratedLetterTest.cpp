#include "ClipTest.h"

#include "clips/U7DecoratedLetterClip.h"

namespace {

using DecoratedLetter = ClipTest;

QRect ImageOf(U7DecoratedLetterClip& clip)
{
    const auto [width, height] = clip.GetImageSize(0, 0);
    return {0, 0, width, height};
}

TEST_F(DecoratedLetter, EveryStyleHasRoomForItsTextAndItsPlates)
{
    const QStringList styles = U7DecoratedLetterPluginManager::GetInstance()->PluginRegistry::GetPluginList();
    ASSERT_FALSE(styles.isEmpty());
    for (const QString& style : styles) {
        SCOPED_TRACE(style.toStdString());
        auto& clip = Add<U7DecoratedLetterClip>(ResourceType::Decoratedletter, style);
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
    Edit(clip, {{"is_morror", "1"}});
    clip.SetParameters({});
    EXPECT_EQ(clip.GetSyncCount(), laidOut);

    Edit(clip, {{"text", "一\n二"}, {"plugin", "Dialog"}});
    EXPECT_GT(clip.GetSyncCount(), laidOut);
    EXPECT_EQ(clip.GetLineLayout().size(), 2u);
    EXPECT_FALSE(clip.GetBackgroundImage().isNull());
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

} // namespace
