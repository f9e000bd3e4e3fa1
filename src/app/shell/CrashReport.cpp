// U7CERUtility: the crash reporter.

#include "shell/U7CERUtility.h"

#include "LiveClaim.h"
#include "PlatformCrash.h"
#include "PlatformPaths.h"
#include "api/Deployment.h"
#include "api/U7VideoHttpCall.h"
#include "foundation/DirectoryUtility.h"
#include "foundation/U7TempFileManager.h"
#include "shell/AppIdentity.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QStandardPaths>
#include <QTextStream>
#include <QtEndian>

#include <algorithm>
#include <cerrno>

using platform::CrashedProcess;
using platform::CrashRecord;

namespace U7CERUtility {
namespace {

// The first four entries of the record's registers are printed as arg0 to arg3, so DescribeFrame
// depends on their order.
constexpr int kArgumentRegisters = 4;
constexpr int kWordSize = 8;
constexpr int kWordsPerFrame = 6;
constexpr int kShortestPreview = 3;
constexpr int kLongestPreview = 47;
constexpr int kDumpedStackBytes = 32 * 1024;
constexpr int kDumpLineBytes = 32;
constexpr int kDumpTries = 2;

// Pads to at least `digits` and never cuts: Hex(42, 8) gives 0x0000002A. The prefix is added after
// toUpper, which keeps its x small.
QByteArray Hex(std::uint64_t value, int digits = 1)
{
    return "0x" + QByteArray::number(qulonglong{value}, 16).toUpper().rightJustified(digits, '0');
}

QByteArray Address(std::uint64_t value)
{
    return Hex(value, 16);
}

/// The start of the text that the value points at, if it does.
QByteArray Preview(const CrashedProcess& process, std::uint64_t value)
{
    // constData() ends the text at the first zero byte. What is left counts as text only if it has
    // 3 or more characters, all printable ASCII, so most plain numbers show no preview. A text
    // that fills all 47 characters gets dots.
    const QByteArray text = process.Read(value, kLongestPreview).constData();
    if (text.size() < kShortestPreview || !std::ranges::all_of(text, [](char c) { return c >= ' ' && c <= '~'; }))
        return {};
    return " \"" + text + (text.size() == kLongestPreview ? "...\"" : "\"");
}

// One frame of the call stack: its place in the code, the argument registers for frame 0 only, the
// stack and frame pointers, and the first six words of its stack, with a preview where a value
// points at text.
QByteArray DescribeFrame(const CrashedProcess& process, int number)
{
    const CrashRecord& record = process.Record();
    const CrashRecord::Frame& frame = record.frames[number];
    // Address 0 means that the program jumped through a null pointer, so there is no code to
    // locate.
    const QByteArray place =
        frame.address ? process.Locate(frame.address) : "(call through null function pointer; caller is next frame)";
    const QByteArray ordinal = QByteArray::number(number).rightJustified(2, '0');
    // trimmed() drops the blank that remains when the place is empty.
    QByteArray text = ('#' + ordinal + ' ' + Address(frame.address) + ' ' + place).trimmed() + "\r\n";
    const auto addValue = [&](const QByteArray& label, std::uint64_t value) {
        text += "    " + label + '=' + Hex(value) + Preview(process, value) + "\r\n";
    };

    // The callers' arguments are long overwritten.
    for (int i = 0; number == 0 && i < kArgumentRegisters; ++i)
        addValue("arg" + QByteArray::number(i) + '(' + platform::kRegisterNames[i] + ')', record.registers[i]);
    text += "    rsp=" + Hex(frame.stackPointer) + " rbp=" + Hex(frame.framePointer) + "\r\n";
    const QByteArray stack = process.Read(frame.stackPointer, kWordsPerFrame * kWordSize);
    // The read may be shorter than 48 bytes; only whole words are printed, so 20 bytes give the
    // words at 0 and 8. The bytes need not be aligned, hence qFromUnaligned.
    for (int offset = 0; offset + kWordSize <= stack.size(); offset += kWordSize)
        addValue("stack[+" + Hex(offset, 2) + ']', qFromUnaligned<quint64>(stack.constData() + offset));
    return text;
}

QByteArray StackReport(const CrashedProcess& process)
{
    const CrashRecord& record = process.Record();
    QByteArray text = "ExceptionCode: " + Hex(record.signal, 8) +
                      "\r\nExceptionAddress: " + Address(record.frames[0].address) + "\r\n\r\nCall stack:\r\n";
    for (int number = 0; number < record.frameCount; ++number)
        text += DescribeFrame(process, number);
    return text;
}

/// The registers, the top of the stack and the map of the memory: what a debugger needs beside the binaries.
QByteArray Dump(const CrashedProcess& process)
{
    const CrashRecord& record = process.Record();
    QByteArray text = QString("Veldra %1 crash dump\nsignal: %2 (%3)\nfault address: %4\nthread: %5\n\n[registers]\n")
                          .arg(AppIdentity::kVersion, QString::number(record.signal), process.Cause(),
                               Address(record.faultAddress), QString::number(record.thread))
                          .toUtf8();
    for (std::size_t i = 0; i < record.registers.size(); ++i)
        text += platform::kRegisterNames[i] + ('=' + Address(record.registers[i])) + '\n';

    text += "\n[stack]\n";
    const std::uint64_t top = record.frames[0].stackPointer;
    const QByteArray stack = process.Read(top, kDumpedStackBytes);
    // A full read of 32 KB gives 1024 lines, each starting with its own address; a shorter read
    // just ends sooner.
    for (int offset = 0; offset < stack.size(); offset += kDumpLineBytes)
        text += Address(top + offset) + ' ' + stack.mid(offset, kDumpLineBytes).toHex() + '\n';
    return text + "\n[memory]\n" + process.MemoryMap();
}

/// Beside the program; among the user's data where the program's folder is not the user's to write in.
QString DumpsFolder()
{
    const QString beside = QCoreApplication::applicationDirPath() + "/Dumps";
    // Both are tested, as a folder that is there can still refuse new files.
    if (DirectoryUtility::createDirectory(beside) && QFileInfo(beside).isWritable())
        return beside;
    const QString own = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + "/Dumps";
    DirectoryUtility::createDirectory(own);
    return own;
}

/// Returns the system's error number, or 0. The contents show the user's memory, so nobody else may read them.
int WritePrivately(const QString& path, const QByteArray& contents)
{
    // The permissions are given to open rather than set afterwards, so a newly made file is at no
    // moment readable by others.
    QFile file(path);
    // write may only fill Qt's buffer; without the flush a full disk could pass for success.
    const bool written = file.open(QIODevice::WriteOnly, QFile::ReadOwner | QFile::WriteOwner) &&
                         file.write(contents) == contents.size() && file.flush();
    // errno is read here, before the destructor closes the file and could change it.
    return written ? 0 : errno;
}

QString Outcome(bool succeeded)
{
    return succeeded ? "成功" : "失败";
}

// Sends the stack, then the dump, and last the text report, because that records how the first two
// went. The outcome of its own upload is not recorded.
void UploadReports(const QString& base, int dumpError)
{
    U7VideoHttpCall client;
    const QString dump = base + ".dmp";
    // A missing file has size 0, which skips the upload and leaves `tries` at 0.
    const qint64 dumpSize = QFileInfo(dump).size();
    const bool stackSent = QFileInfo::exists(base + ".stack.txt") && client.SubmitDumpFile(base + ".stack.txt");
    bool dumpSent = false;
    int tries = 0;
    // `tries` counts the attempts made: 1 if the first succeeds, 2 if the second was needed or
    // both failed.
    for (; dumpSize > 0 && !dumpSent && tries < kDumpTries; ++tries)
        dumpSent = client.SubmitDumpFile(dump);

    GetSystemInfo(base + ".txt");
    // Append keeps what the file already holds. The report lives only as long as this if, so it is
    // closed before the upload below reads it.
    if (QFile report(base + ".txt"); report.open(QIODevice::Append)) {
        // The number printed after GetLastError is the errno that WritePrivately returned.
        QTextStream(&report) << "\n=== 崩溃上报状态 ===\n"
                             << "dump 文件: " << dump << '\n'
                             << "完整 dump 写入: " << Outcome(dumpError == 0) << " (GetLastError=" << dumpError
                             << ", 大小=" << dumpSize << " 字节)\n"
                             << "最终上传 dump 大小: " << dumpSize << " 字节\n"
                             << "stack.txt 上传: " << Outcome(stackSent) << '\n'
                             << "dmp 上传: " << Outcome(dumpSent) << " (尝试 " << tries << " 次)\n";
    }
    client.SubmitDumpFile(base + ".txt");
}

} // namespace

void InstallCrashHandlers()
{
    platform::InstallCrashHandlers();
}

// Leaves two lines for ReportCrash, which splits them at the line break: the temporary folder,
// then the branch code. The order has to match there.
void NoteEngineStarted()
{
    const QString temporaryFolder = QDir::cleanPath(U7TempFileManager::GetInstance().GetTempDir({}));
    platform::SetCrashNote(temporaryFolder.toUtf8() + '\n' + sVeldraBranchCode.c_str());
}

// Runs in a process other than the crashed one: attaches to it, writes the dump and the stack
// report, lets go of it, clears its temporary folder and uploads. Fails only if there is nothing
// to attach to.
int ReportCrash(int argc, char** argv)
{
    // Comes first, as applicationDirPath() in DumpsFolder needs an application object.
    const QCoreApplication application(argc, argv);
    platform::ClaimApplicationName();
    auto process = CrashedProcess::Attach();
    if (!process)
        return EXIT_FAILURE;

    // A copy, because the record is still needed after process.reset().
    const CrashRecord record = process->Record();
    // Named after the time of the crash, not of the report; the files of one crash share this
    // base.
    const QString base =
        DumpsFolder() + "/dump_" + QDateTime::fromMSecsSinceEpoch(record.timeMs).toString("yyyy_MM_dd_HH_mm_ss_zzz");
    const int dumpError = WritePrivately(base + ".dmp", Dump(*process));
    WritePrivately(base + ".stack.txt", StackReport(*process));
    qWarning().noquote() << "U7CERUtility:" << process->Cause() << "- see" << base + ".stack.txt";
    // Whatever needs the crashed process's memory has to be read before this.
    process.reset();

    // An empty note splits into one empty string, so first() is valid, no folder is removed and
    // value(1) gives an empty branch code.
    const QStringList note = QString::fromUtf8(record.note.data()).split('\n');
    // The note has been through a crash, and may name anything.
    if (QFileInfo(note.first()).fileName().startsWith("U7Temp_")) {
        DirectoryUtility::removeDirectory(note.first());
        QFile::remove(LiveClaim::FileOf(note.first()));
    }
    // This process has its own copy of the global, so the crashed one's value is put back before
    // the upload.
    sVeldraBranchCode = note.value(1).toStdString();
    // Otherwise the reports stay on disk and nothing is sent.
    if (record.hadApplication)
        UploadReports(base, dumpError);
    return EXIT_SUCCESS;
}

} // namespace U7CERUtility
