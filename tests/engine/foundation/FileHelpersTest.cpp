/*
 * Exercises the path, file, folder and video probing helpers against real files in a scratch area.
 * Put creates the small files and the media helpers make recordings whose length and frame numbers
 * are known, so the expected values can be worked out by hand. Many cases pair a success with a
 * refusal and then look at the disk, to see that nothing else was touched.
 */
#include "foundation/DirectoryUtility.h"
#include "foundation/U7FileUtility.h"
#include "foundation/UserPrompts.h"
#include "media/U7videoUtility.h"
#include "media/VideoFileLimit.h"
#include "support/Media.h"
#include "support/Sandbox.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

using test::ReadFile;
using test::ScratchPath;

// The default content is a single byte, which the folder size checks count on.
QString Put(const QString& name, const QByteArray& contents = "x")
{
    return test::WriteFile(ScratchPath(name), contents);
}

TEST(Paths, AreTakenApart)
{
    for (const char* local : {"", "/a/b", "file:///a", "ftp:/a"})
        EXPECT_TRUE(U7FileUtility::IsLocalPath(local)) << local;
    // Leading blanks and upper case must not hide a web address.
    EXPECT_FALSE(U7FileUtility::IsLocalPath("  HTTPS://host/a"));

    // The query ends in .png to show that it takes no part in the suffix, and %20 must come back
    // as a blank. The path form joins host and port to the path with an extra slash, hence the
    // double one.
    const QString url = "http://host:81/a/b%20c.v2.mp4?x=y.png";
    EXPECT_EQ(U7FileUtility::GetFileNameFromUrl(url), "b c.v2.mp4");
    EXPECT_EQ(U7FileUtility::GetFileSuffixFromUrl(url), "mp4");
    EXPECT_EQ(U7FileUtility::GetFilePathFromUrl(url), "host:81//a/b c.v2.mp4");

    // Only the last dot counts, the dot is part of the result and the case is kept: a.tar.GZ gives
    // .GZ.
    const std::pair<const char*, const char*> extensions[] = {
        {"a.tar.GZ", ".GZ"}, {".rc", ""}, {"a.", "."}, {"/x.y/a", ""}};
    for (const auto& [path, extension] : extensions)
        EXPECT_EQ(U7FileUtility::GetFileExtension(path), extension) << path;
}

TEST(Paths, TakenNamesGetANumber)
{
    for (const char* name : {"d/片.a.mp4", "d/片.a(1).mp4", "d/b(1).mp4", "d/photos.old/x"})
        Put(name);
    const QString folder = ScratchPath("d");
    // The plain name and (1) are both taken, so (2) is next; the result comes without its
    // extension. For b.mp4 only b(1).mp4 exists, so the plain name is still free.
    EXPECT_EQ(U7FileUtility::EnsureNoDuplicatedFile(folder, "片.a.mp4"), "片.a(2)");
    EXPECT_EQ(U7FileUtility::EnsureNoDuplicatedFile(folder, "b.mp4"), "b");
    // A folder's name has no extension to set apart, so the number goes after the whole of
    // photos.old.
    EXPECT_EQ(U7FileUtility::EnsureNoDuplicatedDir(folder, "photos.old"), "photos.old(1)");
    EXPECT_EQ(DirectoryUtility::EnsureNoDuplicatedDir(folder), folder + "(1)");
}

