#pragma once

#include <QStringList>

#include <optional>
#include <sys/types.h>

namespace test {

/// A program that runs as long as this object, and no longer than this process even if it crashes.
class ChildProgram {
public:
    /// Its output is dropped, except that standard output goes to `outputFile` when one is named.
    explicit ChildProgram(const QStringList& command, const QString& outputFile = {});
    ~ChildProgram();
    Q_DISABLE_COPY_MOVE(ChildProgram)

private:
    pid_t m_pid;
};

/// The screen of a small laptop, which a run of only tests with "SmallScreen" in their names gets.
inline constexpr const char* kSmallScreen = "1024x600";

/// An X server with a window manager for this process alone. Made before the application object.
class PrivateDisplay {
public:
    /// The screen of a desk: 1920x1080.
    PrivateDisplay();
    /// "1024x600", say.
    explicit PrivateDisplay(const QString& screenSize);

private:
    std::optional<ChildProgram> m_server;
    std::optional<ChildProgram> m_windowManager;
};

/// A PulseAudio server for this process alone, whose microphone "mic" hears what its speaker "out" plays.
/// The first one made starts it, before the first use of Qt Multimedia, and it runs until the process ends: Qt's sound
/// backend keeps talking to the server it met first, and would find no device on a second one.
class PrivateSound {
public:
    PrivateSound();
};

/// While one lives, Qt finds no sound device, as on a machine without any, even in a run whose sound server is up: its
/// speaker and microphone are taken away, and put back at the end. Made and ended on the GUI thread.
class NoSoundDevices {
public:
    NoSoundDevices();
    ~NoSoundDevices();
    Q_DISABLE_COPY_MOVE(NoSoundDevices)

private:
    /// What Qt chose before, and is to choose again.
    QByteArray m_input;
    QByteArray m_output;
};

} // namespace test
