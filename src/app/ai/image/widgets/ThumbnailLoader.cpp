/*
 * Reads pictures on a small thread pool and hands them back on the loader's own thread. Load files
 * a callback under a fresh number and starts a task; the task decodes with Read and queues
 * Deliver, which looks the number up and calls the callback. As long as Load is called on the
 * loader's thread, the map of callbacks is touched there alone and needs no lock.
 */
#include "ai/image/widgets/ThumbnailLoader.h"

#include "PlatformOpen.h"

#include "CheckerOrder.h"
#include "clipmodel/CloudMediaManager.h"

#include <QCoreApplication>
#include <QImageReader>

namespace {

constexpr int kDecoders = 2;

} // namespace

ThumbnailLoader& ThumbnailLoader::Instance()
{
    static ThumbnailLoader* loader = nullptr;
    if (!loader) {
        loader = new ThumbnailLoader(QCoreApplication::instance());
        // Lets a later call make a new loader instead of returning the destroyed one.
        connect(loader, &QObject::destroyed, [] { loader = nullptr; });
    }
    return *loader;
}

ThumbnailLoader::ThumbnailLoader(QObject* parent) : QObject(parent)
{
    m_pool.setMaxThreadCount(kDecoders);
}

ThumbnailLoader::~ThumbnailLoader()
{
    // None of the threads outlives the loader; pictures still waiting to be read are dropped, records are made.
    m_pool.waitForDone();
}

QImage ThumbnailLoader::Read(const QString& path, QSize bound)
{
    const auto file = platform::OpenForReading(path);
    QImageReader reader(file.get());
    reader.setAutoTransform(true);
    reader.setDecideFormatFromContent(true);
    const QSize full = reader.size();
    // Only shrinks: 4000x3000 in a 400x400 bound is decoded at 400x300, while a smaller picture,
    // or one whose size is not known before decoding, is read as it is.
    if (full.isValid() && (full.width() > bound.width() || full.height() > bound.height()))
        reader.setScaledSize(full.scaled(bound, Qt::KeepAspectRatio));
    return reader.read();
}

void ThumbnailLoader::Load(QObject* receiver, const QString& path, QSize bound,
                           std::function<void(const QImage&)> deliver)
{
    const quint64 id = m_next++;
    // A receiver that goes forgets its picture.
    m_waiting[id] = {std::move(deliver),
                     connect(receiver, &QObject::destroyed, this, [this, id] { m_waiting.erase(id); })};
    m_pool.start(platform::HandedOver([this, id, path, bound] {
        const QImage picture = Read(path, bound);
        QMetaObject::invokeMethod(
            this, [this, id, picture] { Deliver(id, picture); }, Qt::QueuedConnection);
    }));
}

void ThumbnailLoader::Record(const QString& url, const QString& path)
{
    m_pool.start(platform::HandedOver([url, path] { CloudMediaManager::GetInstance().AddMediaFile(url, path); }));
}

void ThumbnailLoader::Deliver(quint64 id, const QImage& picture)
{
    const auto found = m_waiting.find(id);
    if (found == m_waiting.end())
        return;
    // The entry and its connection go before the call, so the callback may itself call Load or
    // delete its receiver.
    const Waiting waiting = std::move(found->second);
    m_waiting.erase(found);
    disconnect(waiting.gone);
    waiting.deliver(picture);
}
