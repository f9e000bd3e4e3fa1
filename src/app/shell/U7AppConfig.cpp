#include "shell/U7AppConfig.h"

#include "PlatformOpen.h"

#include "AtomicFile.h"
#include "compositor/PreviewReferenceLine.h"
#include "foundation/DirectoryUtility.h"
#include "session/U7ProjectManager.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

constexpr QStringView kBackendKey = u"renderBackend";
constexpr QStringView kTemplatesKey = u"referenceLineTemplates";

constexpr std::pair<QStringView, bool U7AppConfig::*> kFlags[] = {
    {u"showSafetyZone", &U7AppConfig::showSafetyZone},
    {u"showTransparentGrid", &U7AppConfig::showTransparentGrid},
    {u"rulerEnabled", &U7AppConfig::rulerEnabled},
};

} // namespace

U7AppConfig& U7AppConfig::Instance()
{
    static U7AppConfig config;
    return config;
}

QString U7AppConfig::configFilePath()
{
    return U7ProjectManager::DefaultProjectRoot() + "/appConfig.json";
}

QString U7AppConfig::File() const
{
    return m_file.isEmpty() ? configFilePath() : m_file;
}

void U7AppConfig::load()
{
    if (m_file.isEmpty())
        m_file = configFilePath();
    QFile file(m_file);
    if (!platform::OpenForReading(file))
        return;
    const QJsonObject stored = QJsonDocument::fromJson(file.readAll()).object();
    for (const auto& [key, flag] : kFlags) {
        if (stored.contains(key))
            this->*flag = stored[key].toBool();
    }
    if (stored.contains(kBackendKey))
        renderBackend = stored[kBackendKey].toString().trimmed().toLower();
    if (stored.contains(kTemplatesKey))
        PreviewReferenceLine::Instance().SetTemplates(ReferenceLineTemplatesFromJson(stored[kTemplatesKey].toArray()));
}

void U7AppConfig::save() const
{
    QJsonObject stored;
    for (const auto& [key, flag] : kFlags)
        stored[key] = this->*flag;
    if (!renderBackend.isEmpty())
        stored[kBackendKey] = renderBackend;
    stored[kTemplatesKey] = ReferenceLineTemplatesToJson(PreviewReferenceLine::Instance().Templates());

    const QString path = File();
    if (!DirectoryUtility::createDirectory(QFileInfo(path).path()) ||
        !AtomicFile::Write(path, QJsonDocument(stored).toJson()))
        qWarning() << "U7AppConfig: cannot write" << path;
}

void U7AppConfig::applyRenderBackendEnv() const
{
    constexpr auto kVariable = "U7_RENDER_BACKEND";
    if ((renderBackend == u"d3d11" || renderBackend == u"opengl") && !qEnvironmentVariableIsSet(kVariable))
        qputenv(kVariable, renderBackend.toUtf8());
}
