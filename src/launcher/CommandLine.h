#pragma once

#include <QStringList>

#include <optional>

/// [-p FOLDER -s NAME [-b EDITION]], with --render-backend=X or --render-backend X anywhere.
struct CommandLine {
    /// Nothing for any other form. The program's own name is not among the arguments.
    static std::optional<CommandLine> Parse(QStringList arguments);

    std::optional<QString> renderBackend;
    QString projectFolder;
    QString sceneName;
    QString edition;
};
