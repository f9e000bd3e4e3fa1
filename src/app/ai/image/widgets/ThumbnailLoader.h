#pragma once

#include <QImage>
#include <QObject>
#include <QThreadPool>

#include <functional>
#include <map>

/// Decodes pictures no larger than they are shown, on threads of its own, so that a page of results does not hold
/// the GUI thread while its pictures are read. One for the process, a child of the application; asked on the GUI
/// thread, which also receives the pictures.
class ThumbnailLoader : public QObject {
    Q_OBJECT

public:
    static ThumbnailLoader& Instance();

    /// Calls `deliver` on the GUI thread with the picture (null when the file does not load), unless `receiver` has
    /// gone by then.
    void Load(QObject* receiver, const QString& path, QSize bound, std::function<void(const QImage&)> deliver);

    /// Records a downloaded picture in the cloud media cache, on the loader's threads: the cache writes its index at
    /// once, which for each picture of a page would hold the GUI thread.
    void Record(const QString& url, const QString& path);

    /// Upright and within the bound, keeping its shape; null when it does not load. Any thread.
    static QImage Read(const QString& path, QSize bound);

private:
    explicit ThumbnailLoader(QObject* parent);
    ~ThumbnailLoader() override;

    struct Waiting {
        std::function<void(const QImage&)> deliver;
        QMetaObject::Connection gone;
    };

    void Deliver(quint64 id, const QImage& picture);

    QThreadPool m_pool;
    quint64 m_next = 0;
    std::map<quint64, Waiting> m_waiting;
};
