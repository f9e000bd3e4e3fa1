#pragma once

#include <QImage>
#include <QObject>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QUrl;

/// Fetches the pictures that pages show (covers, previews, results, QR codes, avatars, banners), and the small files
/// that they read (the subtitles of a finished recognition), into memory, straight from their addresses: no proxy, no
/// service headers, redirections only to https or to this machine unless a file's caller asks for the network
/// layer's own rule. A body longer than a picture needs
/// (cloud::kMaxPictureBytes), or a file than any reply of a service (cloud::kMaxReplyBytes), is cut off and counts as
/// none, however slowly or endlessly it comes. Owned by the page that uses it, on that page's thread; what is in flight
/// when it goes is dropped.
class PictureDownloads : public QObject {
    Q_OBJECT

public:
    /// How long a fetch waits while nothing arrives.
    static constexpr std::chrono::seconds kSilenceLimit{30};

    explicit PictureDownloads(QObject* parent = nullptr);
    ~PictureDownloads() override;

    /// `shown` gets the decoded picture, or a null one when the address failed, the body was too long or no picture,
    /// or nothing came for `silence`. It is called on this object's thread, later, and never once `context` is gone.
    void Picture(const QUrl& url, const QObject* context, std::function<void(const QImage&)> shown,
                 std::chrono::milliseconds silence = kSilenceLimit);
    /// Where a fetch may be sent on to.
    enum class Redirects {
        /// To https addresses, or to this machine.
        SecureOrLoopback,
        /// Wherever the network layer's default lets it go: anywhere but from https to http.
        NetworkDefault,
    };

    /// `read` gets the whole body of the file, or nothing when the address failed or answered with an error, the body
    /// was cut off or too long, or nothing came for `silence`. Called as `shown` is.
    void File(const QUrl& url, const QObject* context, std::function<void(const std::optional<QByteArray>&)> read,
              std::chrono::milliseconds silence, Redirects redirects = Redirects::SecureOrLoopback);
    /// Ends every fetch in flight; none of their callbacks is called.
    void DropAll();

private:
    QNetworkAccessManager* m_network;
};
