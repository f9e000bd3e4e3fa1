/*
 * Draws pieces shared by the timeline's items: cached icons, rounded blocks, handle lines and the
 * bars of a clip's sound. For the bars, the zoom sets how many milliseconds one column covers, and
 * the levels for that step come from a cache kept across clips or, failing that, from the engine.
 * Levels fetched during a scan are drawn but not kept, and the false result tells the caller that
 * the picture is still partial.
 */
#include "timeline/items/ItemPainting.h"

#include "clips/U7VideoClip.h"
#include "kit/Theme.h"
#include "kit/TimeScale.h"
#include "timeline/TimelineColors.h"

#include <QCache>
#include <QPainter>
#include <QPixmapCache>

#include <cmath>

namespace timeline {

namespace {

constexpr int kColumnWidth = 2;
/// -6 dB. What is louder is drawn red.
constexpr float kLoudLevel = 0.501187f;
constexpr qsizetype kMaxCachedLevels = 8 << 20;

struct Levels {
    /// Shared between the cache and its readers.
    QList<float> values;
    bool complete = true;
};

/// The engine works out the levels of the whole file on every request, so finished ones are kept.
Levels LevelsOf(U7TrackClip& clip, U7AudioInterface& audio, int msPerValue)
{
    static QCache<std::pair<QString, int>, QList<float>> cache(kMaxCachedLevels);
    const auto* video = dynamic_cast<const U7VideoClip*>(&clip);
    const std::pair key(video ? video->GetPlaybackDecodePath() : clip.GetFilepath(), msPerValue);
    if (const QList<float>* cached = cache.object(key))
        return {*cached};

    // Asked before the levels are fetched: if the scan ends between the two calls, the list merely
    // counts as unfinished and is fetched again. The other way round, a partial list could be
    // cached as finished.
    const bool complete = audio.IsAudioDataReady();
    const std::vector<float> values = audio.GetAudioData(msPerValue);
    audio.GetAudioDataDone();
    const QList<float> list(values.begin(), values.end());
    // QCache owns the inserted list and may delete it at once if it costs too much, so the caller
    // gets its own implicitly shared copy. The extra 1 gives even an empty list a cost.
    if (complete)
        cache.insert(key, new QList<float>(list), list.size() + 1);
    return {list, complete};
}

// The power lifts quiet sound: in a band 40 high, level 0.501187 gives about 0.67 and so 26
// pixels. Levels above 1 stop at the band's height, and the result is at least 1.
int BarHeight(float level, double bandHeight)
{
    return std::max(1, static_cast<int>(std::min(std::pow(level, 0.58f), 1.0f) * bandHeight));
}

} // namespace

void DrawIcon(QPainter* painter, const QRectF& rect, const char* name)
{
    const QSize size = (rect.size() * painter->device()->devicePixelRatioF()).toSize();
    // Only the width is in the key, in device pixels, so one icon name has to keep the same
    // proportions wherever it is drawn.
    const QString key = QString("timeline/%1/%2").arg(QLatin1String(name)).arg(size.width());
    QPixmap icon;
    if (!QPixmapCache::find(key, &icon)) {
        icon = QPixmap(Theme::Icon(name)).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QPixmapCache::insert(key, icon);
    }
    painter->drawPixmap(rect.toRect(), icon);
}

// Leaves the painter without a pen and with this brush, so callers set their own pen before
// drawing text or lines.
void FillRounded(QPainter* painter, const QRectF& rect, const QColor& color, double radius)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(color);
    painter->drawRoundedRect(rect, radius, radius);
    painter->setRenderHint(QPainter::Antialiasing, false);
}

void DrawGrips(QPainter* painter, const QRectF& body)
{
    for (const double x : {body.left() + 2, body.right() - 3})
        painter->fillRect(QRectF(x, body.top() + body.height() / 4, 1, body.height() / 2), Theme::kPanel);
}

bool DrawAudioWaveform(QPainter* painter, U7TrackClip& clip, const TimeScale& scale, const QRectF& band)
{
    auto* audio = dynamic_cast<U7AudioInterface*>(&clip);
    if (!audio || !clip.HasAudio() || !band.isValid())
        return true;
    const auto msPerColumn = static_cast<int>(scale.MsIn(kColumnWidth));
    const Levels levels = LevelsOf(clip, *audio, msPerColumn);
    const int loudFrom = BarHeight(kLoudLevel, band.height());
    const int bottom = static_cast<int>(band.bottom());
    // Columns count from the clip's start, not from the band's left edge, so a partial repaint
    // puts its bars where a full one would.
    for (int column = static_cast<int>(band.left()) / kColumnWidth; column * kColumnWidth < band.right(); ++column) {
        const std::int64_t offsetMs = std::int64_t{column} * msPerColumn;
        const std::int64_t materialMs =
            clip.GetMaterialStartPos() + (clip.HasTimeScale() ? clip.ReverseTimeScale(offsetMs) : offsetMs);
        // An index outside the list yields 0, which draws nothing.
        const float level = levels.values.value(materialMs / msPerColumn);
        if (level <= 0)
            continue;
        const int height = BarHeight(level, band.height());
        // With loudFrom at 26 in a band 40 high, a full level gets 26 normal pixels and 14 loud
        // ones above them.
        const int quiet = std::min(height, loudFrom);
        painter->fillRect(column * kColumnWidth, bottom - quiet, 1, quiet, TimelineColors::kLevel);
        if (height > quiet)
            painter->fillRect(column * kColumnWidth, bottom - height, 1, height - quiet, TimelineColors::kLoudLevel);
    }
    return levels.complete;
}

} // namespace timeline
