#include "AtomicFile.h"

#include "support/ChildTest.h"
#include "support/Sandbox.h"
#include "support/ThreadChecker.h"

#include <QDir>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <optional>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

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

namespace {

/// As on a file system without unnamed temporaries (FAT, some network shares): from now on, asking for one fails on
/// the calling thread, as it does there.
bool ForbidUnnamedTemporaries()
{
    // O_TMPFILE without the bit that it shares with O_DIRECTORY.
    constexpr std::uint32_t kUnnamed = 020000000;
    sock_filter rules[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kUnnamed, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(rules)), rules};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// The child's half of the test below: a copy of this program that writes the file named in its environment without
// unnamed temporaries, tells when it is half-way and waits to be told before it finishes.
constexpr char kChildWrite[] = "VELDRA_CHILD_ATOMIC_WRITE";
/// The user data of the test that started it, where the program records the part files it writes.
constexpr char kChildHome[] = "VELDRA_CHILD_ATOMIC_WRITE_HOME";

bool WroteAsChild()
{
    const std::optional<QString> path = test::ChildTest::PlaysChild(kChildWrite);
    if (!path)
        return false;
    qputenv("HOME", qgetenv(kChildHome));
    if (!ForbidUnnamedTemporaries())
        qFatal("cannot forbid unnamed temporaries");
    std::ignore = AtomicFile::Write(*path, [](QIODevice& file) {
        test::ChildTest::Say("writing");
        return test::ChildTest::GoOnWhenTold() && file.write("new") == 3;
    });
    return true;
}

/// Another running program, half-way through writing a file.
class OtherWriter : public test::ChildTest {
public:
    explicit OtherWriter(const QString& path) : ChildTest(kChildWrite, path, Home()) { LineAfter("writing"); }

private:
    static QProcessEnvironment Home()
    {
        QProcessEnvironment environment;
        environment.insert(kChildHome, qEnvironmentVariable("HOME"));
        return environment;
    }
};

} // namespace

TEST(AtomicFile, APartFileThatAKilledWriterLeftGoesWithTheNextWriteAndALiveWritersAndTheUsersOwnStay)
{
    if (WroteAsChild())
        return;
    VELDRA_SKIP_UNDER_THREAD_CHECKER_FOR_QPROCESS();
    const QString draft = test::WriteFile(test::ScratchPath("draft/场景.json"), "old");
    const QDir folder = QFileInfo(draft).dir();
    const auto files = [&] { return folder.entryList(QDir::Files | QDir::Hidden).join(' ').toStdString(); };
    const auto parts = [&] { return folder.entryList({".partial-*.json"}, QDir::Files | QDir::Hidden); };

    OtherWriter killed(draft);
    const QStringList left = parts();
    ASSERT_EQ(left.size(), 1) << files() << ": the writer has a part file";
    killed.Kill();
    ASSERT_TRUE(folder.exists(left[0])) << "nothing ran to remove it";
    // Names of the same shape that no writer of ours recorded, one of them with a lock beside it.
    const QString lookalike = ".partial-0123456789abcdef0123456789abcdef.json";
    test::WriteFile(folder.filePath(lookalike), "the user's");
    test::WriteFile(folder.filePath(lookalike + ".lock"), "the user's");
    test::WriteFile(folder.filePath("场景.json.backup"), "the user's");

    OtherWriter living(folder.filePath("other.json"));
    const QStringList livingParts = parts();
    ASSERT_TRUE(AtomicFile::Write(folder.filePath("third.json"), "third"));
    EXPECT_FALSE(folder.exists(left[0]));
    EXPECT_EQ(test::ReadFile(draft), "old");
    EXPECT_EQ(parts(), livingParts) << files();

    living.Finish();
    EXPECT_EQ(test::ReadFile(folder.filePath("other.json")), "new");
    EXPECT_EQ(files(),
              (lookalike + " " + lookalike + ".lock other.json third.json 场景.json 场景.json.backup").toStdString());
}

TEST(AtomicFile, ANewFileHasTheUsersUsualModeAndAReplacedOneKeepsItsOwn)
{
    const QString fresh = test::ScratchPath("modes/fresh.json");
    QDir().mkpath(QFileInfo(fresh).path());
    const mode_t mask = umask(027);
    ASSERT_TRUE(AtomicFile::Write(fresh, "new"));
    const QString kept = test::WriteFile(test::ScratchPath("modes/kept.json"), "old");
    ASSERT_EQ(chmod(QFile::encodeName(kept).constData(), 0600), 0);
    ASSERT_TRUE(AtomicFile::Write(kept, "new"));
    umask(mask);
    struct stat status {};
    ASSERT_EQ(stat(QFile::encodeName(fresh).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640U);
    ASSERT_EQ(stat(QFile::encodeName(kept).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600U);
    EXPECT_EQ(test::ReadFile(kept), "new");
}

TEST(AtomicFile, AnotherProgramsLockLeftByItsCrashKeepsWhatItGuarded)
{
    // The number of a process that has ended, as in a lock that a crash left.
    const pid_t ended = fork();
    if (ended == 0)
        _exit(0);
    ASSERT_GT(ended, 0);
    ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
    const QString folder = test::ScratchPath("films");
    const QString database = test::WriteFile(folder + "/notes.sqlite", "the user's");
    test::WriteFile(database + ".lock", QByteArray::number(ended) + "\nnotes\n\n");

    ASSERT_TRUE(AtomicFile::Write(folder + "/film.gif", "gif"));
    EXPECT_EQ(test::ReadFile(database), "the user's");
}
