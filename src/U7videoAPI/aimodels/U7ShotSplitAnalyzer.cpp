/*
 * Samples the pictures of a time range, shrinks them and queues them for a network that looks at
 * overlapping windows of frames. A window scores just its centre frames, so windows advance by the
 * size of the centre and the frames on either side give context. `Analyze` runs windows during the
 * scan as soon as their frames are in, then the remaining ones with the last frame repeated, and
 * after that has `FindShotChanges` turn the scores into cuts. Scores and times grow together, one
 * pair per sampled frame, and are matched by index. The features and the shot model must load
 * before the first window runs.
 */
#include "aimodels/U7ShotSplitAnalyzer.h"

#include "aimodels/U7LocalAi.h"
#include "media/U7VideoContext.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <deque>

namespace {

using Window = U7ShotWindow;

constexpr float kCutProbability = 0.5f;
constexpr std::int64_t kShortestShotMs = 500;
/// Frames of a window before the ones it scores.
constexpr int kLeadFrames = (Window::kFrames - Window::kCenterFrames) / 2;
// Height asked of the decoder; `ToShotFrame` still scales to the exact size the network reads.
constexpr int kDecodeHeight = 48;
// Spare turns of the scan loop, beyond one per frame, for seeks and repeated pictures.
constexpr int kExtraSteps = 16;

// One sampled picture: packed RGB, three bytes a pixel, top row first, with its media time in ms.
struct ShotFrame {
    std::array<std::uint8_t, Window::kFrameBytes> rgb;
    std::int64_t time = 0;
};

/// Shrinks an RGBA picture to the network's frame.
bool ToShotFrame(const U7Image& image, ShotFrame& frame)
{
    // The size is computed in 64 bits so that a large picture cannot overflow it; a buffer shorter
    // than its rows need would be read past its end.
    if (image.IsEmpty() || image.Width() <= 0 || image.Height() <= 0 ||
        image.DataLength() < std::int64_t{image.Width()} * image.Height() * 4)
        return false;
    // This QImage wraps the bytes without copying them, so `image` must outlive it. Rows are taken
    // as tightly packed, four bytes a pixel.
    const QImage source(image.Data(), image.Width(), image.Height(), image.Width() * 4, QImage::Format_RGBA8888);
    // The aspect ratio is given up on purpose, as the network's frame has a fixed size. Smooth
    // scaling may change the pixel format, so it is converted back before bytes are picked by
    // position.
    const QImage small = source.scaled(Window::kWidth, Window::kHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_RGBA8888);
    // A failed scaling or conversion gives a null image, whose size is zero.
    if (small.width() != Window::kWidth || small.height() != Window::kHeight)
        return false;
    std::uint8_t* out = frame.rgb.data();
    for (int y = 0; y < Window::kHeight; ++y) {
        const std::uint8_t* row = small.constScanLine(y);
        for (int x = 0; x < Window::kWidth; ++x) {
            *out++ = row[x * 4];
            *out++ = row[x * 4 + 1];
            *out++ = row[x * 4 + 2];
        }
    }
    return true;
}

/// The frames that later windows still need, and the probabilities collected so far, one per sampled frame.
class ShotWindowRunner {
public:
    explicit ShotWindowRunner(IU7LocalAi& features) : m_features(features) {}

    void Add(const ShotFrame& frame)
    {
        // Frames must be added in time order: a frame's number is its place in that order, and
        // windows are addressed by it.
        m_queue.push_back(frame);
        ++m_count;
    }

    int Count() const { return m_count; }
    int NextWindow() const { return m_nextWindow; }
    /// Whether the window at the next start has every frame it covers, during the scan.
    bool WindowDue() const { return m_nextWindow + Window::kFrames <= m_count + kLeadFrames; }

    /// Runs the next window and moves on, dropping the frames that no later window covers.
    bool RunNextWindow(QString* error)
    {
        if (!RunWindow(m_nextWindow, error))
            return false;
        // Moves on only after success, by the centre alone, so that each frame is scored once.
        m_nextWindow += Window::kCenterFrames;
        // The next window reaches back `kLeadFrames` before its start, so those frames stay queued
        // although they are already scored.
        const int keepFrom = std::max(m_nextWindow - kLeadFrames, 0);
        while (m_dropped < keepFrom && !m_queue.empty()) {
            m_queue.pop_front();
            ++m_dropped;
        }
        return true;
    }

