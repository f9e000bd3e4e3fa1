#pragma once

#include <QByteArray>
#include <QStringList>

namespace test {

/// What a program that ran to its end left behind.
struct Finished {
    bool succeeded = false;
    QByteArray output;
    QByteArray errors;
};

/// Runs a program found on the path, `input` on its standard input, and waits for its end. Spawned directly and
/// through files, not with QProcess, whose way of starting a child stops a process that runs under the thread checker.
Finished Run(const QStringList& command, const QByteArray& input = {});

} // namespace test
