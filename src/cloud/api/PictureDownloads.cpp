#include "api/PictureDownloads.h"

#include "transport/HttpExchange.h"
#include "transport/HttpKit.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

using cloud::HttpExchange;
using cloud::HttpOutcome;

PictureDownloads::PictureDownloads(QObject* parent) : QObject(parent), m_network(cloud::NewDirectManager(this)) {}

PictureDownloads::~PictureDownloads() = default;

void PictureDownloads::Picture(const QUrl& url, const QObject* context, std::function<void(const QImage&)> shown,
                               std::chrono::milliseconds silence)
{
    // A picture carries no credentials, and may be kept wherever the service sends it on to.
    auto* exchange = new HttpExchange(m_network->get(cloud::MakeRequest(url, {}, cloud::Redirects::SecureOrLoopback)));
    exchange->LimitBody(cloud::kMaxPictureBytes);
    exchange->LimitSilence(silence);
    connect(exchange, &HttpExchange::finished, context, [shown = std::move(shown)](const HttpOutcome& outcome) {
        shown(outcome.kind == HttpOutcome::Success ? QImage::fromData(outcome.body) : QImage());
    });
}

void PictureDownloads::DropAll()
{
    for (HttpExchange* exchange : m_network->findChildren<HttpExchange*>())
        exchange->Abandon();
}
