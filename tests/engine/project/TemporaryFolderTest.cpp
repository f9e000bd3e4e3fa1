#include "foundation/U7TempFileManager.h"

#include "support/ChildTest.h"
#include "support/Sandbox.h"
#include "support/ThreadChecker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <optional>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <thread>

namespace {

// The child's half of the test below: a copy of this program that makes its temporary folder in the directory named
// in its environment, tells its path and waits to be told before it ends as the program does.
constexpr char kChildTemporaryDirectory[] = "VELDRA_CHILD_TEMPORARY_DIRECTORY";

bool RanAsChild()
{
    const std::optional<QString> directory = test::ChildTest::PlaysChild(kChildTemporaryDirectory);
    if (!directory)
        return false;
    qputenv("TMPDIR", QFile::encodeName(*directory));
    const QString purpose = U7TempFileManager::GetInstance().GetTempDir("purpose");
    test::WriteFile(purpose + "/work", "in use");
    test::ChildTest::Say("pid " + QByteArray::number(QCoreApplication::applicationPid()));
    test::ChildTest::Say("root " + QFileInfo(purpose).path().toUtf8());
    test::ChildTest::GoOnWhenTold();
    U7TempFileManager::ReleaseInstance();
    return true;
}

/// Another start of the program, with the temporary directory `directory`.
class OtherStart : public test::ChildTest {
public:
    explicit OtherStart(const QString& directory)
        : ChildTest(kChildTemporaryDirectory, directory),
          m_pid(LineAfter("pid ").value_or("")),
          m_root(QString::fromUtf8(LineAfter("root ").value_or("")))
    {
    }

    QByteArray Pid() const { return m_pid; }
    /// Its temporary folder, made once it has started.
    QString Root() const { return m_root; }

private:
    const QByteArray m_pid;
    const QString m_root;
};

} // namespace

TEST(TemporaryFolder, AKilledProgramsFolderGoesAtTheNextStartAndARunningOnesStays)
{
    if (RanAsChild())
        return;
    VELDRA_SKIP_UNDER_THREAD_CHECKER_FOR_QPROCESS();
    const QString directory = QFileInfo(test::ScratchPath("tmp/")).path();
    OtherStart killed(directory);
    OtherStart running(directory);
    ASSERT_TRUE(QFileInfo::exists(killed.Root() + "/purpose/work"));
    ASSERT_TRUE(QFileInfo::exists(running.Root() + "/purpose/work"));
    killed.Kill();
    ASSERT_TRUE(QFileInfo::exists(killed.Root() + "/purpose/work")) << "nothing ran to remove it";

    OtherStart next(directory);
    ASSERT_TRUE(QFileInfo::exists(next.Root()));
    EXPECT_FALSE(QFileInfo::exists(killed.Root()));
    EXPECT_TRUE(QFileInfo::exists(running.Root() + "/purpose/work"));

    next.Finish();
    running.Finish();
    EXPECT_TRUE(QDir(directory).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        << qPrintable(QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(' '));
}

TEST(TemporaryFolder, AKilledProgramsFolderGoesWhenItsProcessNumberHasPassedToARunningCopy)
{
    if (RanAsChild())
        return;
    VELDRA_SKIP_UNDER_THREAD_CHECKER_FOR_QPROCESS();
    const QString directory = QFileInfo(test::ScratchPath("tmp/")).path();
    OtherStart killed(directory);
    OtherStart running(directory);
    killed.Kill();
    // As each start in a fresh process namespace finds it, which is given the same number as the one before: whatever
    // the claim says of its owner now names a running copy of the program.
    const QString claim = killed.Root() + ".lock";
    ASSERT_TRUE(QFileInfo::exists(claim));
    const QByteArray record = test::ReadFile(claim);
    test::WriteFile(claim, running.Pid() + '\n' + record.mid(record.indexOf('\n') + 1));

    OtherStart next(directory);
    ASSERT_TRUE(QFileInfo::exists(next.Root()));
    EXPECT_FALSE(QFileInfo::exists(killed.Root()));
    EXPECT_FALSE(QFileInfo::exists(claim));
    EXPECT_TRUE(QFileInfo::exists(running.Root() + "/purpose/work"));
    next.Finish();
    running.Finish();
}

namespace {

/// As in a temporary directory that takes no more folders (one at its file system's limit of sub-folders) but still
/// takes files: from now on, making a folder fails on the calling thread.
bool ForbidNewFolders()
{
    sock_filter rules[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_mkdir, 1, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_mkdirat, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EMLINK),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(rules)), rules};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

} // namespace

TEST(TemporaryFolder, ADirectoryThatTakesNoFolderGivesAPathAllTheSameAndKeepsNothing)
{
    const QString directory = QFileInfo(test::ScratchPath("tmp/")).path();
    ASSERT_TRUE(QDir().mkpath(directory));
    qputenv("TMPDIR", directory.toUtf8());
    QString purpose;
    std::thread([&] {
        if (ForbidNewFolders())
            purpose = U7TempFileManager::GetInstance().GetTempDir("purpose");
    }).join();
    ASSERT_FALSE(purpose.isEmpty());
    EXPECT_TRUE(purpose.startsWith(directory + '/'));
    EXPECT_FALSE(QFileInfo::exists(purpose));

    U7TempFileManager::ReleaseInstance();
    EXPECT_TRUE(QDir(directory).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}
