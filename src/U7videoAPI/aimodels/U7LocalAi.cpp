#include "aimodels/U7LocalAi.h"

#include "PlatformPaths.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>

#include <dlfcn.h>

#include <mutex>

namespace {

/// The features that the module handed over, or null; written once, under the load's lock.
std::atomic<IU7LocalAi*> g_features{nullptr};

std::mutex& LoadLock()
{
    static std::mutex lock;
    return lock;
}

/// Why the module could not be loaded, once it was tried and failed; empty before.
QString& Failure()
{
    static QString failure;
    return failure;
}

QString LoadFailure(const QString& detail)
{
    return QCoreApplication::translate("U7LocalAi", "本地 AI 模块无法加载：%1").arg(detail);
}

/// Opens the module, whose loading registers its features. The caller holds the lock.
void OpenModule()
{
    const QString path = platform::ProgramFolder() + '/' + U7LocalAi::kModuleFile;
    if (!QFileInfo::exists(path)) {
        Failure() =
            LoadFailure(QCoreApplication::translate("U7LocalAi", "程序目录中没有 %1").arg(U7LocalAi::kModuleFile));
        return;
    }
    // Never closed: its features and the threads of its models serve the process until it ends.
    if (!dlopen(path.toUtf8().constData(), RTLD_NOW | RTLD_LOCAL)) {
        const char* reason = dlerror();
        Failure() = LoadFailure(reason ? QString::fromLocal8Bit(reason) : path);
        return;
    }
    if (!g_features.load())
        Failure() = LoadFailure(QCoreApplication::translate("U7LocalAi", "%1 没有提供任何功能").arg(path));
}

} // namespace

IU7LocalAi* U7LocalAi::Load(QString* error)
{
    if (IU7LocalAi* features = g_features.load())
        return features;
    const std::scoped_lock lock(LoadLock());
    if (!g_features.load() && Failure().isEmpty()) {
        OpenModule();
        if (!Failure().isEmpty())
            qWarning().noquote() << Failure();
    }
    if (IU7LocalAi* features = g_features.load())
        return features;
    if (error)
        *error = Failure();
    return nullptr;
}

IU7LocalAi* U7LocalAi::IfLoaded()
{
    return g_features.load();
}

void U7LocalAi::Register(IU7LocalAi& features)
{
    g_features.store(&features);
}
