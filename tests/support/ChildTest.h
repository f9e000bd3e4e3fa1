#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <optional>

namespace test {

/// Another running copy of this test program, for a test about what other programs do at the same time: it runs the
/// current test again, which finds `variable` in its environment and plays the other program's part instead (see
/// PlaysChild). The two talk in lines over the child's standard input and output. Killed at the end if it still runs.
/// Starts through QProcess, so a test that makes one cannot run under the thread checker.
class ChildTest {
public:
    ChildTest(const char* variable, const QString& value);
    /// As above, with `environment` added to what the child inherits.
    ChildTest(const char* variable, const QString& value, const QProcessEnvironment& environment);
    ~ChildTest();
    Q_DISABLE_COPY_MOVE(ChildTest)

    /// The child's next line, without its end; null when the child ends first or says nothing for a minute.
    std::optional<QByteArray> NextLine();
    /// Reads until a line that starts with `prefix`, and gives the rest of it; null as for NextLine.
    std::optional<QByteArray> LineAfter(const QByteArray& prefix);
    /// Sends an empty line, which the child waits for with GoOnWhenTold.
    void Tell();
    /// As SIGKILL: the child has no chance to clean up.
    void Kill();
    /// Tells the child to go on and waits for its end.
    void Finish();

    // The child's side.
    /// The value the test was started with as a child, or null in the test itself.
    static std::optional<QString> PlaysChild(const char* variable);
    /// Sends a line to the test at once.
    static void Say(const QByteArray& line);
    /// Waits for the test's Tell; false when the test has gone.
    static bool GoOnWhenTold();

private:
    QProcess m_child;
};

} // namespace test
