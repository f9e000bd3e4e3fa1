/*
 * Runs a child program with its three standard streams tied to files in a temporary folder, then
 * reads the results back. With files instead of pipes, neither side can block on a full buffer,
 * however much is written.
 */
#include "support/Program.h"

#include "support/Sandbox.h"
#include "support/Wait.h"

#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

namespace test {

Finished Run(const QStringList& command, const QByteArray& input)
{
    // The folder goes away when the function returns, so the output is read into the result before
    // that.
    const QTemporaryDir folder(ScratchPath("run-XXXXXX"));
    const QString in = WriteFile(folder.filePath("in"), input);
    const QByteArray inName = QFile::encodeName(in);
    const QByteArray outName = QFile::encodeName(folder.filePath("out"));
    const QByteArray errorName = QFile::encodeName(folder.filePath("errors"));
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, inName.constData(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, outName.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, 2, errorName.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<QByteArray> words;
    for (const QString& word : command)
        words.push_back(word.toUtf8());
    // These pointers lead into `words`, which must be complete by now and stay unchanged until the
    // spawn.
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const TestsOwnWait run;
    const int spawned = posix_spawnp(&child, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    int status = 0;
    // After a failed spawn `status` is still 0, which would read as success without `ended`.
    const bool ended = spawned == 0 && waitpid(child, &status, 0) == child;
    return {.succeeded = ended && WIFEXITED(status) && WEXITSTATUS(status) == 0,
            .output = ReadFile(QFile::decodeName(outName)),
            .errors = ReadFile(QFile::decodeName(errorName))};
}

} // namespace test
