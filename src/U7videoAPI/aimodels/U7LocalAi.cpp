#include "aimodels/U7LocalAi.h"

#include "PlatformPaths.h"
#include "foundation/SceneLock.h"
#include "foundation/StandInDelay.h"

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

/// Set once loading the module was tried, after `Failure` is written.
std::atomic<bool> g_tried{false};

StandInDelay& TestLoadDelay()
{
    static StandInDelay delay;
    return delay;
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
        U7LocalAi::LoadingModel();
        OpenModule();
        if (!Failure().isEmpty())
            qWarning().noquote() << Failure();
        g_tried.store(true);
    }
    if (IU7LocalAi* features = g_features.load())
        return features;
    if (error)
        *error = Failure();
    return nullptr;
}

IU7LocalAi* U7LocalAi::IfLoaded(QString* error)
{
    if (IU7LocalAi* features = g_features.load())
        return features;
    // Written before the mark, and never again once it is set.
    if (error && g_tried.load())
        *error = Failure();
    return nullptr;
}

bool U7LocalAi::Tried()
{
    return g_features.load() || g_tried.load();
}

bool U7LocalAi::EffectModelsDue(bool hidesFaces, const U7BeautyRetouchState* beauty)
{
    const bool retouches = beauty && beauty->ShouldApply();
    if (!hidesFaces && !retouches)
        return false;
    IU7LocalAi* features = g_features.load();
    if (!features)
        return !g_tried.load();
    return retouches && features->RetouchModelsDue(*beauty);
}

void U7LocalAi::LoadEffectModels(const U7BeautyRetouchState* beauty)
{
    IU7LocalAi* features = Load();
    if (features && beauty && beauty->ShouldApply())
        features->WouldRetouch(*beauty, true);
}

void U7LocalAi::LoadingModel()
{
    scene_waits::MayWorkSlowly("Loading a model");
    TestLoadDelay().Serve();
}

void U7LocalAi::SetTestLoadDelay(std::chrono::milliseconds delay)
{
    TestLoadDelay().Set(delay);
}

bool U7LocalAi::LoadingUnderTestDelay()
{
    return TestLoadDelay().Serving();
}

void U7LocalAi::Register(IU7LocalAi& features)
{
    g_features.store(&features);
}
