/*
 * Checks how a material chooses its path, how name and type are derived from a path, and when
 * image copies share pixels.
 */
#include "clipmodel/U7Image.h"
#include "clipmodel/U7Material.h"

#include <QImage>
#include <gtest/gtest.h>

TEST(Material, OnlyARemoteOneUsesItsLocalCopy)
{
    // The upper-case scheme shows that case does not matter.
    for (const auto& [path, expected] : {std::pair("/a.mp4", "/a.mp4"), {"HTTPS://example.com/a.mp4", "/copy.mp4"}}) {
        U7Material material(ResourceType::Video, path, "a");
        EXPECT_EQ(material.GetFilePath(), path);
        material.SetLocalFilePath("/copy.mp4");
        EXPECT_EQ(material.GetFilePath(), expected);
    }
}

TEST(Material, NameAndTypeComeFromThePath)
{
    // A backslash takes precedence; a slash splits only where there is none.
    EXPECT_EQ(GetMediaName("C:\\dir\\sub/file.png"), "sub/file.png");
    EXPECT_EQ(GetMediaName("dir/file.png"), "file.png");
    EXPECT_EQ(GetMediaType("a.b/clip.MP4"), ResourceType::Video);
    EXPECT_EQ(GetMediaType("song.Flac"), ResourceType::Audio);
    EXPECT_EQ(GetMediaType("a.mp4/picture.webp"), ResourceType::None);
}

TEST(Image, CopiesShareTheBufferUntilItMustGrow)
{
    U7Image image;
    image.Initialize(2, 2);
    const U7Image copy = image;
    image.Initialize(1, 1, "\1\2\3\4");
    EXPECT_EQ(copy.ToQImage().pixel(0, 0), qRgba(1, 2, 3, 4));
    EXPECT_EQ(copy.ToQImage().pixel(1, 1), 0u);
    // Two pixels need 8 bytes, more than the 4 of the latest size, so the image gets a new buffer
    // although the first held 16. The copy keeps the old one.
    image.Initialize(2, 1, "\5\5\5\5\5\5\5\5");
    EXPECT_EQ(copy.Data()[0], 1);
    EXPECT_EQ(U7Image::FromQImage(copy.ToQImage()).ToQImage(), copy.ToQImage());
    image.Initialize(0, 10);
    EXPECT_EQ(image.Data(), nullptr);
    EXPECT_EQ(image.DataLength(), 0);
}
