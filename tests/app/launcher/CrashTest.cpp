#include "Program.h"

#include "support/CloudService.h"

#include <QCoreApplication>
#include <gmock/gmock.h>

#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

using namespace test;
using testing::AllOf;
using testing::ContainsRegex;
using testing::HasSubstr;

namespace {

class Crash : public testing::Test {
protected:
    static constexpr char kEndpoint[] = "/feedback/submitCrashStack";

    static void Cause(const QString& way)
    {
        Program victim({way}, QCoreApplication::applicationDirPath() + "/CrashVictim");
        ASSERT_TRUE(victim.waitForFinished());
        // The process must still end as crashed after reporting, not with an ordinary exit code.
        EXPECT_EQ(victim.exitStatus(), QProcess::CrashExit);
    }

    static QFileInfoList Files(const QString& pattern)
    {
        return QDir(Program::Folder() + "/Dumps").entryInfoList({pattern});
    }
    static std::string Text(const QString& pattern)
    {
        return ReadFile(Files(pattern).value(0).filePath()).toStdString();
    }

    /// By suffix.
    QMap<QString, std::string> Uploads(int count) const
    {
        // `count` is the total number of requests since the test began, repeats included, so a
        // test that crashes twice has to add up its counts.
        EXPECT_TRUE(WaitUntil([&] { return service.Requests(kEndpoint).size() >= count; }));
        QMap<QString, std::string> files;
        // The complete suffix starts at the first dot, which keeps "stack.txt" apart from "txt". A
        // file sent twice keeps its last content, so the map can be smaller than `count`.
        for (const LoggedRequest& request : service.Requests(kEndpoint))
            files[QFileInfo(request.headers["u7-file-path"]).completeSuffix()] =
                request.parts.last().Bytes().toStdString();
        return files;
    }

    CloudService service;
};

} // namespace

TEST_F(Crash, TheRunningProgramLeavesAndUploadsItsReports)
{
    Program veldra;
    ASSERT_TRUE(veldra.Shows("Veldra"));
    // Its temporary folder, beside the claim that it holds on it.
    ASSERT_EQ(QDir::temp().entryList({"U7Temp_*"}, QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
    // To the main thread: a signal sent to the process may land on any of its threads, whose stack holds no frame of
    // ours.
    const auto pid = static_cast<pid_t>(veldra.processId());
    syscall(SYS_tgkill, pid, pid, SIGSEGV);
    ASSERT_TRUE(veldra.waitForFinished());
    EXPECT_EQ(veldra.exitStatus(), QProcess::CrashExit);

    const auto uploads = Uploads(3);
    // 0x0B is 11, the number of SIGSEGV.
    EXPECT_THAT(uploads["stack.txt"], AllOf(HasSubstr("ExceptionCode: 0x0000000B\r\n"), HasSubstr(" Veldra+0x")));
    EXPECT_THAT(uploads["dmp"], AllOf(ContainsRegex("\\[stack\\]\n0x"), HasSubstr("libU7videoAPP.so")));
    EXPECT_THAT(uploads["txt"],
                AllOf(HasSubstr("版本信息: 1.5.0.0\nVELDRA_MAJOR_VERSION: 1\nVELDRA_MINOR_VERSION: 5\n"),
                      ContainsRegex("OpenGL版本: [0-9]"), HasSubstr("dmp 上传: 成功 (尝试 1 次)")));
    // The wildcards cover the time in the file name. The copy on disk must match the upload and be
    // closed to other users.
    EXPECT_EQ(Text("dump_????_??_??_??_??_??_???.dmp"), uploads["dmp"]);
    EXPECT_FALSE(Files("*.dmp").first().permission(QFile::ReadOther));
    EXPECT_THAT(QDir::temp().entryList({"U7Temp_*"}), testing::IsEmpty());
}

TEST_F(Crash, ACallThroughNullNamesItsCallerAndShowsItsTexts)
{
    Cause("null-call");
    // Frame 0 has address zero, so the caller in frame 1 is what identifies the crash. An argument
    // that points to text shows it, cut to 47 characters and three dots when long; the second one
    // ends right after its number.
    EXPECT_THAT(Uploads(3)["stack.txt"],
                AllOf(HasSubstr("#00 0x0000000000000000 (call through null function pointer; caller is next frame)"),
                      ContainsRegex("#01 0x[0-9A-F]{16} CrashVictim\\+0x"), ContainsRegex("#02 0x[0-9A-F]{16} libc"),
                      ContainsRegex("arg0\\(rdi\\)=0x[0-9A-F]+ \"abc\"\r"),
                      ContainsRegex("arg1\\(rsi\\)=0x[0-9A-F]+\r"), HasSubstr(" \"" + std::string(47, 'x') + "...\"")));
}

TEST_F(Crash, AStackOverflowIsReportedInAnyThread)
{
    int uploads = 0;
    // A handler cannot run on an exhausted stack, and an alternate signal stack belongs to a
    // single thread, so the main thread and another one are tried separately.
    for (const char* way : {"overflow", "thread-overflow"}) {
        Cause(way);
        uploads += 3;
        EXPECT_THAT(Uploads(uploads)["stack.txt"], ContainsRegex("#63 0x[0-9A-F]{16} CrashVictim")) << way;
    }
}

TEST_F(Crash, AnUncaughtExceptionIsReportedAndARefusedDumpIsSentOnceMore)
{
    // The two refusals hit the stack text, which is not sent again, and the first try of the dump.
    // With the second try and the summary, that makes four requests. The summary goes last, since
    // it records how the others fared.
    service.Script(kEndpoint, {.status = 500, .times = 2});
    Cause("uncaught");
    EXPECT_THAT(Uploads(4)["txt"], HasSubstr("stack.txt 上传: 失败\ndmp 上传: 成功 (尝试 2 次)"));
}

TEST_F(Crash, TwoThreadsLeaveOneReport)
{
    Cause("threads");
    // Three requests with three different suffixes mean one report; a second thread reporting too
    // would add files under further names.
    EXPECT_EQ(Uploads(3).size(), 3);
    EXPECT_EQ(Files("dump_*").size(), 3);
}

TEST_F(Crash, BeforeThereIsAnApplicationTheFilesStayOnTheMachine)
{
    Cause("early");
    EXPECT_THAT(Text("*.stack.txt"), ContainsRegex("#00 0x[0-9A-F]{16} CrashVictim"));
    // Gives a late upload time to arrive, so that the empty request list below means something.
    RunEventsFor(std::chrono::milliseconds(500));
    EXPECT_EQ(Files("dump_*").size(), 2);
    EXPECT_TRUE(service.Requests(kEndpoint).isEmpty());
}
