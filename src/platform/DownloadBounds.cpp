#include "DownloadBounds.h"

#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

using namespace std::chrono_literals;

constexpr qint64 kMiB = 1024 * 1024;

struct BoundsRow {
    DownloadKind kind;
    DownloadBounds bounds;
};

// Each bound is well past the largest real file of its kind and far below what would trouble a disk: a video four
// times enhanced from the 300 MB that the pages take, a model of the largest local feature (one ONNX file holds no
// more), a font of every CJK weight. Nothing arriving for five minutes ends any of them, however long a slow one takes
// otherwise.
constexpr BoundsRow kBounds[] = {
    {DownloadKind::ResultVideo, {2048 * kMiB, 5min}}, {DownloadKind::ResultSound, {512 * kMiB, 5min}},
    {DownloadKind::CloudMedium, {2048 * kMiB, 5min}}, {DownloadKind::Picture, {32 * kMiB, 5min}},
    {DownloadKind::Model, {2048 * kMiB, 5min}},       {DownloadKind::Font, {128 * kMiB, 5min}},
    {DownloadKind::Subtitle, {8 * kMiB, 5min}},
};

/// Room for the drafts, their autosaves and the exports that the user makes meanwhile.
constexpr qint64 kDefaultReserve = 256 * kMiB;
std::atomic<qint64> s_reserve{kDefaultReserve};
std::mutex s_meterMutex;
std::function<qint64(const QString&)> s_meter;

} // namespace

DownloadBounds BoundsOf(DownloadKind kind)
{
    const auto row = std::find_if(std::begin(kBounds), std::end(kBounds),
                                  [kind](const BoundsRow& each) { return each.kind == kind; });
    // Every kind has its row; a value of none, as from a cast, gets the tightest of them.
    return row != std::end(kBounds) ? row->bounds : DownloadBounds{8 * kMiB, 5min};
}

namespace FreeSpace {

qint64 Reserve()
{
    return s_reserve.load();
}

void SetReserve(qint64 bytes)
{
    s_reserve.store(std::max<qint64>(bytes, 0));
}

void SetMeter(std::function<qint64(const QString& path)> meter)
{
    const std::lock_guard lock(s_meterMutex);
    s_meter = std::move(meter);
}

qint64 At(const QString& path)
{
    if (const std::lock_guard lock(s_meterMutex); s_meter)
        return s_meter(path);
    // The file may not be there yet: its folder is on the same volume.
    const QFileInfo file(path);
    const QStorageInfo volume(file.exists() ? file.absoluteFilePath() : file.absolutePath());
    // Some volumes that take files report no size at all (a portal's or some network mounts): their zero free bytes
    // say nothing, and would refuse every download.
    if (!volume.isValid() || !volume.isReady() || volume.bytesTotal() <= 0)
        return -1;
    return volume.bytesAvailable();
}

} // namespace FreeSpace
