// The body of one face analysis: the pictures of a media range, one at a time, through the face tracker.
#include "aimodels/FaceTracker.h"

#include "PlatformOpen.h"
#include "aimodels/U7FacePrivacyAnalyzer.h"
#include "aimodels/U7LocalAi.h"
#include "aimodels/U7ModelStore.h"
#include "media/U7VideoContext.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <mutex>

namespace {

constexpr const char* kCancelled = U7FacePrivacyAnalysis::kCancelled;
constexpr const char* kNoFrames = U7FacePrivacyAnalysis::kNoFrames;
constexpr std::int64_t kShortSpanStepMs = 120;
constexpr std::int64_t kShortSpanMs = 48120;
constexpr std::int64_t kMaxSamples = 400;
constexpr std::int64_t kMinStepMs = 40;
constexpr int kSinglePictureAttempts = 8;
/// Two pictures this close are the same picture.
constexpr std::int64_t kSamePictureMs = 8;
// A decoder position at most this far short of the target counts as having reached it.
constexpr std::int64_t kOnTargetMs = 40;
// Bounds the frame by frame walk towards one sample, however far behind the decoder is.
constexpr std::int64_t kMaxStepFrames = 240;

/// One analysis decodes at a time: decoding a large file is what a machine has least of.
std::mutex& DecodeMutex()
{
    static std::mutex mutex;
    return mutex;
}

bool IsStillImage(const QString& path)
{
    // A known suffix settles the matter without opening the file. A gif counts as a still, and
    // LoadPicture's single read takes its first picture.
    static const QStringList suffixes = {"jpg", "jpeg", "jfif", "png",  "bmp", "webp",
                                         "tif", "tiff", "heic", "heif", "gif"};
    if (suffixes.contains(QFileInfo(path).suffix().toLower()))
        return true;
    // Told by its first bytes, through a descriptor that looks at what it opened: an open by name of a pipe that nobody
    // writes would wait for good.
    const auto file = platform::OpenForReading(path);
    return file && !QImageReader::imageFormat(file.get()).isEmpty();
}

QImage LoadPicture(const QString& path)
{
    const auto file = platform::OpenForReading(path);
    QImageReader reader(file.get());
    // Applies the orientation stored in the file, so faces in a turned photo are looked for
    // upright and their boxes refer to the upright picture.
    reader.setAutoTransform(true);
    QImage picture = reader.read();
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        return {};
    return picture.convertToFormat(QImage::Format_RGBA8888);
}

// Thrown from inside the picture sink to leave SampleVideo and the decoder in one go. It does not
// derive from std::exception, so RunAnalyze catches it on its own and does not take it for a
// library error.
struct Cancelled {};

} // namespace

// Tries up to three ways to get pictures: the image reader for a still, the video decoder, and the
// image reader once more for a file the decoder gave nothing for. Failures come back as text in
// analysis.error, and ok is set only after the tracker has finished.
U7FacePrivacyAnalysis U7FacePrivacyAnalyzer::RunAnalyze(const Job& job)
{
    U7FacePrivacyAnalysis analysis;
    QString unavailable;
    IU7LocalAi* features = U7LocalAi::Load(&unavailable);
    if (!features) {
        analysis.error = unavailable.toStdString();
        return analysis;
    }
    FaceTracker tracker;
    // Each picture is tracked as soon as it is decoded, so the run holds one frame, not all of them.
    auto track = [&](std::int64_t time, const std::uint8_t* rgba, int width, int height) {
        // Asked before the detector runs, so a cancelled job stops at the next picture and not at
        // the end of the range.
        if (!JobAlive(job))
            throw Cancelled();
        tracker.AddPicture(*features, time, rgba, width, height);
    };
    auto trackPicture = [&](const QImage& picture) {
        QImage packed = picture;
        // AddPicture is given no row length and takes rows to be width * 4 bytes, so a picture
        // with other rows is copied first.
        if (packed.bytesPerLine() != packed.width() * 4)
            packed = picture.copy();
        track(0, packed.constBits(), packed.width(), packed.height());
    };

    try {
        std::string error;
        if (!features->LoadFaceModels(&error)) {
            analysis.error = error;
            return analysis;
        }
        // Without identities no track could start, and an analysis without faces would pass for a finished one.
        if (!features->HasFaceEmbedder()) {
            analysis.error = std::string("Face embedder model is missing or unreadable (") +
                             U7FacePrivacyModelStore::kEmbedFile + ").";
            return analysis;
        }
        ReportProgress(job, 1);
        // Catches a cancel that came while the models were loading, before the media is opened.
        if (!JobAlive(job))
            throw Cancelled();

        bool sampled = false;
        if (IsStillImage(job.mediaPath)) {
            if (const QImage picture = LoadPicture(job.mediaPath); !picture.isNull()) {
                trackPicture(picture);
                sampled = true;
            }
        }
        // Also reached by a still image that could not be read.
        if (!sampled) {
            // Declared before the decoder, so the lock is released only after the decoder is
            // destroyed.
            const std::scoped_lock decoding(DecodeMutex());
            U7VideoContext decoder;
            decoder.SetFormatConvertByOpenGL(false);
            if (decoder.Initialize(job.mediaPath, 0, true))
                sampled = SampleVideo(job, decoder, analysis, track);
        }
        if (!sampled) {
            if (const QImage picture = LoadPicture(job.mediaPath); !picture.isNull()) {
                trackPicture(picture);
                sampled = true;
                // Clears the step that SampleVideo may have set before it came back without a
                // picture.
                analysis.sampleInterval = 0;
            }
        }
        if (!sampled) {
            analysis.error = kNoFrames;
            return analysis;
        }
        analysis.tracks = tracker.Finish();
        analysis.ok = true;
        ReportProgress(job, 100);
    } catch (const Cancelled&) {
        // Drops whatever was filled in so far, so a cancelled run carries nothing but its error.
        analysis = {};
        analysis.error = kCancelled;
    } catch (const std::exception& e) {
        // A model or image library error fails this analysis only; it must not reach the thread's end.
        analysis = {};
        analysis.error = e.what();
    }
    return analysis;
}

