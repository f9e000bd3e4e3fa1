#pragma once

#include <QStringList>

#include <optional>

/// [-p FOLDER -s NAME [-b EDITION]], with --render-backend=X or --render-backend X anywhere.
struct CommandLine {
    /// Nothing for any other form. The program's own name is not among the arguments.
    static std::optional<CommandLine> Parse(QStringList arguments);

    /// Empty unless the folder of `-p` is one draft's own folder while the name of `-s` is no draft in it, which the
    /// editor would take for a draft that is missing; then a line that tells the user what `-p` takes.
    QString MisplacedDraft() const;

    std::optional<QString> renderBackend;
    QString projectFolder;
    QString sceneName;
    QString edition;
};
