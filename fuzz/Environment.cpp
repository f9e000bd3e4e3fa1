/*
 * Builds the process-wide surroundings that fuzz targets share and gives them a check of the
 * timeline that aborts on a fault. StartEngine has to come first, since the draft folder is empty
 * until then; its statics make a second call build nothing new.
 */
#include "Environment.h"

#include "LeakSuppressions.h"
#include "editing/SceneInvariants.h"
#include "editing/U7Cutter.h"
#include "session/U7ProjectManager.h"
#include "support/Draft.h"
#include "support/Sandbox.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace fuzz {
namespace {

QString sDraftFolder;

} // namespace

void StartEngine()
{
    static const test::Sandbox sandbox;
    // Qt is not handed the fuzzer's own options.
    static int argc = 1;
    // QApplication keeps references to argc and argv, so both must live as long as it does.
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static const QApplication application(argc, argv);
    static const test::Draft draft;
    sDraftFolder = U7ProjectManager::Instance().GetProjectPath();
}

QString DraftFolder()
{
    return sDraftFolder;
}

QByteArray Bytes(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

void RequireSoundScene()
{
    const QStringList faults = SceneInvariants::Check(U7Cutter::Instance());
    if (faults.isEmpty())
        return;
    std::fprintf(stderr, "broken timeline:\n%s\n", qUtf8Printable(faults.join('\n')));
    std::abort();
}

} // namespace fuzz
