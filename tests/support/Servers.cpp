#include "support/Servers.h"

#include "support/Program.h"
#include "support/Sandbox.h"
#include "support/Wait.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>

#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test {

ChildProgram::ChildProgram(const QStringList& command, const QString& outputFile)
{
    QByteArrayList words;
    for (const QString& word : command)
        words.append(QFile::encodeName(word));
    std::vector<char*> arguments;
    for (QByteArray& word : words)
        arguments.push_back(word.data());
    arguments.push_back(nullptr);
    const QByteArray output = outputFile.isEmpty() ? "/dev/null" : QFile::encodeName(outputFile);

    m_pid = fork();
    if (m_pid < 0)
        qFatal("cannot start %s", arguments[0]);
    if (m_pid > 0)
        return;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    dup2(open(output.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDOUT_FILENO);
    dup2(open("/dev/null", O_WRONLY), STDERR_FILENO);
    execvp(arguments[0], arguments.data());
    _exit(127);
}

ChildProgram::~ChildProgram()
{
    kill(m_pid, SIGTERM);
    // A helper that does not end when asked (seen once of the stand-in service, with a request it was told never
    // to answer) would otherwise hold the test until its time runs out.
    for (int tries = 0; tries < 100; ++tries) {
        if (waitpid(m_pid, nullptr, WNOHANG) != 0)
            return;
        usleep(50'000);
    }
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
}

PrivateDisplay::PrivateDisplay() : PrivateDisplay("1920x1080") {}

PrivateDisplay::PrivateDisplay(const QString& screenSize)
{
    const QString numberFile = ScratchPath("display/number");
    m_server.emplace(QStringList{"Xvfb", "-displayfd", "1", "-screen", "0", screenSize + "x24", "-noreset"},
                     numberFile);
    if (!WaitUntil([&] { return ReadFile(numberFile).endsWith('\n'); }))
        qFatal("Xvfb did not start");
    qputenv("DISPLAY", ':' + ReadFile(numberFile).trimmed());
    qputenv("QT_QPA_PLATFORM", "xcb");
    // The first key pressed on a new server comes from its test keyboard, and with it the server tells its clients that
    // the keyboard changed. The window manager then binds its keys anew, and a binding pressed meanwhile, such as
    // Alt+F4, reaches the window as plain keys. Pressed before the window manager starts, that key changes nothing.
    if (!Run({"xdotool", "key", "shift"}).succeeded)
        qFatal("xdotool could not press a key");

    const QString readyFile = ScratchPath("display/ready");
    m_windowManager.emplace(QStringList{"openbox", "--startup", "touch '" + readyFile + "'"});
    if (!WaitUntil([&] { return QFile::exists(readyFile); }))
        qFatal("openbox did not start");
}

namespace {

/// The sound server's devices, in the order they are loaded: the speaker, and the microphone that hears it.
constexpr const char* kSoundDevices[] = {"module-null-sink sink_name=out rate=44100 norewinds=1",
                                         "module-remap-source master=out.monitor source_name=mic"};
bool sSoundServerRuns = false;

void ChangeSoundServer(const QStringList& command)
{
    const Finished change = Run(QStringList{"pactl"} + command);
    if (!change.succeeded)
        qFatal("pactl %s: %s", qPrintable(command.join(' ')), change.errors.constData());
}

} // namespace

PrivateSound::PrivateSound()
{
    static const ChildProgram server = [] {
        QStringList command{"pulseaudio", "-n", "--exit-idle-time=-1"};
        for (const char* device : kSoundDevices)
            command << "-L" << device;
        return ChildProgram(command << "-L"
                                    << "module-native-protocol-unix");
    }();
    if (!WaitUntil([] { return QFile::exists(qEnvironmentVariable("XDG_RUNTIME_DIR") + "/pulse/native"); }))
        qFatal("PulseAudio did not start");
    sSoundServerRuns = true;
}

NoSoundDevices::NoSoundDevices()
{
    if (!sSoundServerRuns)
        return;
    m_input = QMediaDevices::defaultAudioInput().id();
    m_output = QMediaDevices::defaultAudioOutput().id();
    for (auto device = std::rbegin(kSoundDevices); device != std::rend(kSoundDevices); ++device)
        ChangeSoundServer({"unload-module", QString(*device).section(' ', 0, 0)});
    if (!WaitUntil([] { return QMediaDevices::audioInputs().isEmpty() && QMediaDevices::audioOutputs().isEmpty(); }))
        qFatal("Qt still finds sound devices");
}

NoSoundDevices::~NoSoundDevices()
{
    if (!sSoundServerRuns)
        return;
    for (const char* device : kSoundDevices)
        ChangeSoundServer(QStringList{"load-module"} + QString(device).split(' '));
    if (!WaitUntil([this] {
            return QMediaDevices::defaultAudioInput().id() == m_input &&
                   QMediaDevices::defaultAudioOutput().id() == m_output;
        }))
        qFatal("Qt does not find the sound devices again");
}

} // namespace test
