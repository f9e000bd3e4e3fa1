/*
 * Decides at start whether the graphics driver is good enough to go on, and warns the user when it
 * is not. A passed check, or a preferred D3D11 backend, marks the application as loaded, which
 * lets later starts return at once; the warning paths leave the mark unset.
 */
#include "OpenGlGate.h"

#include "kit/Prompts.h"
#include "kit/Translations.h"
#include "render/U7RenderDeviceFactory.h"
#include "session/U7ProjectManager.h"
#include "shell/U7CERUtility.h"

#include <utility>

namespace {

using Version = std::pair<int, int>;

struct Shortfall {
    Version below;
    const char* message;
    bool canRun;
};

// Rows must rise by version, as the first one that the driver falls below decides. Version 3.3 is
// past {2, 0} but below {3, 4}, so it ends the start; 4.1 only draws the last row's warning.
constexpr Shortfall kShortfalls[] = {
    {{2, 0}, QT_TR_NOOP("OpenGL版本过低，程序无法运行。请检查是否安装显卡"), false},
    {{3, 4}, QT_TR_NOOP("OpenGL版本过低，程序无法运行。请升级显卡驱动"), false},
    {{4, 3}, QT_TR_NOOP("OpenGL版本过低，请升级显卡驱动。程序可能意外退出"), true},
};

void Complain(const QString& message)
{
    Prompts::Critical(nullptr, Tr("设备检查错误"), message);
}

} // namespace

bool PassOpenGlGate()
{
    if (!U7ProjectManager::IsAppFirstLoad())
        return true;
    if (U7RenderDeviceFactory::ResolvePreferredBackend() == U7RenderBackend::D3D11) {
        qInfo("Skipping OpenGL version gate (preferred backend is D3D11)");
        U7ProjectManager::MarkAppLoaded();
        return true;
    }

    Version version;
    if (!U7CERUtility::GetOpenGLVersion(version.first, version.second)) {
        Complain(Tr("没有检测到OpenGL支持。程序可能不能正常运行"));
        return true;
    }
    for (const Shortfall& shortfall : kShortfalls) {
        if (version < shortfall.below) {
            Complain(Tr(shortfall.message));
            return shortfall.canRun;
        }
    }
    U7ProjectManager::MarkAppLoaded();
    return true;
}
