#pragma once

#include "transport/U7HttpCallUtil.h"

#include <QList>
#include <QNetworkRequest>

#include <utility>

class QJsonObject;
class QNetworkAccessManager;
class QObject;

/// Small pieces that every kind of request is made of.
namespace cloud {

constexpr char kContentType[] = "Content-Type";
constexpr char kJsonContentType[] = "application/json; charset=utf-8";

using Fields = QList<std::pair<QString, QString>>;

/// A network manager that goes past any proxy; owned by `parent`, or by the caller when that is null.
QNetworkAccessManager* NewDirectManager(QObject* parent);

QNetworkRequest MakeRequest(const QUrl& url, const StringMap& headers = {});
/// name=value pairs joined by "&", fully percent-encoded.
QByteArray FormEncode(const Fields& fields);
QByteArray CompactJson(const QJsonObject& object);

/// The text with the values of passwords, tokens and signatures masked, in JSON members and in addresses.
QString WithoutSecrets(QString text);

/// The next id of a queue: its prefix, a number that counts up from 1 for that prefix, and a UUID.
QString NewTaskId(const QString& prefix);

} // namespace cloud
