#include "shell/SessionFile.h"

#include "PlatformSecrets.h"
#include "foundation/DirectoryUtility.h"
#include "session/U7ProjectManager.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <nlohmann/json.hpp>

using nlohmann::json;

namespace SessionFile {
namespace {

constexpr int kShortestLifeSeconds = 60;

json ToUnits(const QString& text)
{
    json units = json::array();
    for (const QChar unit : text)
        units.push_back(unsigned{unit.unicode()});
    return units;
}

/// Empty for anything but an array of UTF-16 units.
QString FromUnits(const json& units)
{
    QString text;
    if (!units.is_array())
        return text;
    for (const json& unit : units) {
        if (!unit.is_number_unsigned() || unit > 0xFFFF)
            return {};
        text += QChar(unit.get<ushort>());
    }
    return text;
}

QString Unseal(const std::string& key)
{
    return QString::fromUtf8(platform::UnsealSecret(QByteArray::fromBase64(QByteArray::fromStdString(key))));
}

} // namespace

QString PathIn(const QString& folder)
{
    return (folder.isEmpty() ? U7ProjectManager::DefaultProjectRoot() : folder) + "/.user/k.json";
}

std::optional<StoredSession> Read(const QString& path)
{
    json file;
    if (!QFileInfo::exists(path) || !U7ProjectManager::ReadJson(path, file) || !file.is_object())
        return std::nullopt;
    const bool sealed = file["key"].is_string();
    const QString token = sealed ? Unseal(file["key"]) : FromUnits(file["key"]);
    if (token.isEmpty())
        return std::nullopt;
    return StoredSession{FromUnits(file["name"]), FromUnits(file["uuid"]), FromUnits(file["avatar"]), token, sealed};
}

bool Write(const QString& path, const StoredSession& session)
{
    const QByteArray key = platform::SealSecret(session.token.toUtf8());
    return !key.isEmpty() && DirectoryUtility::createDirectory(QFileInfo(path).path()) &&
           U7ProjectManager::SaveJson(path, {{"avatar", ToUnits(session.avatarUrl)},
                                             {"key", key.toBase64().toStdString()},
                                             {"name", ToUnits(session.name)},
                                             {"uuid", ToUnits(session.uuid)}});
}

bool IsValidToken(const QString& token)
{
    QByteArray payload = token.mid(token.indexOf(u'.') + 1).toUtf8();
    if (const qsizetype signature = payload.lastIndexOf('.'); signature >= 0)
        payload.truncate(signature);
    payload.replace('-', '+').replace('_', '/');
    const QJsonValue expiry = QJsonDocument::fromJson(QByteArray::fromBase64(payload)).object().value(u"exp");
    return expiry.toDouble() >= static_cast<double>(QDateTime::currentSecsSinceEpoch() + kShortestLifeSeconds);
}

} // namespace SessionFile