    const std::vector<float>& Probabilities() const { return m_probabilities; }
    const std::vector<std::int64_t>& Times() const { return m_times; }

private:
    bool RunWindow(int start, QString* error)
    {
        // With no frames the upper bounds of the clamps below would be -1, under their lower
        // bound.
        if (m_queue.empty() || m_count == 0) {
            *error = U7ShotSplitAnalyzer::tr("镜头检测失败");
            return false;
        }
        for (int n = 0; n < Window::kFrames; ++n) {
            // Places before the first frame repeat it and places after the last repeat that one,
            // so the first and the final windows are full as well.
            const int index = std::clamp(start - kLeadFrames + n, 0, m_count - 1);
            // The queue's front is frame number `m_dropped`: with 50 dropped, frame 60 is at place
            // 10.
            const int queued = std::clamp(index - m_dropped, 0, static_cast<int>(m_queue.size()) - 1);
            std::copy(m_queue[queued].rgb.begin(), m_queue[queued].rgb.end(),
                      m_window.begin() + static_cast<std::ptrdiff_t>(n * Window::kFrameBytes));
        }
        std::array<float, Window::kCenterFrames> centre{};
        std::string text;
        if (!m_features.InferShotWindow(m_window.data(), centre.data(), &text)) {
            *error = text.empty() ? U7ShotSplitAnalyzer::tr("镜头检测失败") : QString::fromStdString(text);
            return false;
        }
        // Scores for repeated frames past the end are left out, which keeps one score and one time
        // per real frame.
        for (int i = 0; i < Window::kCenterFrames && start + i < m_count; ++i) {
            m_probabilities.push_back(centre[i]);
            m_times.push_back(m_queue[start + i - m_dropped].time);
        }
        return true;
    }

    IU7LocalAi& m_features;
    std::deque<ShotFrame> m_queue;
    std::vector<std::uint8_t> m_window = std::vector<std::uint8_t>(Window::kBytes);
    // Counts every frame ever added, the dropped ones included, so it is not the queue's length.
    int m_count = 0;
    int m_dropped = 0;
    int m_nextWindow = 0;
    std::vector<float> m_probabilities;
    std::vector<std::int64_t> m_times;
};

bool IsSet(const std::atomic<bool>* flag)
{
    return flag && flag->load();
}

} // namespace

U7ShotSplitAnalyzer::Result U7ShotSplitAnalyzer::Analyze(const QString& path, std::int64_t start, std::int64_t length,
                                                         const std::atomic<bool>* cancel,
                                                         const std::function<void(int)>& progress) const
{
    Result result;
    const auto fail = [&result](const QString& text) {
        result.errorText = text;
        return result;
    };
    const auto cancelled = [&result] {
        result.wasCancelled = true;
        return result;
    };
    if (path.isEmpty() || length <= 0)
        return fail(tr("无法读取视频"));
    QString unavailable;
    IU7LocalAi* features = U7LocalAi::Load(&unavailable);
    if (!features)
        return fail(unavailable);
    std::string loadError;
    if (!features->LoadShotModel(&loadError))
        return fail(loadError.empty() ? tr("镜头检测模型加载失败") : QString::fromStdString(loadError));

    U7VideoContext video;
    video.SetFormatConvertByOpenGL(false);
    if (!video.Initialize(path, kDecodeHeight, true))
        return fail(tr("无法打开视频"));
    // At least 1, because the step count divides by it and the scan advances by it.
    const std::int64_t f = std::max<std::int64_t>(video.GetFrameDurationMs(), 1);
    result.frameDurationMs = f;
    const std::int64_t s = std::max<std::int64_t>(start, 0);
    // The end counts from the `start` as given, not from the raised one: start -100 with length
    // 1000 reads 0 to 900.
    std::int64_t e = start + length;
    if (const std::int64_t duration = video.GetDuration(); duration > 0 && duration < e)
        e = duration;
    if (e <= s)
        return fail(tr("无法读取视频"));

    video.GetKeyFrame(s, true);
    std::int64_t t = s;
    std::int64_t lastSampled = -1;
    // Bounds the loop even when the decoder stops advancing: 10 s of 40 ms frames allow 250 + 16
    // turns.
    const std::int64_t steps = (e - s) / f + kExtraSteps;
    ShotWindowRunner runner(*features);
    ShotFrame frame;
    for (std::int64_t step = 0; step < steps; ++step) {
        if (IsSet(cancel))
            return cancelled();
        // Plays on while the decoder is near `t`, and seeks only when it is over one frame ahead
        // or three behind.
        if (const std::int64_t current = video.GetPlayFrameTime();
            current < 0 || current > t + f || current < t - 3 * f)
            video.GetKeyFrame(t, false);
        video.Play(t);
        // The picture's own time is preferred, then the player's position, then the time asked
        // for.
        std::int64_t imageTime = video.GetPlayImageTime();
        if (imageTime < 0)
            imageTime = video.GetPlayFrameTime();
        if (imageTime < 0)
            imageTime = t;
        const U7Image image = video.GetPlayFrame();
        // A seek or the last step may give a picture outside the range, and the decoder may give
        // one twice; neither may become a frame, as a repeat would shift the network's spacing.
        const bool fresh = !image.IsEmpty() && imageTime >= s && imageTime < e && imageTime != lastSampled;
        if (fresh) {
            if (ToShotFrame(image, frame)) {
                frame.time = imageTime;
                runner.Add(frame);
                while (runner.WindowDue()) {
                    QString error;
                    if (!runner.RunNextWindow(&error))
                        return fail(error);
                }
            }
            lastSampled = imageTime;
        } else if (imageTime == lastSampled && t > lastSampled) {
            // The decoder did not move on: step past the frame it keeps giving.
            t = std::max(imageTime + f, t + f);
            video.GetKeyFrame(t, false);
            if (t >= e)
                break;
            continue;
        }
        if (progress)
            progress(static_cast<int>(std::clamp<std::int64_t>((std::min(e, t) - s) * 99 / (e - s), 0, 100)));
        // The middle of the next frame: a frame duration rounded to whole milliseconds (33 for 33.3) can then neither
        // ask for the frame just read again nor skip one.
        std::int64_t next = (imageTime >= 0 ? imageTime : t) + f + f / 2;
        // Keeps the scan moving when the picture lags behind: with `t` 1049, a picture at 950 and
        // 33 ms frames, `next` is 999, so 1050 is asked for instead.
        if (next <= t)
            next = t + 1;
        if (next >= e)
            break;
        t = next;
    }
    if (IsSet(cancel))
        return cancelled();

    if (runner.Count() == 0)
        return fail(tr("无法读取视频画面"));
    // Finds the start of the last window that still scores a real frame. If the centre were 50
    // frames, 120 frames would give 100, and 100 frames would give 50, since a window at 100 would
    // score nothing.
    const int rest = runner.Count() % Window::kCenterFrames;
    const int lastWindow = runner.Count() - (rest == 0 ? Window::kCenterFrames : rest);
    while (runner.NextWindow() <= lastWindow) {
        QString error;
        if (!runner.RunNextWindow(&error))
            return fail(error.isEmpty() ? tr("无法读取视频画面") : error);
    }
    if (IsSet(cancel))
        return cancelled();
    if (runner.Probabilities().empty())
        return fail(tr("无法读取视频画面"));
    // `FindShotChanges` indexes the times with positions found in the probabilities, so the two
    // must match.
    if (runner.Probabilities().size() != runner.Times().size())
        return fail(tr("镜头检测失败"));

    for (const ShotChange& change : FindShotChanges(runner.Probabilities(), runner.Times(), s, e, f)) {
        // Both lists grow together, so the same index means the same cut in each.
        result.cutTimes.push_back(change.nextShotStart);
        result.prevShotEndTimes.push_back(change.previousShotEnd);
    }
    if (progress)
        progress(100);
    return result;
}

