#include "foundation/SceneLock.h"

#include "PlatformSystem.h"

#include <QByteArray>
#include <QDebug>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace {

/// The scene locks that this thread holds, each hold counted.
thread_local int t_sceneHolds = 0;
/// How many `SlowWorkAllowed` are open on this thread.
thread_local int t_slowWorkAllowed = 0;

} // namespace

void SceneLock::lock()
{
    m_mutex.lock();
    Took();
}

bool SceneLock::try_lock()
{
    if (!m_mutex.try_lock())
        return false;
    Took();
    return true;
}

void SceneLock::Took()
{
    if (m_holds++ == 0)
        m_holder.store(std::this_thread::get_id(), std::memory_order_relaxed);
    ++t_sceneHolds;
}

void SceneLock::unlock()
{
    --t_sceneHolds;
    if (--m_holds == 0)
        m_holder.store(std::thread::id(), std::memory_order_relaxed);
    m_mutex.unlock();
}

bool SceneLock::AnyHeldByThisThread()
{
    return t_sceneHolds > 0;
}

namespace scene_waits {

bool ChecksSceneWaits()
{
#ifdef NDEBUG
    static const bool checks = [] {
        const QByteArray value = qgetenv("VELDRA_CHECK_SCENE_WAITS");
        return !value.isEmpty() && value != "0";
    }();
    return checks;
#else
    return true;
#endif
}

namespace {

bool Refuse(const QString& message)
{
    if (ChecksSceneWaits()) {
        std::fprintf(stderr, "%s", qPrintable(message));
        std::fflush(stderr);
        std::abort();
    }
    qWarning().noquote() << message;
    return false;
}

} // namespace

bool MayWait(const char* threads, const char* call)
{
    if (!SceneLock::AnyHeldByThisThread())
        return true;
    return Refuse(
        QStringLiteral("%1 waits for %2 while this thread holds a scene's lock, which they may be waiting for. "
                       "The calling thread is in:\n%3")
            .arg(QString::fromUtf8(call), QString::fromUtf8(threads), platform::CallStackText()));
}

bool MayWorkSlowly(const char* work)
{
    if (!SceneLock::AnyHeldByThisThread() || t_slowWorkAllowed > 0)
        return true;
    return Refuse(QStringLiteral("%1 runs while this thread holds a scene's lock, which an edit on the window's thread "
                                 "may be waiting for. The calling thread is in:\n%2")
                      .arg(QString::fromUtf8(work), platform::CallStackText()));
}

SlowWorkAllowed::SlowWorkAllowed()
{
    ++t_slowWorkAllowed;
}

SlowWorkAllowed::~SlowWorkAllowed()
{
    --t_slowWorkAllowed;
}

} // namespace scene_waits