TEST(Files, CopyAndMoveReplaceButNeverDestroyTheSource)
{
    const QString source = Put("from/片.txt", "new");
    const QString target = Put("to/片.txt", "old");
    EXPECT_EQ(U7FileUtility::CopyFile2(source, ScratchPath("to")), target);
    EXPECT_EQ(ReadFile(target), "new");
    // Copying into the folder the file is already in must be refused before the target is cleared,
    // or the source would be lost; the move below still needs it.
    EXPECT_EQ(U7FileUtility::CopyFile2(source, ScratchPath("from")), "");
    EXPECT_EQ(U7FileUtility::CopyFile2(ScratchPath("gone/片.txt"), ScratchPath("to")), "");
    EXPECT_FALSE(U7FileUtility::RemoveFile(ScratchPath("to")));

    // The target folders do not exist yet, so the move has to create them. The failed removal that
    // follows shows that the source is gone.
    EXPECT_TRUE(U7FileUtility::MoveFile(source, ScratchPath("to") + "/deep/er"));
    EXPECT_EQ(ReadFile(ScratchPath("to/deep/er/片.txt")), "new");
    EXPECT_FALSE(U7FileUtility::RemoveFile(source));
    EXPECT_TRUE(U7FileUtility::RemoveFile(target));
}

TEST(Files, AFailedWriteIsReportedAndKeepsTheOldText)
{
    const QString path = ScratchPath("a.txt");
    ASSERT_TRUE(U7FileUtility::writeStringToFile(path, "中😀\r\n"));
    // Four is neither the 9 bytes of the text in UTF-8 (3 + 4 + 2) nor its 5 UTF-16 units, as the
    // emoji takes two of those.
    EXPECT_EQ(U7FileUtility::getFileContentLength(path), 4);
    // Stays in force to the end of the test, so the longer write fails while the earlier text must
    // remain readable.
    const test::FullDisk disk(100);
    EXPECT_FALSE(U7FileUtility::writeStringToFile(path, QString(200, 'x')));
    EXPECT_EQ(U7FileUtility::readFileToQString(path), "中😀\n");
}

TEST(Folders, WalksAreSortedIncludeDotNamesAndSurviveLinkCycles)
{
    for (const char* name : {"t/b/1", "t/a/c/2", "t/.autosave/3"})
        Put(name, "1234");
    const QDir root(ScratchPath("t"));
    // The link points back to the root, so a walk that followed it would never come to an end.
    ASSERT_TRUE(QFile::link(root.path(), root.filePath("b/loop")));

    QStringList visited;
    DirectoryUtility::RecursiveTraverseDirectory(root, [&](const QDir& folder) { visited << folder.dirName(); });
    // A parent comes before its children and siblings are sorted, so c follows a and precedes b.
    // The size is three files of 4 bytes, 12.
    EXPECT_EQ(visited, QStringList({"t", ".autosave", "a", "c", "b"}));
    EXPECT_EQ(U7FileUtility::GetDirectorySize(root.path()), 12);

    // The target lies inside the source and already holds a file. The result is 12 copied bytes
    // plus the 1 byte kept, 13, so the copy neither empties its target nor copies it into itself.
    Put("t/b/copy/kept");
    ASSERT_TRUE(DirectoryUtility::copyDirectory(root.path(), root.filePath("b/copy")));
    EXPECT_EQ(ReadFile(root.filePath("b/copy/.autosave/3")), "1234");
    EXPECT_EQ(U7FileUtility::GetDirectorySize(root.filePath("b/copy")), 13);
}

TEST(Folders, RemovalTakesReadOnlyFoldersAndDoesNotFollowLinks)
{
    const QString outside = Put("outside/precious");
    Put("草稿/locked/.a");
    ASSERT_TRUE(QFile::link(ScratchPath("outside"), ScratchPath("草稿/link")));
    ASSERT_TRUE(QFile::link(ScratchPath("nowhere"), ScratchPath("草稿/dangling")));
    // Without write permission on the folder its entry cannot be unlinked by an ordinary user, so
    // removal has to restore the permission first.
    QFile::setPermissions(ScratchPath("草稿/locked"), QFile::ReadOwner | QFile::ExeOwner);

    EXPECT_TRUE(DirectoryUtility::removeDirectory(ScratchPath("草稿")));
    EXPECT_FALSE(QFile::exists(ScratchPath("草稿")));
    // The current folder becomes the one with the file to keep, so a removal that fell back to it
    // would show in the last check.
    QDir::setCurrent(ScratchPath("outside"));
    EXPECT_TRUE(DirectoryUtility::removeDirectory(""));
    EXPECT_TRUE(QFile::exists(outside));
}

