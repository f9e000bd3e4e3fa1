#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QUrl;

/// Fetches into memory the small files that pages show or read: pictures (covers, previews, results, QR codes,
/// avatars, banners) and small documents such as subtitle files. Straight from their addresses: no proxy, no service
/// headers, redirections only to https or to this machine. Every body is bounded, a picture by cloud::kMaxPictureBytes
/// and a document by cloud::kMaxReplyBytes; a longer one is cut off and fails, however slowly or endlessly it comes.
/// Owned by the page that uses it, on that page's thread; what is in flight when it goes is dropped.
class PageDownloads : public QObject {
    Q_OBJECT

public:
    /// How long a fetch waits while nothing arrives.
    static constexpr std::chrono::seconds kSilenceLimit{30};

    explicit PageDownloads(QObject* parent = nullptr);
    ~PageDownloads() override;

    /// `shown` gets the decoded picture, or a null one when the address failed, the body was too long or no picture,
    /// or nothing came for `silence`. It is called on this object's thread, later, and never once `context` is gone.
    void Picture(const QUrl& url, const QObject* context, std::function<void(const QImage&)> shown,
                 std::chrono::milliseconds silence = kSilenceLimit);
    /// As Picture, for a document: `read` gets its bytes, or nothing on a failure.
    void Document(const QUrl& url, const QObject* context, std::function<void(const std::optional<QByteArray>&)> read,
                  std::chrono::milliseconds silence = kSilenceLimit);
    /// Ends every fetch in flight; none of their callbacks is called.
    void DropAll();

private:
    void Fetch(const QUrl& url, qint64 maxBytes, std::chrono::milliseconds silence, const QObject* context,
               std::function<void(const std::optional<QByteArray>&)> done);

    QNetworkAccessManager* m_network;
};