std::vector<U7ShotSplitAnalyzer::ShotChange>
U7ShotSplitAnalyzer::FindShotChanges(const std::vector<float>& probabilities, const std::vector<std::int64_t>& times,
                                     std::int64_t start, std::int64_t end, std::int64_t frameDurationMs)
{
    // For example, scores 0.1, 0.7, 0.9, 0.2 at 0, 40, 80 and 120 ms open a run at 40; the 0.2
    // closes it with a cut at 80, the previous shot ending at 40 + 40 = 80, and score 0.9.
    std::vector<ShotChange> cuts;
    int runStart = -1;
    float score = 0;
    // A run ends at its first frame of one half or less, or after the last frame.
    const auto CloseOpenRun = [&] {
        // A run that opens on the very last frame has no successor to start a shot, so it gives no
        // cut.
        if (runStart >= 0 && static_cast<std::size_t>(runStart) + 1 < times.size())
            cuts.push_back({times[runStart + 1], times[runStart] + frameDurationMs, score});
        runStart = -1;
    };
    for (std::size_t i = 0; i < probabilities.size(); ++i) {
        if (probabilities[i] > kCutProbability) {
            if (runStart < 0) {
                runStart = static_cast<int>(i);
                score = probabilities[i];
            } else {
                score = std::max(score, probabilities[i]);
            }
        } else {
            CloseOpenRun();
        }
    }
    // Scores may end while a run is still open.
    CloseOpenRun();

    std::vector<ShotChange> kept;
    for (const ShotChange& cut : cuts) {
        // The distance is taken from the last kept cut, which a stronger one replaces. Cuts at
        // 1000 (0.6), 1400 (0.9) and 1800 (0.7) leave just 1400; on equal scores the earlier
        // stays.
        if (kept.empty() || cut.nextShotStart - kept.back().nextShotStart >= kShortestShotMs)
            kept.push_back(cut);
        else if (cut.score > kept.back().score)
            kept.back() = cut;
    }
    const std::int64_t margin = std::max<std::int64_t>(frameDurationMs, 1);
    // For a range of 0 to 10000 with 40 ms frames, cuts from 40 to 9960 stay. This runs after the
    // thinning, so a cut dropped here may already have displaced a neighbour.
    std::erase_if(kept, [&](const ShotChange& cut) {
        return cut.nextShotStart < start + margin || cut.nextShotStart > end - margin;
    });
    return kept;
}
