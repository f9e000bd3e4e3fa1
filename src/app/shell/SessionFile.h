#pragma once

#include <QString>

#include <optional>

/// What is kept of a login from one run to the next.
struct StoredSession {
    QString name;
    QString uuid;
    QString avatarUrl;
    QString token;
    /// False when an older version left the token in the clear.
    bool sealed = true;
};

/// The file ".user/k.json". Texts are arrays of UTF-16 units; the token is sealed for the user of this machine.
namespace SessionFile {

/// An empty folder is the drafts root.
QString PathIn(const QString& folder);
/// Nothing when the file holds no token that can be read.
std::optional<StoredSession> Read(const QString& path);
bool Write(const QString& path, const StoredSession& session);

/// Whether the token says that it lasts for at least another minute. Only the service can tell that it is genuine.
bool IsValidToken(const QString& token);

} // namespace SessionFile
