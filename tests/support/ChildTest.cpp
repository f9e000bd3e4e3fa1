/*
 * Starts the running test a second time as a child process and lets the two copies talk in lines
 * over pipes. The constructor marks the child with an environment variable, by which PlaysChild
 * tells the sides apart. What Say prints in the child, NextLine reads in the test, and the newline
 * that Tell sends ends the child's GoOnWhenTold.
 */
#include "support/ChildTest.h"

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <cstdio>

namespace test {
namespace {

constexpr int kPatienceMs = 60'000;

} // namespace

ChildTest::ChildTest(const char* variable, const QString& value) : ChildTest(variable, value, {}) {}

ChildTest::ChildTest(const char* variable, const QString& value, const QProcessEnvironment& more)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(more);
    // Inserted last, so it wins over an entry of the same name in the inherited environment or in
    // `more`.
    environment.insert(variable, value);
    m_child.setProcessEnvironment(environment);
    m_child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Null outside a running test, so a ChildTest has to be made within one.
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    m_child.start(QCoreApplication::applicationFilePath(),
                  {QString("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
}

ChildTest::~ChildTest()
{
    Kill();
}

std::optional<QByteArray> ChildTest::NextLine()
{
    // Half a line stays buffered until its end comes, and new data starts the patience anew.
    while (!m_child.canReadLine()) {
        if (!m_child.waitForReadyRead(kPatienceMs))
            return std::nullopt;
    }
    QByteArray line = m_child.readLine();
    if (line.endsWith('\n'))
        line.chop(1);
    return line;
}

std::optional<QByteArray> ChildTest::LineAfter(const QByteArray& prefix)
{
    // Lines without the prefix, such as GoogleTest's own output, are read and dropped.
    for (std::optional<QByteArray> line; (line = NextLine());) {
        if (line->startsWith(prefix))
            return line->mid(prefix.size());
    }
    return std::nullopt;
}

void ChildTest::Tell()
{
    m_child.write("\n");
}

void ChildTest::Kill()
{
    m_child.kill();
    m_child.waitForFinished(kPatienceMs);
}

void ChildTest::Finish()
{
    Tell();
    m_child.waitForFinished(kPatienceMs);
}

std::optional<QString> ChildTest::PlaysChild(const char* variable)
{
    if (!qEnvironmentVariableIsSet(variable))
        return std::nullopt;
    return qEnvironmentVariable(variable);
}

void ChildTest::Say(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    // Output to a pipe is buffered in blocks, so without the flush the line could come late or be
    // lost in a Kill.
    std::fflush(stdout);
}

bool ChildTest::GoOnWhenTold()
{
    int character = 0;
    while ((character = std::getchar()) != EOF && character != '\n') {
    }
    return character != EOF;
}

} // namespace test
