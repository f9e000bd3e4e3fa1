#include "aimodels/U7ModelStoreCheck.h"

#include "PlatformSystem.h"
#include "aimodels/U7LocalAi.h"
#include "foundation/SceneLock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QHash>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

/// Verdicts kept; the stores have eight files, and each download checks one more name before it is put in place.
constexpr qsizetype kMaxVerdicts = 64;

std::atomic<std::uint64_t> g_filesLoaded{0};

struct Verdict {
    qint64 size = -1;
    qint64 modified = 0;
    QString reason;
};

std::mutex& VerdictLock()
{
    static std::mutex lock;
    return lock;
}

/// By path. Guarded by `VerdictLock`.
QHash<QString, Verdict>& Verdicts()
{
    static QHash<QString, Verdict> verdicts;
    return verdicts;
}

/// A check on the window's thread would hold every event of the window for as long as the file loads: with the
/// checks of scene waits on (the tests), it ends the process naming the caller, so that no such road stays unseen.
void RefuseOnWindowThread(const QString& path)
{
    const QCoreApplication* application = QCoreApplication::instance();
    if (!application || !application->inherits("QGuiApplication") || QThread::currentThread() != application->thread())
        return;
    const QString message = QStringLiteral("The model file %1 is loaded to check it on the window's thread, which "
                                           "stands still until it is loaded. The calling thread is in:\n%2")
                                .arg(path, platform::CallStackText());
    if (scene_waits::ChecksSceneWaits()) {
        std::fprintf(stderr, "%s", qPrintable(message));
        std::fflush(stderr);
        std::abort();
    }
    qWarning().noquote() << message;
}

/// Loads the file to read what it declares, through the local AI features.
QString Load(const QString& path, const U7ModelContract& contract)
{
    RefuseOnWindowThread(path);
    QString unavailable;
    IU7LocalAi* features = U7LocalAi::Load(&unavailable);
    if (!features)
        return unavailable;
    ++g_filesLoaded;
    return features->CheckModelFile(path, contract);
}

} // namespace

QString U7ModelStoreCheck::Check(const QString& path, const U7ModelContract& contract)
{
    const QFileInfo file(path);
    Verdict verdict{file.size(), file.lastModified().toMSecsSinceEpoch(), {}};
    {
        const std::scoped_lock lock(VerdictLock());
        const auto known = Verdicts().constFind(path);
        if (known != Verdicts().cend() && known->size == verdict.size && known->modified == verdict.modified)
            return known->reason;
    }
    // Loading runs outside the lock, so that a check of one file does not hold up a look at another; two threads may
    // then load the same file once each, and agree.
    verdict.reason = Load(path, contract);
    const std::scoped_lock lock(VerdictLock());
    if (Verdicts().size() >= kMaxVerdicts)
        Verdicts().clear();
    Verdicts().insert(path, verdict);
    return verdict.reason;
}

std::optional<QString> U7ModelStoreCheck::Kept(const QString& path)
{
    const QFileInfo file(path);
    const qint64 size = file.size();
    const qint64 modified = file.lastModified().toMSecsSinceEpoch();
    const std::scoped_lock lock(VerdictLock());
    const auto known = Verdicts().constFind(path);
    if (known == Verdicts().cend() || known->size != size || known->modified != modified)
        return std::nullopt;
    return known->reason;
}

void U7ModelStoreCheck::KeepVerdict(const QString& path, const QString& reason)
{
    const QFileInfo file(path);
    if (!file.isFile())
        return;
    const std::scoped_lock lock(VerdictLock());
    if (Verdicts().size() >= kMaxVerdicts)
        Verdicts().clear();
    Verdicts().insert(path, Verdict{file.size(), file.lastModified().toMSecsSinceEpoch(), reason});
}

std::uint64_t U7ModelStoreCheck::FilesLoaded()
{
    return g_filesLoaded;
}
