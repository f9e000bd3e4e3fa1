/*
 * Keeps the service's font list and answers questions about it by font name. Initialize asks for
 * the list; when it arrives, fonts already in the media cache are registered with the font
 * database, missing previews are requested and the list is stored. Lookups go from a name to the
 * record's address, and from the address to a file through CloudMediaManager. The mutex guards the
 * list alone.
 */
#include "services/U7CloudFontManager.h"

#include "api/U7VideoHttpCallAsync.h"
#include "clipmodel/CloudMediaManager.h"
#include "editing/U7Cutter.h"
#include "foundation/LazyInstance.h"
#include "text/U7FontDatabase.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

namespace {

LazyInstance<U7CloudFontManager> s_instance;

QString SavePathOf(const QString& address)
{
    QString path;
    CloudMediaManager::GetInstance().GetSavePath(address, CloudMediaManager::SavePathType::CloudFont, path);
    return path;
}

} // namespace

U7CloudFontManager* U7CloudFontManager::GetInstance()
{
    return &s_instance.Get([] { return new U7CloudFontManager; });
}

void U7CloudFontManager::ReleaseInstance()
{
    s_instance.Release();
}

void U7CloudFontManager::Initialize()
{
    U7VideoHttpCallAsync* client = U7VideoHttpCallAsync::getInstance();
    // Connected before the request is made, so the reply cannot be missed; m_receiver as the
    // context ends the connection when the manager is deleted.
    QObject::connect(client, &U7VideoHttpCallAsync::getCloudFontListFinished, &m_receiver,
                     [this](int code, const QString&, const std::vector<CloudFontInfo>& fonts) {
                         if (code == 0)
                             HandleCloudFontList(fonts);
                     });
    client->getCloudFontList();
}

void U7CloudFontManager::HandleCloudFontList(const std::vector<CloudFontInfo>& fonts)
{
    CloudMediaManager& cache = CloudMediaManager::GetInstance();
    bool installed = false;
    for (const CloudFontInfo& font : fonts) {
        // Only fonts whose file is already cached are registered; the others are listed but not
        // fetched here. value(0) gives an empty language where the record has none.
        if (const QString file = cache.GetLocalFile(font.fontFileUrl); !file.isEmpty()) {
            U7FontDatabase::GetInstance()->AddFont(file, font.fontName, font.languages.value(0));
            installed = true;
        }
        if (!font.fontImageUrl.isEmpty() && cache.GetLocalFile(font.fontImageUrl).isEmpty())
            cache.DownloadFile(font.fontImageUrl, SavePathOf(font.fontImageUrl), DownloadKind::Picture);
    }
    {
        // Locked only for the assignment: the refresh below comes after the lock ends, so lookups
        // made while the scene is refreshed can take the mutex.
        const QMutexLocker lock(&m_mutex);
        m_fonts = fonts;
    }
    // A draft opened before the list came shows its text in these fonts from now on. Its texts take other sizes: what
    // shows the draft follows as after an edit, which this is not.
    if (installed)
        U7Cutter::Instance().RefreshScene();
}

std::vector<CloudFontInfo> U7CloudFontManager::GetCloudFontList() const
{
    const QMutexLocker lock(&m_mutex);
    return m_fonts;
}

std::optional<CloudFontInfo> U7CloudFontManager::Find(const QString& name) const
{
    const QMutexLocker lock(&m_mutex);
    // The first record wins where a name is repeated, and a copy is returned because the list can
    // be replaced once the lock is gone.
    const auto font = std::ranges::find(m_fonts, name, &CloudFontInfo::fontName);
    return font == m_fonts.end() ? std::nullopt : std::optional(*font);
}

bool U7CloudFontManager::IsCloudFont(const QString& name) const
{
    return Find(name).has_value();
}

bool U7CloudFontManager::IsFontDownloaded(const QString& name) const
{
    return !CloudMediaManager::GetInstance().GetLocalFile(GetFontUrl(name)).isEmpty();
}

QString U7CloudFontManager::GetFontLang(const QString& name) const
{
    const QMutexLocker lock(&m_mutex);
    for (const CloudFontInfo& font : m_fonts) {
        // Unlike Find, this passes over a record without languages: if a name is listed twice and
        // only the second record has "zh", the answer is "zh".
        if (font.fontName == name && !font.languages.isEmpty())
            return font.languages.first();
    }
    return {};
}

QString U7CloudFontManager::GetFontUrl(const QString& name) const
{
    return Find(name).value_or(CloudFontInfo()).fontFileUrl;
}

QString U7CloudFontManager::GetFontDownloadLocalPath(const QString& name) const
{
    const QString address = GetFontUrl(name);
    return address.isEmpty() ? QString() : SavePathOf(address);
}

void U7CloudFontManager::SetFontDownloadLocalPath(const QString& name, const QString& localPath)
{
    // Filed under the font's address, the key by which IsFontDownloaded looks it up.
    CloudMediaManager::GetInstance().AddMediaFile(GetFontUrl(name), localPath);
}

QString U7CloudFontManager::GetFontPreviewUrl(const QString& name) const
{
    return Find(name).value_or(CloudFontInfo()).fontImageUrl;
}

// Gives one of three results: empty when there is no preview address, a local path when the
// picture is cached, otherwise the address itself. Off the main thread the address comes back
// without a download being started.
QString U7CloudFontManager::GetFontPreviewImage(const QString& name) const
{
    const QString address = GetFontPreviewUrl(name);
    if (address.isEmpty())
        return {};
    CloudMediaManager& cache = CloudMediaManager::GetInstance();
    if (QString local = cache.GetLocalFile(address); !local.isEmpty())
        return local;
    // The list's own download: how it ends is the list's to show, by the font it belongs to (GetFontPreviewFailure),
    // and none of the draft's cloud media. Downloads start on the main thread only.
    if (QThread::currentThread() == QCoreApplication::instance()->thread())
        cache.DownloadFile(address, SavePathOf(address), DownloadKind::Picture);
    return address;
}

QString U7CloudFontManager::GetFontPreviewFailure(const QString& name) const
{
    const QString address = GetFontPreviewUrl(name);
    return address.isEmpty() ? QString() : CloudMediaManager::GetInstance().FailureOf(address);
}
