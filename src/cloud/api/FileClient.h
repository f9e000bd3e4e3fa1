#pragma once

#include "api/CallOutcome.h"
#include "api/CloudRecords.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>
#include <vector>

class U7VideoHttpCall;

namespace cloud {

/// The stock materials that match a search, in the service's order; none after a refusal or without a reply.
struct MaterialSearchAnswer {
    CallOutcome call;
    std::vector<CloudMaterialInfo> materials;

    bool operator==(const MaterialSearchAnswer&) const = default;
};

/// The calls of the service's storage that answer at once: an upload, the check of an uploaded resource, the picture
/// at an address and the search of the stock materials. Each waits on the calling thread, as the blocking client does;
/// a value that borrows the client, which outlives it.
class FileClient {
public:
    explicit FileClient(U7VideoHttpCall& http) : m_http(http) {}

    /// What an upload's permission is asked with: the file's digest (32 lower-case hex digits; empty when the file
    /// cannot be read) and its type ("application/octet-stream" when unknown).
    static QString Md5Of(const QString& path);
    static QString MimeTypeOf(const QString& path);

    /// Asks for the storage's permission and posts `data`, or the file when that is empty. The new resource's id, 0
    /// where the permission named none; nothing when the service refused or the post failed.
    std::optional<int> Upload(const QString& path, const QString& name, qint64 size, const QString& mimeType,
                              const QString& md5, const QByteArray& data = {}) const;
    /// The service's word on an uploaded resource.
    ResourceCheckInfo CheckResource(int resourceId) const;
    /// The picture at a full address; null when none came or it is no picture.
    QImage Picture(const QString& url) const;
    /// The first page of the stock materials whose names hold `text`, answered to this caller alone.
    MaterialSearchAnswer SearchMaterials(const QString& text) const;

private:
    U7VideoHttpCall& m_http;
};

} // namespace cloud
