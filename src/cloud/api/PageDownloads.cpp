#include "api/PageDownloads.h"

#include "transport/HttpExchange.h"
#include "transport/HttpKit.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

using cloud::HttpExchange;
using cloud::HttpOutcome;

PageDownloads::PageDownloads(QObject* parent) : QObject(parent), m_network(cloud::NewDirectManager(this)) {}

PageDownloads::~PageDownloads() = default;

void PageDownloads::Picture(const QUrl& url, const QObject* context, std::function<void(const QImage&)> shown,
                            std::chrono::milliseconds silence)
{
    Fetch(url, cloud::kMaxPictureBytes, silence, context,
          [shown = std::move(shown)](const std::optional<QByteArray>& body) {
              shown(body ? QImage::fromData(*body) : QImage());
          });
}

void PageDownloads::Document(const QUrl& url, const QObject* context,
                             std::function<void(const std::optional<QByteArray>&)> read,
                             std::chrono::milliseconds silence)
{
    Fetch(url, cloud::kMaxReplyBytes, silence, context, std::move(read));
}

void PageDownloads::DropAll()
{
    for (HttpExchange* exchange : m_network->findChildren<HttpExchange*>())
        exchange->Abandon();
}

void PageDownloads::Fetch(const QUrl& url, qint64 maxBytes, std::chrono::milliseconds silence, const QObject* context,
                          std::function<void(const std::optional<QByteArray>&)> done)
{
    // A file carries no credentials, and may be kept wherever the service sends it on to.
    auto* exchange = new HttpExchange(m_network->get(cloud::MakeRequest(url, {}, cloud::Redirects::SecureOrLoopback)));
    exchange->LimitBody(maxBytes);
    exchange->LimitSilence(silence);
    connect(exchange, &HttpExchange::finished, context, [done = std::move(done)](const HttpOutcome& outcome) {
        done(outcome.kind == HttpOutcome::Success ? std::optional(outcome.body) : std::nullopt);
    });
}
