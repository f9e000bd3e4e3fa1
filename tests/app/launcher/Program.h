#pragma once

#include "PlatformPaths.h"
#include "support/Sandbox.h"
#include "support/Wait.h"

#include <QDir>
#include <QProcess>

namespace test {

/// A real program on the test's display. It runs from a copy, so that what it writes beside itself stays in the
/// sandbox.
class Program : public QProcess {
public:
    static QString Folder() { return ScratchPath("installed"); }

    explicit Program(const QStringList& arguments = {}, const QString& original = platform::ProgramFolder() + "/Veldra")
    {
        const QString copy = ScratchPath("installed/" + QFileInfo(original).fileName());
        QFile::copy(original, copy);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LD_LIBRARY_PATH", platform::ProgramFolder());
        setProcessEnvironment(environment);
        setStandardErrorFile(ScratchPath("log"));
        start(copy, arguments);
    }
    ~Program() override
    {
        kill();
        waitForFinished();
    }

    QString Log() const { return QString::fromUtf8(ReadFile(ScratchPath("log"))); }

    /// Waits until a window of that title has the keyboard.
    [[nodiscard]] bool Shows(const QString& title) const
    {
        return WaitUntil([&] {
            return Xdotool({"getactivewindow", "getwindowname"}) == title &&
                   Xdotool({"getwindowfocus", "-f", "getwindowname"}) == title;
        });
    }
    void Press(const QString& key) const { Xdotool({"key", key}); }
    /// How many of its windows are on show.
    qsizetype WindowsOnShow() const
    {
        return Xdotool({"search", "--onlyvisible", "--pid", QString::number(processId())})
            .split('\n', Qt::SkipEmptyParts)
            .size();
    }

    /// Waits for the end; -1 when it does not come, or comes by a signal.
    int ExitCode() { return waitForFinished() && exitStatus() == NormalExit ? exitCode() : -1; }

private:
    static QString Xdotool(const QStringList& arguments)
    {
        QProcess tool;
        tool.start("xdotool", arguments);
        tool.waitForFinished();
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    }
};

} // namespace test
