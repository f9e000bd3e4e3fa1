#include "foundation/AtomicFile.h"

#include "support/Sandbox.h"

#include <QDir>
#include <gtest/gtest.h>

TEST(AtomicFile, AFullDiskKeepsTheOldFileAndLeavesNothingBehind)
{
    const QString path = test::WriteFile(test::ScratchPath("draft/场景.json"), "old");
    // The small write fails only when its buffer is flushed, the large one at once.
    for (const int size : {100, 1 << 20}) {
        const test::FullDisk disk(10);
        EXPECT_FALSE(AtomicFile::Write(path, QByteArray(size, 'x')));
    }
    EXPECT_EQ(test::ReadFile(path), "old");
    EXPECT_EQ(QFileInfo(path).dir().entryList(QDir::Files | QDir::Hidden), QStringList{"场景.json"});
}

TEST(AtomicFile, CopyReplacesTheDestinationAndSurvivesBeingItsOwn)
{
    const QByteArray contents(3'000'000, 'n');
    const QString source = test::WriteFile(test::ScratchPath("source"), contents);
    const QString destination = test::WriteFile(test::ScratchPath("destination"), "old");
    EXPECT_TRUE(AtomicFile::Copy(source, destination));
    EXPECT_TRUE(AtomicFile::Copy(destination, destination));
    EXPECT_FALSE(AtomicFile::Copy(test::ScratchPath("missing"), destination));
    EXPECT_EQ(test::ReadFile(destination), contents);
}
