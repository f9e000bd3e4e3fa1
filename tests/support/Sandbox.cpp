#include "support/Sandbox.h"

#include "PartialFileRecord.h"
#include "PlatformPaths.h"
#include "SandboxPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QUuid>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <utility>
#include <vector>

namespace test {
namespace {

QString sScratchFolder;
std::vector<std::function<void()>> sEndsOfTheTest;

/// Lets tests run in any order and more than once in one process: each test, and each repeat of it, gets a scratch
/// folder and a HOME of its own, and the environment variables it set are put back when it ends. What runs before the
/// first test (servers, displays) keeps the common ones.
class EachTestOnItsOwn : public testing::EmptyTestEventListener {
public:
    explicit EachTestOnItsOwn(QString root) : m_root(std::move(root)) {}

    void OnTestStart(const testing::TestInfo&) override
    {
        m_environment = QProcessEnvironment::systemEnvironment();
        sScratchFolder = QString("%1/test-%2").arg(m_root).arg(++m_count);
        const QString home = sScratchFolder + "/home";
        QDir().mkpath(home);
        QFile::setPermissions(home, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("HOME", QFile::encodeName(home));
    }

    void OnTestEnd(const testing::TestInfo&) override
    {
        for (const auto& end : std::exchange(sEndsOfTheTest, {}))
            end();
        const QProcessEnvironment now = QProcessEnvironment::systemEnvironment();
        for (const QString& name : now.keys()) {
            if (!m_environment.contains(name))
                qunsetenv(qPrintable(name));
        }
        for (const QString& name : m_environment.keys()) {
            if (now.value(name) != m_environment.value(name) || !now.contains(name))
                qputenv(qPrintable(name), QFile::encodeName(m_environment.value(name)));
        }
    }

private:
    const QString m_root;
    int m_count = 0;
    QProcessEnvironment m_environment;
};

void LimitFileSize(rlim_t bytes)
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = std::min(bytes, limit.rlim_max);
    setrlimit(RLIMIT_FSIZE, &limit);
}

} // namespace

Sandbox::Sandbox() : m_root(QDir::tempPath() + "/veldra-test-XXXXXX")
{
    for (const auto& [variable, name] : {std::pair{"HOME", "home"}, {"TMPDIR", "tmp"}, {"XDG_RUNTIME_DIR", "run"}}) {
        QDir(m_root.path()).mkdir(name, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(variable, QFile::encodeName(m_root.filePath(name)));
    }
    sScratchFolder = m_root.filePath("scratch");
    testing::UnitTest::GetInstance()->listeners().Append(new EachTestOnItsOwn(sScratchFolder));
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "DISPLAY", "WAYLAND_DISPLAY",
                                 "PULSE_SERVER", "DBUS_SESSION_BUS_ADDRESS"})
        qunsetenv(variable);
    // An address where no bus listens. Without one, the first window shown asks libdbus for a session bus for its
    // accessibility bridge, and libdbus forks a bus launcher from this threaded process: under the sanitizer that
    // child can hang on the allocator's lock before it runs, and the test with it.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(m_root.filePath("run/no-session-bus")));
    qputenv("LC_ALL", "C.UTF-8");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    qputenv("PULSE_CLIENTCONFIG", QFile::encodeName(WriteFile(m_root.filePath("client.conf"), "autospawn = no\n")));
    // Software GL takes long to compile a shader; the tests share what it has compiled.
    qputenv("MESA_SHADER_CACHE_DIR", QFile::encodeName(platform::ProgramFolder() + "/../shader-cache"));
    platform::ClaimApplicationName();
}

void WhenThisTestEnds(std::function<void()> end)
{
    sEndsOfTheTest.push_back(std::move(end));
}

QString ScratchPath(const QString& name)
{
    const QString path = sScratchFolder + '/' + name;
    QDir().mkpath(QFileInfo(path).path());
    return path;
}

QString SourcePath(const QString& name)
{
    return VELDRA_SOURCE_DIR "/" + name;
}

QString PythonProgram()
{
    return VELDRA_PYTHON;
}

QString WriteFile(const QString& path, const QByteArray& contents)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
        qFatal("cannot write %s", qUtf8Printable(path));
    return path;
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString WriteAbandonedPartFile(const QString& finalPath, const QByteArray& contents)
{
    const QString part = WriteFile(PartialFileRecord::NewPartPath(finalPath), contents);
    const QString record = QDir(platform::DataFolder()).filePath("unfinished-files");
    WriteFile(record + '/' + QUuid::createUuid().toString(QUuid::Id128) + ".entry",
              QFileInfo(part).absoluteFilePath().toUtf8());
    return part;
}

QStringList PartFilesOf(const QString& path)
{
    const QFileInfo file(path);
    QStringList parts;
    for (const QFileInfo& part : file.dir().entryInfoList({file.fileName() + ".*.part"}, QDir::Files | QDir::Hidden))
        parts << part.absoluteFilePath();
    return parts;
}

qint64 PartBytesOf(const QString& path)
{
    qint64 bytes = 0;
    for (const QString& part : PartFilesOf(path))
        bytes += QFileInfo(part).size();
    return bytes;
}

FullDisk::FullDisk(qint64 bytes)
{
    std::signal(SIGXFSZ, SIG_IGN);
    LimitFileSize(static_cast<rlim_t>(bytes));
}

FullDisk::~FullDisk()
{
    LimitFileSize(RLIM_INFINITY);
}

} // namespace test
