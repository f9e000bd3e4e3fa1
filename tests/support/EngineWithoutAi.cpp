#include "support/EngineWithoutAi.h"

#include "PlatformPaths.h"
#include "aimodels/U7LocalAi.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <unistd.h>

namespace test {

QProcessEnvironment WithoutAiModule()
{
    const QString folder = ScratchPath("bin");
    QDir().mkpath(folder);
    const QDir built(platform::ProgramFolder());
    for (const QString& name : built.entryList({"*.so", "*.so.*"}, QDir::Files)) {
        if (name == U7LocalAi::kModuleFile)
            continue;
        const QString from = built.filePath(name);
        const QString to = QDir(folder).filePath(name);
        // A symbolic link would lead the engine back to the built folder; a hard link keeps its own path.
        if (link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
            EXPECT_TRUE(QFile::copy(from, to)) << name.toStdString();
    }
    QProcessEnvironment environment;
    environment.insert("LD_LIBRARY_PATH", folder);
    return environment;
}

} // namespace test
