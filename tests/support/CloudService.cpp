/*
 * Starts a Python program that plays the cloud on loopback, and steers it from the test. The
 * constructor learns the program's address from a file and puts it into the environment variables
 * of the deployment, which the destructor blanks again. The other functions mostly wrap one
 * command each: Control posts its arguments as JSON to a path under /_control/ and returns the
 * "data" of the reply. Bytes travel as Base64 or as the path of a file that both sides can read.
 */
#include "support/CloudService.h"

#include "api/Deployment.h"
#include "support/Sandbox.h"
#include "support/Wait.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUuid>

namespace test {
namespace {

using deployment::Setting;

// The constructor and the destructor both walk this list, so a base address added here is set and
// blanked with the rest.
constexpr Setting kBases[] = {Setting::ApiBase,           Setting::ModelBase,    Setting::TextBase,
                              Setting::StyleTransferBase, Setting::AnalysisBase, Setting::OutsideVideoBase,
                              Setting::ChatBase};

QString Base64(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

// Turns one entry of the service's log into a LoggedRequest. The body comes as Base64, since JSON
// text cannot carry arbitrary bytes.
LoggedRequest ReadRequest(const QJsonValue& json)
{
    LoggedRequest request;
    request.method = json["method"].toString();
    request.path = json["path"].toString();
    request.query = json["query"].toString();
    request.body = QByteArray::fromBase64(json["body"].toString().toLatin1());
    const QJsonObject headers = json["headers"].toObject();
    for (const QString& name : headers.keys())
        request.headers.insert(name, headers[name].toString());
    // The log names the file in which a part was stored, not its content; FormPart::Bytes reads
    // that file when asked.
    for (const QJsonValue part : json["parts"].toArray()) {
        request.parts.append({part["name"].toString(), part["fileName"].toString(), part["contentType"].toString(),
                              part["path"].toString()});
    }
    return request;
}

} // namespace

QByteArray FormPart::Bytes() const
{
    return ReadFile(storedPath);
}

// Gives an empty object when the body is not JSON or holds something other than an object.
QJsonObject LoggedRequest::Json() const
{
    return QJsonDocument::fromJson(body).object();
}

CloudService::CloudService()
{
    // A new name for each service, so that the address left by an earlier one is not taken for
    // this one's.
    const QString addressFile = ScratchPath("cloud-service/" + QUuid::createUuid().toString(QUuid::Id128));
    m_program.emplace(QStringList{PythonProgram(), "-B", SourcePath("tests/cloud_service")}, addressFile);
    // The newline at the end tells that the address is complete; without this check a half-written
    // one could be read.
    if (!WaitUntil([&] { return ReadFile(addressFile).endsWith('\n'); }))
        qFatal("the loopback service did not start");
    m_base = ReadFile(addressFile).trimmed();
    for (const Setting base : kBases)
        qputenv(deployment::Name(base), m_base.toUtf8());
}

CloudService::~CloudService()
{
    for (const Setting base : kBases)
        qputenv(deployment::Name(base), "");
}

QString CloudService::Url(const QString& path) const
{
    return m_base + path;
}

QString CloudService::ClosedUrl()
{
    // With no port given, the system picks a free one. The server closes on return, which leaves
    // an address that was valid a moment ago and now refuses connections.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return "http://127.0.0.1:" + QString::number(server.serverPort());
}

QString CloudService::Serve(const QString& path, const QByteArray& bytes) const
{
    Control("serve", {{"path", path}, {"body", Base64(bytes)}});
    return Url(path);
}

QString CloudService::ServeFile(const QString& path, const QString& file) const
{
    Control("serve", {{"path", path}, {"file", file}});
    return Url(path);
}

QString CloudService::SampleUrl(const QString& name) const
{
    return Url("/media/" + name);
}

// An absent body is sent as null and an empty one as an empty string, so the service can tell "no
// body given" from "answer with nothing".
void CloudService::Script(const QString& path, const Fault& fault) const
{
    Control("script", {
                          {"path", path},
                          {"code", fault.code},
                          {"msg", fault.msg},
                          {"status", fault.status},
                          {"body", fault.body ? Base64(*fault.body) : QJsonValue()},
                          {"delay_ms", fault.delayMs},
                          {"hang", fault.hang},
                          {"cut", fault.cut},
                          {"unannounced", fault.unannounced},
                          {"hold", fault.hold},
                          {"split_at", fault.splitAt},
                          {"times", fault.times},
                      });
}

// The other fields of the fault keep their defaults, among them `times`, so the reply is used
// once.
void CloudService::Answer(const QString& path, const QJsonObject& reply) const
{
    Script(path, {.body = QJsonDocument(reply).toJson()});
}

void CloudService::Release(const QString& path) const
{
    Control("release", {{"path", path}});
}

void CloudService::RandomFaults(int seed, double chance, const QStringList& kinds) const
{
    QJsonObject arguments{{"seed", seed}, {"chance", chance}};
    // The key is left out when no kinds are named, rather than sent as an empty list.
    if (!kinds.isEmpty())
        arguments.insert("kinds", QJsonArray::fromStringList(kinds));
    Control("randomFaults", arguments);
}

QStringList CloudService::RandomFaultsPlayed() const
{
    QStringList played;
    // The third request of /a being slow, for instance, reads "/a #3 slow".
    for (const QJsonValue fault : Control("randomFaultsPlayed").toArray()) {
        played << QString("%1 #%2 %3")
                      .arg(fault["path"].toString())
                      .arg(fault["request"].toInt())
                      .arg(fault["kind"].toString());
    }
    return played;
}

QList<LoggedRequest> CloudService::Requests(const QString& path) const
{
    QList<LoggedRequest> requests;
    for (const QJsonValue request : Control("log", {{"path", path}}).toArray())
        requests.append(ReadRequest(request));
    return requests;
}

QString CloudService::SignIn(const QString& username, const QString& password) const
{
    return Control("signIn", {{"username", username}, {"password", password}})["accessToken"].toString();
}

void CloudService::ExpireLogins() const
{
    Control("expireLogins");
}

QString CloudService::VerificationCode(const QString& sentTo) const
{
    return Control("verificationCode", {{"to", sentTo}}).toString();
}

// Repeats the command until the service reports at least one code scanned; a count of 0 means that
// none was there yet.
bool CloudService::ScanQrCodes(const QString& username) const
{
    // The request for a code is logged before the code is made, so a code asked for may not exist yet.
    return WaitUntil([&] { return Control("scanQrCodes", {{"username", username}}).toInt() > 0; });
}

QByteArray CloudService::Uploaded(int resourceId) const
{
    // The service answers with the path of the stored file, and an empty path means that nothing
    // was stored under the id.
    const QString path = Control("upload", {{"resourceId", resourceId}}).toString();
    return path.isEmpty() ? QByteArray() : ReadFile(path);
}

void CloudService::SetPollsPerJob(int polls) const
{
    Control("pollsPerJob", {{"polls", polls}});
}

void CloudService::EndJobs(const QString& status) const
{
    Control("endJobs", {{"status", status}});
}

void CloudService::AddJobs(const QString& family, int count, const QJsonObject& params, const QString& status,
                           const QString& username) const
{
    Control("addJobs",
            {{"family", family}, {"count", count}, {"params", params}, {"status", status}, {"username", username}});
}

// A bare socket, so that steering the service neither runs the event loop nor rests on the code under test.
QJsonValue CloudService::Control(const QString& name, const QJsonObject& arguments) const
{
    const QByteArray body = QJsonDocument(arguments).toJson();
    const TestsOwnWait answer;
    QTcpSocket socket;
    // A proxy set for the whole application would otherwise apply to this socket too.
    socket.setProxy(QNetworkProxy::NoProxy);
    socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(QUrl(m_base).port()));
    // Written before the connection stands: the socket keeps the bytes and sends them while it
    // waits below. The length counts the bytes of the encoded body, not its characters.
    socket.write("POST /_control/" + name.toUtf8() + " HTTP/1.1\r\nConnection: close\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\n\r\n" + body);
    // The request asks for the connection to be closed, so its end marks the end of the reply and
    // no length has to be parsed.
    socket.waitForDisconnected();
    const QByteArray reply = socket.readAll();
    if (!reply.startsWith("HTTP/1.1 200"))
        qFatal("the loopback service did not take \"%s\": %s", qUtf8Printable(name), reply.constData());
    // The body starts after the first blank line. A reply without "data" gives an undefined value,
    // which commands with no result ignore.
    return QJsonDocument::fromJson(reply.mid(reply.indexOf("\r\n\r\n")))["data"];
}

} // namespace test
