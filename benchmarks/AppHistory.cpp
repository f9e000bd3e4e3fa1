// A page of the product-image history: 10 suites of 7 pictures each. What counts is how long the GUI thread is kept
// from handling input while the page comes in, its tiles are made and their 70 pictures are shown; a freeze of the
// window is what the user notices.
#include "ai/image/agent/ImageResultItem.h"
#include "ai/image/agent/RecordPopup2.h"
#include "api/U7VideoHttpCallAsync.h"
#include "clipmodel/CloudMediaManager.h"
#include "support/AppSession.h"
#include "support/CloudService.h"
#include "support/Wait.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <ctime>

using namespace std::chrono_literals;

namespace {

constexpr char kGroupType[] = "ProductImageSet";
constexpr int kGroups = 10;
constexpr int kPicturesPerGroup = 7;
/// The pictures the service makes are product photos of about this size.
constexpr QSize kPictureSize{1080, 1080};

/// The GUI thread's own working time since it was made: the time in which that thread answers no input, whatever
/// other programs on the machine do. Beside it, the longest a beat of 2 ms came late, as the user would feel it.
class BusyClock : public QObject {
public:
    BusyClock() : m_start(ThreadSeconds())
    {
        m_beat.setTimerType(Qt::PreciseTimer);
        connect(&m_beat, &QTimer::timeout, this,
                [this] { m_longestMs = std::max(m_longestMs, std::max<qint64>(m_last.restart() - kPeriodMs, 0)); });
        m_last.start();
        m_beat.start(kPeriodMs);
    }
    /// Ends the measure.
    void Stop()
    {
        m_total = ThreadSeconds() - m_start;
        m_beat.stop();
    }
    double TotalSeconds() const { return m_total; }
    double LongestMs() const { return static_cast<double>(m_longestMs); }

private:
    static double ThreadSeconds()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
    }

    static constexpr qint64 kPeriodMs = 2;
    double m_start;
    double m_total = 0;
    QTimer m_beat;
    QElapsedTimer m_last;
    qint64 m_longestMs = 0;
};

/// Runs the event loop, which sleeps while there is nothing to do, until the condition holds or the limit passes.
bool LoopUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.exit(0);
    });
    QTimer::singleShot(limit, &loop, [&] { loop.exit(1); });
    check.start(50);
    return condition() || loop.exec() == 0;
}

/// A detailed picture, as a product photo is, so that decoding it costs what a real one does.
void WritePhoto(const QString& path, int number)
{
    QImage photo(kPictureSize, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x)
            line[x] = qRgb((x * 7 + number * 31) % 256, (y * 5 + x) % 256, (x ^ y ^ number) % 256);
    }
    photo.save(path);
}

struct History {
    History()
    {
        session.LogIn(token);
        U7VideoHttpCallAsync* client = U7VideoHttpCallAsync::getInstance();
        QSignalSpy answers(client, &U7VideoHttpCallAsync::submitImageAgentTask2Finished);
        for (int group = 0; group < kGroups; ++group)
            client->submitImageAgentTask2(kGroupType, QStringList(kPicturesPerGroup, QString("套图 %1").arg(group)),
                                          1080, 1080, {}, token, QString("Suite_%1").arg(group));
        ok = test::WaitUntil([&] { return answers.size() == kGroups; }, 30s);
        service.EndJobs("Complete");
        owner.resize(1400, 900);
        owner.show();
        // The page is on the screen and painted before its history opens, as it is for the user: the window's own
        // first painting is not the history's work.
        ok = QTest::qWaitForWindowExposed(&owner) && ok;
        test::RunEventsFor(100ms);
    }

    /// Opens the history and waits until every tile shows its picture; the busy time of the GUI thread meanwhile.
    bool Open(BusyClock*& clock)
    {
        delete clock;
        clock = new BusyClock;
        RecordPopup2 popup(kGroupType, &owner);
        popup.setPopupGeometry({1270, 0, 130, 900}, {1270, 0}, 900);
        popup.show();
        const bool shown = LoopUntil(
            [&] {
                const QList<ImageResultImage*> tiles = popup.tiles();
                return tiles.size() == kGroups * kPicturesPerGroup &&
                       std::ranges::all_of(tiles,
                                           [](const ImageResultImage* tile) { return !tile->localPath().isEmpty(); });
            },
            60s);
        clock->Stop();
        urls.clear();
        for (const ImageResultImage* tile : popup.tiles())
            urls.append(tile->url());
        return shown;
    }

    test::CloudService service;
    test::AppSession session;
    QString token = service.SignIn();
    QWidget owner;
    QStringList urls;
    bool ok = false;
};

void Report(benchmark::State& state, const BusyClock& clock, bool shown)
{
    state.SetIterationTime(clock.TotalSeconds());
    state.counters["longest_ms"] = clock.LongestMs();
    if (!shown)
        state.SkipWithError("the page did not show all its pictures");
}

/// The first opening: the pictures are downloaded, then shown.
void HistoryPageDownloaded(benchmark::State& state)
{
    History history;
    BusyClock* clock = nullptr;
    bool shown = false;
    for ([[maybe_unused]] auto iteration : state)
        shown = history.ok && history.Open(clock);
    Report(state, *clock, shown);
    delete clock;
}

/// A later opening: the 70 photos are in the cache and are shown at once.
void HistoryPageFromTheCache(benchmark::State& state)
{
    History history;
    BusyClock* clock = nullptr;
    bool shown = history.ok && history.Open(clock);
    for (int number = 0; number < history.urls.size(); ++number) {
        QString path;
        CloudMediaManager::GetInstance().GetSavePath(history.urls[number],
                                                     CloudMediaManager::SavePathType::PictureAgent, path);
        WritePhoto(path, number);
    }
    for ([[maybe_unused]] auto iteration : state)
        shown = shown && history.Open(clock);
    Report(state, *clock, shown);
    delete clock;
}

BENCHMARK(HistoryPageDownloaded)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(HistoryPageFromTheCache)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
