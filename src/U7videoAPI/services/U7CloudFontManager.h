#pragma once

#include "api/CloudRecords.h"

#include <QMutex>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

/// The fonts that the cloud service offers. It fetches their list and their previews, and registers those that were
/// downloaded before; the font chooser downloads the fonts themselves. Made and released on the main thread; lookups
/// are safe on any thread, and answer false or empty for a name that is not listed.
class U7CloudFontManager {
public:
    static U7CloudFontManager* GetInstance();
    static void ReleaseInstance();

    /// Asks the service for the list.
    void Initialize();

    /// In the service's order; empty until it has answered.
    std::vector<CloudFontInfo> GetCloudFontList() const;
    bool IsCloudFont(const QString& name) const;
    bool IsFontDownloaded(const QString& name) const;
    QString GetFontLang(const QString& name) const;
    QString GetFontUrl(const QString& name) const;
    /// Where a download of the font belongs.
    QString GetFontDownloadLocalPath(const QString& name) const;
    /// Records a finished download.
    void SetFontDownloadLocalPath(const QString& name, const QString& localPath);
    /// The address of the font's preview picture; empty for a name that is not listed.
    QString GetFontPreviewUrl(const QString& name) const;
    /// The cached preview picture, or its address while it is being fetched: a missing one starts to download again.
    QString GetFontPreviewImage(const QString& name) const;
    /// Why the last download of the font's preview failed, for the user; empty while it runs or once it has come.
    QString GetFontPreviewFailure(const QString& name) const;

private:
    U7CloudFontManager() = default;

    void HandleCloudFontList(const std::vector<CloudFontInfo>& fonts);
    std::optional<CloudFontInfo> Find(const QString& name) const;

    mutable QMutex m_mutex;
    std::vector<CloudFontInfo> m_fonts;
    /// Replies reach the manager through it, and so stop with it.
    QObject m_receiver;
};