// Steps a target time m from start to end, brings the decoder near it and passes each new picture
// to the sink. Returns whether any picture was passed on, which tells RunAnalyze whether to fall
// back to the image reader.
bool U7FacePrivacyAnalyzer::SampleVideo(const Job& job, U7VideoContext& decoder, U7FacePrivacyAnalysis& analysis,
                                        const SampleSink& track)
{
    const std::int64_t start = std::max<std::int64_t>(job.start, 0);
    const std::int64_t frame = std::max<std::int64_t>(decoder.GetFrameDurationMs(), 1);
    const std::int64_t duration = decoder.GetDuration();
    std::int64_t end = start;
    // With an unknown duration, or one of at most two frames, end stays at start and the single
    // picture path below is taken. At 40 ms per frame that covers files up to 80 ms.
    if (duration > 0 && duration > 2 * frame) {
        end = job.duration > 0 ? start + job.duration : duration;
        // Cuts the range to the file: start 5000 with a job duration of 10000 in a file of 12000
        // ends at 12000. The outer max keeps a start beyond the file from giving a negative span.
        end = std::max(std::min(end, duration), start);
    }
    // The two rules meet at the border: 48120 / 400 is 120 in whole numbers, the same as the fixed
    // step. A span of 600000 ms gets a step of 1500 ms, so the number of samples stays near 400.
    const std::int64_t span = std::max<std::int64_t>(end - start, 0);
    const std::int64_t step =
        span < kShortSpanMs ? kShortSpanStepMs : std::max<std::int64_t>(span / kMaxSamples, kMinStepMs);

    auto take = [&](std::int64_t fallbackTime) {
        const U7Image picture = decoder.GetPlayFrame();
        if (picture.IsEmpty() || picture.Width() <= 0 || picture.Height() <= 0)
            return false;
        // The picture's own time is preferred, then the decoder's position, then the time that was
        // asked for.
        std::int64_t time = decoder.GetPlayImageTime();
        if (time < 0)
            time = decoder.GetPlayFrameTime();
        track(time < 0 ? fallbackTime : time, picture.Data(), picture.Width(), picture.Height());
        return true;
    };

    if (span == 0) {
        analysis.sampleInterval = 0;
        // The seek and play are repeated because one round may yield no picture. Progress stops at
        // 99 here, as RunAnalyze reports 100 itself.
        for (int attempt = 0; attempt < kSinglePictureAttempts; ++attempt) {
            decoder.GetKeyFrame(start, false);
            decoder.Play(start);
            if (take(start)) {
                ReportProgress(job, 99);
                return true;
            }
        }
        return false;
    }

    analysis.sampleInterval = step;
    if (!JobAlive(job))
        throw Cancelled();
    bool any = false;
    std::int64_t lastTime = 0;
    auto progress = [&](std::int64_t m) {
        // Maps start to 1 and end to 99; halfway through, 49 + 1 gives 50. The division cannot be
        // by zero, because a zero span has returned above.
        ReportProgress(job, static_cast<int>(std::min<std::int64_t>((m - start) * 98 / span, 98)) + 1);
    };
    for (std::int64_t m = start;;) {
        const std::int64_t at = decoder.GetPlayFrameTime();
        // Seeks only when the position is unknown, more than a frame past the target or far behind
        // it. With a step of 120 the last limit is 320 ms, so ordinary steps simply play on.
        if (at < 0 || at > m + frame || at < m - (2 * step + 80))
            decoder.GetKeyFrame(m, false);
        decoder.Play(m);
        // An unknown position is taken as on target, which skips the walk below.
        std::int64_t o = decoder.GetPlayFrameTime();
        if (o < 0)
            o = m;
        if (o + kOnTargetMs < m) {
            // Walks forward a frame at a time. From 800 to 1000 at 40 ms per frame that is at most
            // 200 / 40 + 4 = 9 steps, fewer once the time stops advancing or comes within 40 ms of
            // the target.
            const std::int64_t steps = std::min((m - o) / frame + 4, kMaxStepFrames);
            for (std::int64_t i = 0; i < steps; ++i) {
                decoder.Play(o + frame);
                const std::int64_t next = decoder.GetPlayFrameTime();
                if (next < 0 || next <= o || next + kOnTargetMs >= m)
                    break;
                o = next;
            }
        }
        const U7Image picture = decoder.GetPlayFrame();
        const std::int64_t t = decoder.GetPlayImageTime();
        // A picture the decoder merely repeats is left out; the tracker would otherwise count it
        // as one more sample.
        if (t >= 0 && !picture.IsEmpty() && (!any || std::abs(t - lastTime) >= kSamePictureMs)) {
            track(t, picture.Data(), picture.Width(), picture.Height());
            any = true;
            lastTime = t;
            progress(m);
            if (m >= end)
                break;
            // The clamp makes the last target fall exactly on end, where the loop leaves.
            m = std::min(m + step, end);
        } else if (m < end) {
            m = std::min(m + step, end);
            // Nothing new came at the old target, so the next one is approached by a seek and not
            // by playing on.
            decoder.GetKeyFrame(m, false);
        } else {
            progress(m);
            break;
        }
        // The sink's own check does not run when no picture reaches it, so a cancel is looked for
        // here too.
        if (!JobAlive(job))
            throw Cancelled();
    }
    return any;
}
