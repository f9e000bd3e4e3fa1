/*
 * Sorts the program's arguments into render backend, drafts folder, draft name and edition, and
 * detects a folder that is itself a draft. Parse first takes the backend options out, wherever
 * they stand, so that the remaining words can be checked by position.
 */
#include "CommandLine.h"

#include "clipmodel/DraftFolder.h"

#include <QDir>

namespace {

constexpr QLatin1String kBackendOption("--render-backend");

} // namespace

std::optional<CommandLine> CommandLine::Parse(QStringList arguments)
{
    QStringList backends;
    QStringList words;
    while (!arguments.isEmpty()) {
        const QString argument = arguments.takeFirst();
        if (argument.startsWith(kBackendOption + u'='))
            backends.append(argument.mid(kBackendOption.size() + 1));
        else if (argument != kBackendOption)
            words.append(argument);
        else if (!arguments.isEmpty())
            backends.append(arguments.takeFirst());
    }

    // value() gives an empty string past the end of the list, so a short list fails the comparison
    // instead of reading out of range. No words at all is valid too and leaves all three texts
    // empty.
    const bool namesDraft = words.value(0) == u"-p" && words.value(2) == u"-s" &&
                            (words.size() == 4 || (words.size() == 6 && words[4] == u"-b"));
    if (!words.isEmpty() && !namesDraft)
        return std::nullopt;
    // When the backend is given more than once, the first one counts.
    return CommandLine{backends.isEmpty() ? std::nullopt : std::optional(backends.first()), words.value(1),
                       words.value(3), words.value(5)};
}

QString CommandLine::MisplacedDraft() const
{
    if (projectFolder.isEmpty() || !DraftFolder(projectFolder + u'/' + sceneName).FindProjectJson().isEmpty() ||
        DraftFolder(projectFolder).FindProjectJson().isEmpty())
        return {};
    return QStringLiteral(
               "%1 is the folder of one draft: -p takes the folder that holds the drafts, and -s the name of "
               "a draft in it.")
        .arg(QDir::toNativeSeparators(QDir(projectFolder).absolutePath()));
}