TEST(Probing, DurationsFallBackToTheContainerAndToTheSound)
{
    const QString silent = test::MakeVideo("a.MP4", {.options = {"-f", "mp4"}});
    // The default recording lasts 2000 ms, which is 60 frames at 30 a second; at 25 a second the
    // same frames last 2400 ms. A sound file asked for as video gives the length of its sound,
    // while a silent video asked for as audio gives 0.
    const std::tuple<QString, ResourceType, int> cases[] = {
        {silent, ResourceType::Video, 2000},
        {silent, ResourceType::Audio, 0},
        {test::MakeVideo("a.flv", {.rate = "25", .options = {"-bf", "0"}}), ResourceType::Video, 2400},
        {test::MakeSound("a.wav", 1.5), ResourceType::Video, 1500},
        {test::MakeVideo("a.mkv"), ResourceType::Video, 0},
        {Put("damaged.mp4"), ResourceType::Video, 0},
    };
    for (const auto& [path, type, ms] : cases)
        EXPECT_EQ(U7videoUtility::GetMediaDuration(path, type), ms) << path.toStdString();
}

TEST(Probing, GivesTheSizeAndFrames)
{
    const QString path = test::MakeVideo("a.mp4");
    U7videoUtility::MediaInfo info;
    EXPECT_FALSE(U7videoUtility::GetMediaInfo(test::MakeSound("a.wav", 0.1), info));
    ASSERT_TRUE(U7videoUtility::GetMediaInfo(path, info));
    EXPECT_EQ(QSize(info.width, info.height), QSize(320, 180));

    QImage image;
    // 1500 ms at 30 frames a second is frame 45. The 320x180 picture comes back at half size, with
    // its proportions kept.
    ASSERT_TRUE(U7videoUtility::GetFrameData(path, 1500, 7, 90, image));
    EXPECT_EQ(image.size(), QSize(160, 90));
    EXPECT_EQ(test::NumberOf(image), 45);
    std::int64_t duration = -1;
    ASSERT_TRUE(U7videoUtility::GetFrameData(path, duration, image));
    EXPECT_EQ(std::pair(duration, test::NumberOf(image)), std::pair(std::int64_t{2000}, 0));
    EXPECT_FALSE(U7videoUtility::GetFrameData(Put("damaged.mp4"), duration, image));
    // The failed call overwrites the 2000 left by the one before, so no stale duration remains.
    EXPECT_EQ(duration, 0);
}

TEST(Probing, TheLimitCheckCountsWholeUnitsAndSaysWhichLimitIsBroken)
{
    QStringList warnings;
    UserPrompts::Current().warn = [&warnings](QWidget*, const QString&, const QString& text) { warnings << text; };
    // At 30 frames a second 87 frames last 2.9 s, which counts as 2 whole seconds: within a limit
    // of 2, over a limit of 1. The large file is one byte short of 3 MB and counts as 2 MB in the
    // same way.
    const QString video = test::MakeVideo("a.mp4", {.frames = 87});
    const QString large = Put("large.mp4", QByteArray((3 << 20) - 1, 'x'));

    EXPECT_TRUE(U7FileUtility::CheckVideoFileLimit(nullptr, video, 1, 2));
    EXPECT_TRUE(U7FileUtility::CheckVideoFileLimit(nullptr, large, 2, 0));
    EXPECT_FALSE(U7FileUtility::CheckVideoFileLimit(nullptr, ScratchPath("missing.mp4"), 0, 0));
    EXPECT_FALSE(U7FileUtility::CheckVideoFileLimit(nullptr, video, 0, 1));
    EXPECT_FALSE(U7FileUtility::CheckVideoFileLimit(nullptr, large, 1, 0));
    // Two entries for three refusals: the missing file is turned down without a warning.
    EXPECT_EQ(warnings, QStringList({"文件超过最大时长1秒限制", "文件超过最大大小1MB限制"}));
}

} // namespace
