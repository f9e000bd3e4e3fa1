// U7CERUtility: the description of the machine.

#include "shell/U7CERUtility.h"

#include "PlatformSystem.h"
#include "foundation/DirectoryUtility.h"
#include "shell/AppIdentity.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QTextStream>
#include <QThread>
#include <QVersionNumber>

namespace U7CERUtility {
namespace {

constexpr const char* kImportantExtensions[] = {
    "GL_ARB_framebuffer_object", "GL_ARB_vertex_buffer_object", "GL_ARB_texture_non_power_of_two",
    "GL_EXT_framebuffer_object", "GL_ARB_multitexture",         "GL_ARB_vertex_program",
    "GL_ARB_fragment_program",   "GL_ARB_shader_objects",       "GL_EXT_texture_filter_anisotropic",
};

QString OrUnknown(const QString& text)
{
    return text.isEmpty() ? "未知" : text;
}

void WriteProgram(QTextStream& out)
{
    const auto version = QVersionNumber::fromString(QLatin1String(AppIdentity::kVersion));
    out << "=== 系统信息报告 ===\n"
        << "生成时间: " << QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss") << "\n\n"
        << "版本信息: " << AppIdentity::kVersion << '\n'
        << "VELDRA_MAJOR_VERSION: " << version.majorVersion() << '\n'
        << "VELDRA_MINOR_VERSION: " << version.minorVersion() << '\n'
        << "VELDRA_PATCH_VERSION: " << version.microVersion() << '\n'
        << "VELDRA_CHANNEL_ID: " << AppIdentity::kChannel << '\n';
}

void WriteMachine(QTextStream& out)
{
    const platform::MachineInfo machine = platform::DescribeMachine();
    out << "=== 处理器信息 ===\n"
        << "处理器架构: " << QSysInfo::currentCpuArchitecture() << '\n'
        << "处理器级别: " << OrUnknown(machine.processorName) << '\n'
        << "处理器数量: " << QThread::idealThreadCount() << '\n'
        << "页面大小: " << machine.pageSize << " 字节\n\n"
        << "=== 操作系统信息 ===\n"
        << "Operating System: " << QSysInfo::kernelType() << '\n'
        << "Operating System Version: " << QSysInfo::kernelVersion() << '\n'
        << "Operating System Language: " << QLocale::system().name() << '\n'
        << "Operating System Build Number: " << machine.kernelBuild << "\n\n"
        << "==Operating System: " << QSysInfo::prettyProductName() << '\n';
}

void WriteGraphicsCards(QTextStream& out)
{
    const auto cards = platform::GetAllGraphicsCardsInfo();
    out << "系统中共检测到 " << cards.size() << " 个显卡设备:\n\n";
    for (int number = 1; const platform::GraphicsCardInfo& card : cards) {
        out << "显卡 #" << number++ << ":\n"
            << "  型号: " << card.description << '\n'
            << "  驱动版本: " << OrUnknown(card.driverVersion) << '\n'
            << "  设备ID: " << card.hardwareId << "\n\n";
    }
    out << "=== 显卡信息 ===\n"
        << (cards.empty() ? "无法获取显卡信息" : "Graphics Card: " + cards.front().description) << '\n';
}

void WriteOpenGL(QTextStream& out)
{
    // Flushed, for the driver may be what crashes.
    out << "正在获取OpenGL信息..." << Qt::endl;
    const auto driver = platform::DescribeGlDriver();
    if (!driver) {
        out << "无法创建OpenGL上下文\n";
        return;
    }
    out << "OpenGL供应商: " << OrUnknown(driver->vendor) << '\n'
        << "渲染器: " << OrUnknown(driver->renderer) << '\n'
        << "OpenGL版本: " << OrUnknown(driver->version) << '\n'
        << "GLSL版本: " << OrUnknown(driver->shadingLanguage) << '\n';
    if (driver->extensions.isNull())
        return;
    out << "\n支持的扩展数量: " << driver->extensions.count(u' ') + 1 << "\n\n重要扩展:\n";
    for (const char* extension : kImportantExtensions) {
        if (driver->extensions.contains(extension))
            out << "  ✓ " << extension << '\n';
    }
}

} // namespace

void GetSystemInfo(const QString& path)
{
    DirectoryUtility::createDirectory(QCoreApplication::applicationDirPath() + "/SystemInfo");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        qDebug() << "无法创建系统信息文件:" << path;
        return;
    }
    QTextStream out(&file);
    WriteProgram(out);
    WriteMachine(out);
    WriteGraphicsCards(out);
    WriteOpenGL(out);
    qDebug() << "系统信息已保存到:" << path;
}

bool GetOpenGLVersion(int& major, int& minor)
{
    const auto driver = platform::DescribeGlDriver();
    if (!driver)
        return false;
    const auto version = QVersionNumber::fromString(driver->version);
    major = version.majorVersion();
    minor = version.minorVersion();
    return true;
}

} // namespace U7CERUtility
