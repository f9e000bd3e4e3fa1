#pragma once

#include "DownloadBounds.h"

#include <QString>

#include <functional>

class QNetworkAccessManager;
class QUrl;

namespace cloud {

/// Fetches the address and saves it in `folder` under the last segment of its final path, replacing a file of that
/// name, then calls `saved` with the full path. The body is written to disk as it arrives, under a hidden name in the
/// folder until it is whole, bounded as a download of `kind` (BoundsOf). A failure, or a name that could lead
/// out of the folder, leaves the folder as it was and calls `failed`, when given, with the words for the user. Nothing
/// is called once the manager has been destroyed.
void DownloadIntoFolder(QNetworkAccessManager& manager, const QUrl& url, const QString& folder, DownloadKind kind,
                        std::function<void(const QString& path)> saved,
                        std::function<void(const QString& reason)> failed = {});

} // namespace cloud
