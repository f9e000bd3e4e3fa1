#pragma once

#include <QImage>
#include <QObject>

#include <chrono>
#include <functional>

class QNetworkAccessManager;
class QUrl;

/// Fetches the pictures that pages show (covers, previews, results, QR codes, avatars, banners) into memory, straight
/// from their addresses: no proxy, no service headers, redirections only to https or to this machine. A body longer
/// than a picture needs (cloud::kMaxPictureBytes) is cut off and counts as no picture, however slowly or endlessly it
/// comes. Owned by the page that uses it, on that page's thread; what is in flight when it goes is dropped.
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
    /// Ends every fetch in flight; none of their callbacks is called.
    void DropAll();

private:
    QNetworkAccessManager* m_network;
};
