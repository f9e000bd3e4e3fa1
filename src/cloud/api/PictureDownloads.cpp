#include "api/PictureDownloads.h"

#include "transport/HttpExchange.h"
#include "transport/HttpKit.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

using cloud::HttpExchange;
using cloud::HttpOutcome;

PictureDownloads::PictureDownloads(QObject* parent) : QObject(parent), m_network(cloud::NewDirectManager(this)) {}

PictureDownloads::~PictureDownloads() = default;

namespace {

HttpExchange* Fetch(QNetworkAccessManager& network, const QUrl& url, qint64 maxBytes, std::chrono::milliseconds silence,
                    PictureDownloads::Redirects redirects = PictureDownloads::Redirects::SecureOrLoopback)
{
    // A picture or a file carries no credentials, and may be kept wherever the service sends it on to.
    const QNetworkRequest request = cloud::MakeRequest(url, {},
                                                       redirects == PictureDownloads::Redirects::NetworkDefault
                                                           ? cloud::Redirects::NoDowngrade
                                                           : cloud::Redirects::SecureOrLoopback);
    auto* exchange = new HttpExchange(network.get(request));
    exchange->LimitBody(maxBytes);
    exchange->LimitSilence(silence);
    return exchange;
}

} // namespace

void PictureDownloads::Picture(const QUrl& url, const QObject* context, std::function<void(const QImage&)> shown,
                               std::chrono::milliseconds silence)
{
    connect(Fetch(*m_network, url, cloud::kMaxPictureBytes, silence), &HttpExchange::finished, context,
            [shown = std::move(shown)](const HttpOutcome& outcome) {
                shown(outcome.kind == HttpOutcome::Success ? QImage::fromData(outcome.body) : QImage());
            });
}

void PictureDownloads::File(const QUrl& url, const QObject* context,
                            std::function<void(const std::optional<QByteArray>&)> read,
                            std::chrono::milliseconds silence, Redirects redirects)
{
    connect(Fetch(*m_network, url, cloud::kMaxReplyBytes, silence, redirects), &HttpExchange::finished, context,
            [read = std::move(read)](const HttpOutcome& outcome) {
                read(outcome.kind == HttpOutcome::Success ? std::optional(outcome.body) : std::nullopt);
            });
}

void PictureDownloads::DropAll()
{
    for (HttpExchange* exchange : m_network->findChildren<HttpExchange*>())
        exchange->Abandon();
}
