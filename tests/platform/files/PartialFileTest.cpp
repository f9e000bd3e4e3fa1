// A file not yet whole, as a downloader uses it: a recorded name beside the final one, one rename over an earlier file,
// and the user's usual mode.
#include "PartialFile.h"

#include "support/Sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

mode_t ModeOf(const QString& path)
{
    struct stat status {};
    return stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 0777 : 0;
}

/// Writes the part file as a downloader's own temporary would: readable by its owner alone.
bool WritePrivately(const QString& path, const QByteArray& contents)
{
    const int descriptor = open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const bool written = descriptor >= 0 && write(descriptor, contents.data(), contents.size()) == contents.size();
    return close(descriptor) == 0 && written;
}

} // namespace

TEST(PartialFile, ACommitReplacesTheEarlierFileInOneRenameWithTheUsersUsualMode)
{
    const QString folder = test::ScratchPath("downloads");
    QDir().mkpath(folder);
    const QString final = test::WriteFile(folder + "/电影.mp4", "old");
    // A second name of the old file: an old file deleted or written over in place would not keep its bytes there.
    const QString elsewhere = test::ScratchPath("old-film.mp4");
    ASSERT_EQ(link(QFile::encodeName(final).constData(), QFile::encodeName(elsewhere).constData()), 0);
    const mode_t mask = umask(022);
    {
        PartialFile part(final);
        EXPECT_EQ(QFileInfo(part.Path()).path(), folder);
        EXPECT_EQ(QFileInfo(part.Path()).suffix(), "mp4");
        ASSERT_TRUE(WritePrivately(part.Path(), "new"));
        EXPECT_EQ(test::ReadFile(final), "old") << "nothing whole yet";
        ASSERT_TRUE(part.Commit());
    }
    umask(mask);
    EXPECT_EQ(test::ReadFile(final), "new");
    EXPECT_EQ(ModeOf(final), 0644U);
    EXPECT_EQ(test::ReadFile(elsewhere), "old");
    EXPECT_EQ(FilesIn(folder), QStringList{"电影.mp4"});
}

TEST(PartialFile, ADownloadNamedAtItsEndTakesThatNameAndOneNeverCommittedLeavesNothing)
{
    const QString folder = test::ScratchPath("saved");
    QDir().mkpath(folder);
    const QString earlier = test::WriteFile(folder + "/a.png", "earlier");
    {
        PartialFile part(folder + "/download");
        const std::unique_ptr<QFile> file = part.Open();
        ASSERT_TRUE(file);
        ASSERT_EQ(file->write("picture"), 7);
        file->close();
        EXPECT_FALSE(part.CommitAs(test::ScratchPath("elsewhere.png"))) << "another folder";
        ASSERT_TRUE(part.CommitAs(folder + "/b.png"));
    }
    {
        PartialFile abandoned(earlier);
        ASSERT_TRUE(abandoned.Open());
        EXPECT_EQ(FilesIn(folder).size(), 3);
    }
    EXPECT_EQ(FilesIn(folder), (QStringList{"a.png", "b.png"}));
    EXPECT_EQ(test::ReadFile(earlier), "earlier");
    EXPECT_EQ(test::ReadFile(folder + "/b.png"), "picture");
}
