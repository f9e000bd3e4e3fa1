#include "PlatformSystem.h"

#include "PlatformGlContext.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#define EGL_NO_X11
#include <EGL/egl.h>
#include <cerrno>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace platform {
namespace {

QString TextOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

/// From lines of "key: value" or "key=value".
QString FieldOf(const QString& text, const QString& key)
{
    return QRegularExpression('^' + key + R"(\s*[:=]\s*(.*))", QRegularExpression::MultilineOption)
        .match(text)
        .captured(1);
}

} // namespace

MachineInfo DescribeMachine()
{
    utsname system{};
    uname(&system);
    return {FieldOf(TextOf("/proc/cpuinfo"), "model name"), getpagesize(), QString::fromUtf8(system.version)};
}

std::vector<GraphicsCardInfo> GetAllGraphicsCardsInfo()
{
    std::vector<GraphicsCardInfo> cards;
    const QDir devices("/sys/class/drm");
    for (const QString& card : devices.entryList({"card?", "card??"}, QDir::Dirs)) {
        const QString device = TextOf(devices.filePath(card + "/device/uevent"));
        if (const QString driver = FieldOf(device, "DRIVER"); !driver.isEmpty())
            cards.push_back({driver, TextOf("/sys/module/" + driver + "/version"), FieldOf(device, "PCI_ID")});
    }
    return cards;
}

std::optional<GlDriverInfo> DescribeGlDriver()
{
    const auto context = GlContext::Create(nullptr);
    if (!context || !context->MakeCurrent())
        return std::nullopt;
    const auto getString = reinterpret_cast<const char* (*)(unsigned)>(eglGetProcAddress("glGetString"));
    if (!getString)
        return std::nullopt;
    // GL_VENDOR and its kin, for which alone no GL header is worth including.
    enum : unsigned { kVendor = 0x1F00, kRenderer, kVersion, kExtensions, kShadingLanguage = 0x8B8C };
    return GlDriverInfo{getString(kVendor), getString(kRenderer), getString(kVersion), getString(kShadingLanguage),
                        getString(kExtensions)};
}

void LowerThisThreadsPriority()
{
    // The niceness of a thread, which the threads it makes inherit; never lowered, where the whole program was started
    // nicer still. Failing leaves it as it was: only slower to yield.
    constexpr int kBackgroundNiceness = 10;
    const auto thread = static_cast<id_t>(gettid());
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, thread);
    if (errno == 0 && now < kBackgroundNiceness)
        setpriority(PRIO_PROCESS, thread, kBackgroundNiceness);
}

void AllowAllOpenFiles()
{
    // Asked afresh each time, as whatever lowered it meanwhile is followed. Failing leaves the limit as it was.
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max)
        return;
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

} // namespace platform
