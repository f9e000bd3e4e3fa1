/*
 * Fetches material pages, JSON, pictures and files for the interface and reports most results by
 * signal. Pages of materials and templates go through the blocking cloud client in fetchPage,
 * while JSON and pictures are asynchronous gets that share fetchBody, with fetchDecodedImage on
 * top for pictures. Both paths tell failures through errorOccurred. File downloads are handed to
 * DownloadIntoFolder with the same network manager.
 */
#include "api/NetworkResourceManager.h"

#include "api/U7VideoHttpCall.h"
#include "transport/FolderDownload.h"
#include "transport/HttpExchange.h"
#include "transport/HttpKit.h"
#include "transport/ReplyEnvelope.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QStandardPaths>

using cloud::HttpOutcome;
using cloud::ReplyEnvelope;
using namespace std::chrono_literals;

namespace {

/// How long a page or a preview is waited for while nothing arrives.
constexpr auto kSilenceLimit = 30s;

} // namespace

NetworkResourceManager::NetworkResourceManager(QObject* parent)
    : QObject(parent),
      m_networkManager(cloud::NewDirectManager(this)),
      m_cloudClient(std::make_unique<U7VideoHttpCall>())
{
}

// Defined here, where U7VideoHttpCall is a complete type, as deleting it through a unique_ptr
// requires.
NetworkResourceManager::~NetworkResourceManager() = default;

QString NetworkResourceManager::NoItemsText()
{
    return QStringLiteral("No items");
}

QString NetworkResourceManager::UnreadableText()
{
    return ReplyEnvelope::InvalidText();
}

// The lambda may capture by reference because fetchPage runs it before returning. It blocks the
// calling thread until the page has come.
void NetworkResourceManager::fetchArrayJson(int typeID, int pageNumber, int pageCount)
{
    fetchPage([&] { return m_cloudClient->GetMaterials(typeID, pageNumber, pageCount); }, u"materialList",
              &NetworkResourceManager::jsonArrayFetched, typeID);
}

void NetworkResourceManager::fetchTemplateArrayJson(int typeID, int pageNumber, int pageCount)
{
    fetchPage([&] { return m_cloudClient->GetTemplates(typeID, pageNumber, pageCount); }, u"templateList",
              &NetworkResourceManager::templateJsonArrayFetched, typeID);
}

// Hands the raw reply back through `out` and emits nothing, so the caller must parse it and judge
// failures itself. `out` is overwritten whatever the result.
void NetworkResourceManager::fetchAiMaterialType(const QString& accessToken, const QString& generateMediaType,
                                                 QByteArray& out, int pageNumber, int pageCount)
{
    out = m_cloudClient->TextToGetUserGenerateList(accessToken, generateMediaType, pageNumber, pageCount);
}

void NetworkResourceManager::fetchJson(const QUrl& url)
{
    qDebug() << "Get Json Object from ->" << cloud::WithoutSecrets(url.toDisplayString());
    fetchBody(
        url,
        [this](const QByteArray& body) {
            if (const auto reply = ReplyEnvelope::Parse(body))
                Q_EMIT jsonFetched(reply->root);
            else
                Q_EMIT errorOccurred(ReplyEnvelope::InvalidText());
        },
        cloud::kMaxReplyBytes);
}

void NetworkResourceManager::fetchImage(const QUrl& url)
{
    qDebug() << "Get Image Data from ->" << cloud::WithoutSecrets(url.toDisplayString());
    fetchDecodedImage(url, [this](const QImage& image) { Q_EMIT imageFetched(image); });
}

void NetworkResourceManager::fetchImageAndPath(const QUrl& imageUrl, const QUrl& gifUrl, const QUrl& materialUrl,
                                               const QString& materialName, int typeID, int id)
{
    // The picture arrives after this method has returned, so the addresses and the name are
    // captured as copies; references to the caller's arguments could dangle by then.
    fetchDecodedImage(imageUrl, [=, this](const QImage& image) {
        Q_EMIT imageAndPathFetched(image, gifUrl.toString(), materialUrl.toString(), materialName, typeID, id);
    });
}

void NetworkResourceManager::fetchResources(const QUrl& url, int trackID)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    qDebug() << "Get Network resources Data from ->" << cloud::WithoutSecrets(url.toDisplayString()) << "fetching Path"
             << folder;
    cloud::DownloadIntoFolder(*m_networkManager, url, folder, DownloadKind::CloudMedium,
                              [this, trackID](const QString& path) { Q_EMIT downloadFinished(path, trackID); });
}

void NetworkResourceManager::fetchPage(const std::function<QByteArray()>& call, QStringView listKey, PageSignal signal,
                                       int typeID)
{
    // The user may close the panel while the call waits.
    const QPointer alive(this);
    const auto reply = ReplyEnvelope::Parse(call());
    if (!alive)
        return;
    // A reply that cannot be parsed, one without the list and one with an empty list all end up as
    // an empty array here.
    const QJsonArray items = reply ? reply->Data()[listKey].toArray() : QJsonArray();
    // The code tells the empty cases apart: code 0 with an empty list gives "No items", while a
    // code of 5 with no list, or an unreadable reply, gives the invalid-reply text.
    if (items.isEmpty())
        Q_EMIT errorOccurred(reply && reply->code == 0 ? NoItemsText() : ReplyEnvelope::InvalidText());
    else
        Q_EMIT(this->*signal)(CloudMaterialInfo::ListOf(items), typeID);
}

void NetworkResourceManager::fetchBody(const QUrl& url, std::function<void(const QByteArray&)> onBody, qint64 maxBytes)
{
    auto* exchange =
        new cloud::HttpExchange(m_networkManager->get(cloud::MakeRequest(url, {}, cloud::Redirects::SecureOrLoopback)));
    exchange->LimitBody(maxBytes);
    // A page or a picture that stops coming would hold its connection for good.
    exchange->LimitSilence(kSilenceLimit);
    // With `this` as the context object, Qt drops the connection when the manager is destroyed, so
    // the lambda does not run on a dead object. `onBody` is moved into it because it has to
    // outlive this call.
    connect(exchange, &cloud::HttpExchange::finished, this,
            [this, onBody = std::move(onBody)](const HttpOutcome& outcome) {
                if (outcome.kind == HttpOutcome::Success)
                    onBody(outcome.body);
                else
                    Q_EMIT errorOccurred(outcome.errorText);
            });
}

void NetworkResourceManager::fetchDecodedImage(const QUrl& url, std::function<void(const QImage&)> onImage)
{
    fetchBody(
        url,
        [this, onImage = std::move(onImage)](const QByteArray& body) {
            // A transfer can succeed and still bring something other than a picture, such as an
            // error page. fromData then gives a null image, which is reported as an error, so
            // `onImage` receives decoded pictures only.
            const QImage image = QImage::fromData(body);
            if (image.isNull())
                Q_EMIT errorOccurred("Failed to decode image");
            else
                onImage(image);
        },
        cloud::kMaxPictureBytes);
}
