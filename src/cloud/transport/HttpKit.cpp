#include "transport/HttpKit.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QRegularExpression>
#include <QUuid>

#include <mutex>

namespace cloud {

QNetworkAccessManager* NewDirectManager(QObject* parent)
{
    auto* manager = new QNetworkAccessManager(parent);
    manager->setProxy(QNetworkProxy::NoProxy);
    return manager;
}

QNetworkRequest MakeRequest(const QUrl& url, const StringMap& headers)
{
    QNetworkRequest request(url);
    for (const auto& [name, value] : headers.asKeyValueRange()) {
        // A file's path may hold line breaks, which would begin a header of their own.
        const QByteArray bytes = value.toUtf8().replace('\r', "%0D").replace('\n', "%0A");
        // Qt takes a null value to mean "no such header".
        request.setRawHeader(name.toUtf8(), bytes.isNull() ? QByteArray("") : bytes);
    }
    return request;
}

QByteArray FormEncode(const Fields& fields)
{
    QByteArrayList pairs;
    for (const auto& [name, value] : fields)
        pairs.append(QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value));
    return pairs.join('&');
}

QByteArray CompactJson(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString WithoutSecrets(QString text)
{
    static const QString name = R"((?:password|token|ticket|signature|policy|secret|credential|access_?key)[\w-]*)";
    static const QRegularExpression member("(" + name + R"re("\s*:\s*")(?:[^"\\]|\\.)*)re",
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression parameter("(" + name + R"re(=)[^&\s"]*)re",
                                              QRegularExpression::CaseInsensitiveOption);
    return text.replace(member, R"(\1***)").replace(parameter, R"(\1***)");
}

QString NewTaskId(const QString& prefix)
{
    static std::mutex mutex;
    static QHash<QString, int> counters;
    const std::scoped_lock lock(mutex);
    return QStringLiteral("%1_%2_%3")
        .arg(prefix, QString::number(++counters[prefix]), QUuid::createUuid().toString(QUuid::WithoutBraces));
}

} // namespace cloud
