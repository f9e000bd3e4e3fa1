#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

class U7Material;

/// The small frames of the timeline's video items, made by one worker and kept in memory and on disk.
/// Any thread may ask; `thumbnailReady` is emitted on the worker's.
class U7ThumbnailStore : public QObject {
    Q_OBJECT

public:
    /// A lower value is served first.
    enum Priority { Visible = 0, Nearby = 1, Warmup = 2 };

    static U7ThumbnailStore* Instance();
    static void Destroy();

    static QString MediaIdFromPath(const QString& path);
    static QString MediaIdFromMaterial(const U7Material& material);
    /// Rounds down to a multiple of a positive step; never below 0.
    static qint64 QuantizeTime(qint64 timeMs, qint64 stepMs);
    /// The spacing of the grid that `WarmupCoarse` fills.
    static qint64 CoarseIntervalMs(qint64 durationMs);

    /// Queues the times that are neither in memory nor queued; cheap enough for every repaint.
    void Request(const QString& mediaId, const QString& path, const std::vector<qint64>& timesMs, int height,
                 int priority);
    void WarmupCoarse(const U7Material& material, qint64 durationMs, int height);
    /// Off, WarmupCoarse makes nothing: for a process that shows no timeline, such as a script, where the pictures
    /// would only take the processors from its work.
    void EnableWarmup(bool enabled) { m_warmup = enabled; }

    /// From memory only; null when it is not there.
    QImage TryGet(const QString& mediaId, qint64 timeMs, int height);
    /// Falls back to the coarse grid's thumbnail at or before the time.
    QImage TryGetNearest(const QString& mediaId, qint64 timeMs, int height, qint64 durationMs);

    ~U7ThumbnailStore() override;

Q_SIGNALS:
    void thumbnailReady(const QString& mediaId, qint64 timeMs, int height);

private:
    class Impl;

    U7ThumbnailStore();

    std::unique_ptr<Impl> m_impl;
    std::atomic<bool> m_warmup = true;
};
