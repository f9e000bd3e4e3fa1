#pragma once

#include "api/CloudRecords.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

class QNetworkAccessManager;
class U7VideoHttpCall;

/// Fetches what the resource panels show: catalogue pages and the previews of their items. Each panel owns one, on
/// the GUI thread. Nothing is cached.
class NetworkResourceManager : public QObject {
    Q_OBJECT

public:
    explicit NetworkResourceManager(QObject* parent = nullptr);
    ~NetworkResourceManager() override;

    // These block, and emit before they return. A page without items is reported through errorOccurred: with
    // NoItemsText() when the service answered it so, as it does past the last page, and with
    // UnreadableText() when there was no good answer.
    void fetchArrayJson(int typeID, int pageNumber, int pageCount);
    void fetchTemplateArrayJson(int typeID, int pageNumber, int pageCount);
    static QString NoItemsText();
    static QString UnreadableText();
    /// Stores the reply of the user's generation list in `out`; no signal.
    void fetchAiMaterialType(const QString& accessToken, const QString& generateMediaType, QByteArray& out,
                             int pageNumber, int pageCount);

    // These return at once, and answer in the order in which their replies end.
    void fetchJson(const QUrl& url);
    void fetchImage(const QUrl& url);
    /// Fetches `imageUrl`; the other values come back with it.
    void fetchImageAndPath(const QUrl& imageUrl, const QUrl& gifUrl, const QUrl& materialUrl,
                           const QString& materialName, int typeID, int id);
    /// Saves the file in the user's download folder. A failure is only logged.
    void fetchResources(const QUrl& url, int trackID);

Q_SIGNALS:
    void jsonFetched(const QJsonObject& jsonObject);
    /// The materials of a page, without its elements that are no objects.
    void jsonArrayFetched(const std::vector<CloudMaterialInfo>& materials, int typeID);
    void templateJsonArrayFetched(const std::vector<CloudMaterialInfo>& templates, int typeID);
    void imageFetched(const QImage& image);
    void imageAndPathFetched(const QImage& image, const QString& gifUrl, const QString& path, const QString& name,
                             int typeID, int id);
    void errorOccurred(const QString& errorString);
    void downloadFinished(const QString& filePath, int trackID);

private:
    using PageSignal = void (NetworkResourceManager::*)(const std::vector<CloudMaterialInfo>&, int);

    void fetchPage(const std::function<QByteArray()>& call, QStringView listKey, PageSignal signal, int typeID);
    /// Fails a body longer than `maxBytes`.
    void fetchBody(const QUrl& url, std::function<void(const QByteArray&)> onBody, qint64 maxBytes);
    void fetchDecodedImage(const QUrl& url, std::function<void(const QImage&)> onImage);

    QNetworkAccessManager* m_networkManager;
    std::unique_ptr<U7VideoHttpCall> m_cloudClient;
};
