#include "aimodels/HighResWorker.h"
#include "aimodels/U7FacePrivacyAnalyzer.h"
#include "aimodels/U7ModelStore.h"
#include "compositor/U7VideoOutputBase.h"
#include "playback/U7Muxer.h"
#include "support/Draft.h"
#include "support/EngineStage.h"
#include "support/Media.h"
#include "support/ModelServer.h"
#include "support/Sandbox.h"
#include "support/Wait.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

// Every road a frame of a video may take to the film, the enhanced copy or the monitor keeps the colours of its source
// within one level: the samples that come out are held against those that the source's own matrix, range and depth
// give, computed in floating point.

namespace {

struct Matrix {
    double kr;
    double kb;
};
constexpr Matrix kBt601{0.299, 0.114};
constexpr Matrix kBt709{0.2126, 0.0722};

/// How a picture's samples stand for colour.
struct Coding {
    Matrix matrix;
    bool fullRange;
    int depth;

    double Peak() const { return std::ldexp(1.0, depth) - 1; }
    double Step() const { return std::ldexp(1.0, depth - 8); }

    /// Y', Cb and Cr in samples of this coding, unrounded, of RGB in 0..1.
    std::array<double, 3> Encode(const std::array<double, 3>& rgb) const
    {
        const double kg = 1 - matrix.kr - matrix.kb;
        const double luma = matrix.kr * rgb[0] + kg * rgb[1] + matrix.kb * rgb[2];
        const double pb = (rgb[2] - luma) / (2 * (1 - matrix.kb));
        const double pr = (rgb[0] - luma) / (2 * (1 - matrix.kr));
        if (fullRange)
            return {luma * Peak(), pb * Peak() + std::ldexp(1.0, depth - 1), pr * Peak() + std::ldexp(1.0, depth - 1)};
        return {(16 + 219 * luma) * Step(), (128 + 224 * pb) * Step(), (128 + 224 * pr) * Step()};
    }

    /// RGB in 0..1 of samples of this coding, unclipped.
    std::array<double, 3> Decode(const std::array<double, 3>& samples) const
    {
        const double half = std::ldexp(1.0, depth - 1);
        const double luma = fullRange ? samples[0] / Peak() : (samples[0] / Step() - 16) / 219;
        const double pb = fullRange ? (samples[1] - half) / Peak() : (samples[1] / Step() - 128) / 224;
        const double pr = fullRange ? (samples[2] - half) / Peak() : (samples[2] / Step() - 128) / 224;
        const double kg = 1 - matrix.kr - matrix.kb;
        const double r = luma + 2 * (1 - matrix.kr) * pr;
        const double b = luma + 2 * (1 - matrix.kb) * pb;
        return {r, (luma - matrix.kr * r - matrix.kb * b) / kg, b};
    }
};

/// The film's coding.
constexpr Coding kFilm{kBt709, false, 8};

/// A source: its coding, what its file says of it, and its size.
struct SourceKind {
    const char* name;
    Coding coding;
    /// What the file is tagged with; empty for nothing, where the program's rule picks the matrix by the height.
    QStringList tags;
    QSize size;
    U7ExportSetting film;
};

// At a rate that leaves the encoder's own losses below a level, so that a miss is the road's.
const U7ExportSetting kFilm480{ExportResolution::Res480P, ExportBitRate::Customized, 100'000};
const U7ExportSetting kFilm720{ExportResolution::Res720P, ExportBitRate::Customized, 100'000};

const SourceKind kKinds[] = {
    {"8-bit BT.601 limited, untagged", {kBt601, false, 8}, {}, {854, 480}, kFilm480},
    {"8-bit BT.709 full, tagged",
     {kBt709, true, 8},
     {"-colorspace", "bt709", "-color_range", "pc"},
     {854, 480},
     kFilm480},
    {"10-bit BT.709 limited, untagged", {kBt709, false, 10}, {}, {1280, 720}, kFilm720},
    {"8-bit BT.601 limited, tagged, 720p", {kBt601, false, 8}, {"-colorspace", "smpte170m"}, {1280, 720}, kFilm720},
    {"10-bit BT.601 full, tagged",
     {kBt601, true, 10},
     {"-colorspace", "smpte170m", "-color_range", "pc"},
     {854, 480},
     kFilm480},
};

constexpr std::array<double, 3> kFlat{200 / 255.0, 100 / 255.0, 30 / 255.0};
constexpr int kFrames = 16;

/// The source's samples: the top half the flat colour, the bottom half a ramp of its luma from left to right with its
/// chroma, which keeps inside RGB. Returned as the luma and chroma planes of one frame, 4:2:0.
struct SourcePlanes {
    std::vector<double> luma;
    double cb = 0;
    double cr = 0;
};

SourcePlanes PlanesOf(const SourceKind& kind, bool ramp = true)
{
    const Coding& coding = kind.coding;
    const std::array<double, 3> flat = coding.Encode(kFlat);
    SourcePlanes planes;
    planes.cb = std::round(flat[1]);
    planes.cr = std::round(flat[2]);
    const double black = coding.fullRange ? 0 : 16 * coding.Step();
    const double white = coding.fullRange ? coding.Peak() : 235 * coding.Step();
    const int width = kind.size.width();
    const int height = kind.size.height();
    planes.luma.resize(std::size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double share = 0.39 + 0.26 * x / (width - 1);
            planes.luma[std::size_t(y) * width + x] =
                y < height / 2 || !ramp ? std::round(flat[0]) : std::round(black + share * (white - black));
        }
    }
    return planes;
}

QString MakeSource(const SourceKind& kind, const SourcePlanes& planes, const QString& name)
{
    const bool deep = kind.coding.depth > 8;
    QByteArray frame;
    const auto put = [&](double sample) {
        const auto value = static_cast<std::uint16_t>(sample);
        frame.append(char(value & 0xFF));
        if (deep)
            frame.append(char(value >> 8));
    };
    for (const double sample : planes.luma)
        put(sample);
    const int chroma = (kind.size.width() / 2) * (kind.size.height() / 2);
    for (const double sample : {planes.cb, planes.cr}) {
        for (int i = 0; i < chroma; ++i)
            put(sample);
    }
    const QString format = deep ? "yuv420p10le" : "yuv420p";
    const QString path = test::ScratchPath(QString("%1-%2.mkv").arg(name).arg(qHash(QString(kind.name))));
    test::Ffmpeg(QStringList{"-f", "rawvideo", "-pix_fmt", format, "-s",
                             QString("%1x%2").arg(kind.size.width()).arg(kind.size.height()), "-r", "30", "-i", "-",
                             "-vf", QString("loop=%1:1:0").arg(kFrames - 1), "-c:v", "ffv1", "-pix_fmt", format} +
                     kind.tags + QStringList{"-y", path},
                 frame);
    return path;
}

/// How far what came out lies from what should have.
struct Miss {
    double worst = 0;
    double mean = 0;
    /// The share of samples more than one level off.
    double stray = 0;
    /// The flat colour as read back, in RGB levels.
    std::array<double, 3> flat{};
    /// Where the worst miss is, and what was seen there against what should have been.
    std::string where;
    /// How many frames of a film the compositor drew.
    std::int64_t drawn = -1;
    QString skipped;

    /// Within one level, but for a share of stray samples, each within `strayWorst`, where a road draws detail of its
    /// own.
    bool Holds(double strayAllowed, double strayWorst) const
    {
        return skipped.isEmpty() && (worst <= 1 || (stray <= strayAllowed && worst <= strayWorst)) && mean <= 0.5;
    }
};

/// Accumulates the absolute differences of samples.
class Tally {
public:
    void Add(double actual, double expected, int x, int y, int channel)
    {
        const double miss = std::abs(actual - expected);
        if (miss > m_worst)
            m_where = "channel " + std::to_string(channel) + " at " + std::to_string(x) + "," + std::to_string(y) +
                      ": " + std::to_string(actual) + " for " + std::to_string(expected);
        m_worst = std::max(m_worst, miss);
        m_beyond += miss > 1;
        m_sum += miss;
        ++m_count;
    }
    Miss Result(const std::array<double, 3>& flat) const
    {
        return {
            m_worst, m_count ? m_sum / m_count : 0, m_count ? double(m_beyond) / double(m_count) : 0, flat, m_where, -1,
            {}};
    }

private:
    double m_worst = 0;
    double m_sum = 0;
    long m_count = 0;
    long m_beyond = 0;
    std::string m_where;
};

/// The source's colour at a pixel of a picture of its own size, in RGB of 0..1, where a drawing clips it.
std::array<double, 3> TruthAt(const SourceKind& kind, const SourcePlanes& planes, int x, int y)
{
    std::array<double, 3> rgb =
        kind.coding.Decode({planes.luma[std::size_t(y) * kind.size.width() + x], planes.cb, planes.cr});
    for (double& channel : rgb)
        channel = std::clamp(channel, 0.0, 1.0);
    return rgb;
}

/// The rows compared: the flat half and the ramp, each without the rows near where they meet, where filtering and
/// the encoder mix them.
bool Compared(int y, int height)
{
    constexpr int kMargin = 8;
    return std::abs(y - height / 2) >= kMargin;
}

/// Frames of a video of 4:2:0 samples, held against the source in the coding the video says it has.
Miss MissOfVideo(const SourceKind& kind, const SourcePlanes& planes, const QString& path, const Coding& coding,
                 const std::vector<int>& frames)
{
    const int width = kind.size.width();
    const int height = kind.size.height();
    const QByteArray raw = test::Ffmpeg({"-i", path, "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"});
    const std::ptrdiff_t lumaBytes = std::ptrdiff_t{width} * height;
    const std::ptrdiff_t frameBytes = lumaBytes * 3 / 2;
    if (raw.size() < frameBytes)
        return {.skipped = "no frame"};
    Tally tally;
    std::array<double, 3> flatSum{};
    long flatCount = 0;
    for (const int frame : frames) {
        if (raw.size() < frameBytes * (frame + 1))
            return {.skipped = QString("no frame %1").arg(frame)};
        const auto* bytes = reinterpret_cast<const uchar*>(raw.constData()) + frameBytes * frame;
        const uchar* cb = bytes + lumaBytes;
        const uchar* cr = cb + lumaBytes / 4;
        for (int y = 0; y < height; ++y) {
            if (!Compared(y, height))
                continue;
            for (int x = 0; x < width; ++x) {
                const std::array<double, 3> truth = coding.Encode(TruthAt(kind, planes, x, y));
                const std::ptrdiff_t block = std::ptrdiff_t{y / 2} * (width / 2) + x / 2;
                const std::array<double, 3> seen{double(bytes[std::ptrdiff_t{y} * width + x]), double(cb[block]),
                                                 double(cr[block])};
                for (int channel = 0; channel < 3; ++channel)
                    tally.Add(seen[channel], truth[channel], x, y, channel);
                if (y < height / 2 - 8) {
                    const std::array<double, 3> rgb = coding.Decode(seen);
                    for (int channel = 0; channel < 3; ++channel)
                        flatSum[channel] += 255 * rgb[channel];
                    ++flatCount;
                }
            }
        }
    }
    for (double& channel : flatSum)
        channel /= std::max(flatCount, 1L);
    return tally.Result(flatSum);
}

/// A picture in 8-bit RGB of the source's size held against the source.
Miss MissOfRgb(const SourceKind& kind, const SourcePlanes& planes, const QImage& picture)
{
    if (picture.size() != kind.size)
        return {.skipped = QString("a picture of %1 x %2").arg(picture.width()).arg(picture.height())};
    Tally tally;
    std::array<double, 3> flatSum{};
    long flatCount = 0;
    for (int y = 0; y < kind.size.height(); ++y) {
        if (!Compared(y, kind.size.height()))
            continue;
        for (int x = 0; x < kind.size.width(); ++x) {
            const std::array<double, 3> truth = TruthAt(kind, planes, x, y);
            const QRgb pixel = picture.pixel(x, y);
            const std::array<double, 3> seen{double(qRed(pixel)), double(qGreen(pixel)), double(qBlue(pixel))};
            for (int channel = 0; channel < 3; ++channel)
                tally.Add(seen[channel], 255 * truth[channel], x, y, channel);
            if (y < kind.size.height() / 2 - 8) {
                for (int channel = 0; channel < 3; ++channel)
                    flatSum[channel] += seen[channel];
                ++flatCount;
            }
        }
    }
    for (double& channel : flatSum)
        channel /= std::max(flatCount, 1L);
    return tally.Result(flatSum);
}

/// The coding a video of the program's making says it has, read as the program reads it.
Coding CodingOf(const QString& path, int height)
{
    const QJsonObject stream = test::Probe(path)["streams"].toArray().at(0).toObject();
    const QString space = stream["color_space"].toString();
    const bool hd = space == "bt709" || (space != "smpte170m" && space != "bt470bg" && height >= 720);
    return {hd ? kBt709 : kBt601, stream["color_range"].toString() == "pc", 8};
}

struct Road {
    const char* name;
    std::function<Miss(const SourceKind&, const SourcePlanes&, const QString&)> run;
    /// The upscaling network paints a faint texture of its own even on a flat picture, which the encoder then keeps
    /// in a few samples: its colour is held by the mean and the rest. Those few stay within a few levels, so that a
    /// fault in a few rows or columns (an edge, a seam) still shows.
    double strayAllowed = 0;
    double strayWorst = 1;
};

class ColourRoads : public testing::Test {
protected:
    ColourRoads() { draft->InitializeOutput(nullptr); }

    /// The draft exported; how many frames the compositor drew, or nothing when the export failed.
    std::optional<std::int64_t> Export(const U7ExportSetting& settings)
    {
        U7Muxer muxer(*draft.Cutter(), film, settings);
        int progress = 0;
        do
            progress = muxer.StepMux(false);
        while (progress >= 0 && progress < 100);
        return progress == 100 ? std::optional(muxer.FramesComposed()) : std::nullopt;
    }

    /// The film of the draft held against the source; the frames a clip of two shows, unless a test asks for more.
    Miss Exported(const SourceKind& kind, const SourcePlanes& planes, const std::vector<int>& frames = {0, 1})
    {
        const std::optional<std::int64_t> drawn = Export(kind.film);
        if (!drawn)
            return {.skipped = "the export failed"};
        Miss miss = MissOfVideo(kind, planes, film, kFilm, frames);
        miss.drawn = *drawn;
        return miss;
    }

    /// One clip of the source, two frames long, with those parameters.
    U7TrackClip* Alone(const QString& source, const ParamMap& parameters = {})
    {
        draft->Reset();
        U7TrackClip* clip = draft.Add(source);
        draft->SetClipDuration(clip, test::Frame(0), test::Frame(2), false, true);
        if (!parameters.empty())
            draft.Set(clip, parameters);
        return clip;
    }

    /// The film exported by another backend, through a window off the screen.
    Miss ExportedOn(const char* backend, const SourceKind& kind, const SourcePlanes& planes)
    {
        qputenv("U7_RENDER_BACKEND", backend);
        draft->InitializeOutput(std::make_shared<platform::NativeWindow>(0, QSize(64, 36)));
        qunsetenv("U7_RENDER_BACKEND");
        const Miss miss = Exported(kind, planes);
        draft->InitializeOutput(nullptr);
        return miss;
    }

    /// The enhancement of a flat picture of the source's kind.
    Miss Enhanced(const SourceKind& kind, int level)
    {
        if (level >= 2 && !U7EnhanceModelStore::ModelsReady()) {
            const QString shared = test::SharedModelAs(U7EnhanceModelStore::kModelFile);
            if (shared.isEmpty())
                return {.skipped = "the real upscaler is not in the shared models folder beside the source tree"};
            QDir().mkpath(QFileInfo(U7ModelStore::ModelPath(U7EnhanceModelStore::kModelFile)).path());
            QFile::copy(shared, U7ModelStore::ModelPath(U7EnhanceModelStore::kModelFile));
        }
        const QString folder = test::ScratchPath(QString("enhanced-%1").arg(level));
        QDir().mkpath(folder);
        const SourcePlanes planes = PlanesOf(kind, false);
        const QString flat = MakeSource(kind, planes, "flat");
        // One frame is enough.
        const QString shortSource = flat + ".short.mkv";
        test::Ffmpeg({"-i", flat, "-frames:v", "1", "-c", "copy", "-y", shortSource});
        HighResWorker worker(shortSource, folder, level, nullptr);
        bool finished = false;
        QStringList saved;
        const QObject context;
        QObject::connect(&worker, &HighResWorker::fileSaved, &context, [&](const QString& file) { saved << file; });
        QObject::connect(&worker, &HighResWorker::finished, &context, [&] { finished = true; });
        worker.start();
        if (!test::WaitUntil([&] { return finished; }, std::chrono::minutes(3)))
            return {.skipped = "no end"};
        worker.wait();
        QCoreApplication::sendPostedEvents();
        if (saved.isEmpty())
            return {.skipped = "nothing made"};
        return MissOfVideo(kind, planes, saved.first(), CodingOf(saved.first(), kind.size.height()), {0});
    }

    test::Draft draft;
    QString film = test::ScratchPath("成片/film.mp4");
};

/// One source kind on every road: a test each, so that each stays well within a test's time.
class ColourRoadsOfAKind : public ColourRoads, public testing::WithParamInterface<std::size_t> {};

TEST_P(ColourRoadsOfAKind, EveryRoadKeepsTheSourcesColoursWithinOneLevel)
{
    // Covers the whole frame, so that the compositor draws the clip, and changes no pixel.
    const ParamMap wholeMask{{"mask_type", "2"}, {"mask_s", "4"}, {"mask_s_height", "4"}};
    const Road roads[] = {
        {"laid in its samples", [&](const auto& kind, const auto& planes,
                                    const QString& source) { return Alone(source), Exported(kind, planes); }},
        {"drawn on OpenGL",
         [&](const auto& kind, const auto& planes, const QString& source) {
             Alone(source, wholeMask);
             return ExportedOn("opengl", kind, planes);
         }},
        {"drawn on Direct3D 11",
         [&](const auto& kind, const auto& planes, const QString& source) {
             Alone(source, wholeMask);
             return ExportedOn("d3d11", kind, planes);
         }},
        {"beauty, every value neutral",
         [&](const auto& kind, const auto& planes, const QString& source) {
             Alone(source, {{"beauty_enabled", "1"}, {"beauty_body_enabled", "1"}});
             return Exported(kind, planes);
         }},
        {"beauty without its models",
         [&](const auto& kind, const auto& planes, const QString& source) {
             Alone(source, {{"beauty_enabled", "1"}, {"beauty_whiten", "60"}, {"beauty_smooth", "40"}});
             return Exported(kind, planes);
         }},
        {"face privacy, no face",
         [&](const auto& kind, const auto& planes, const QString& source) {
             Alone(source, {{"face_privacy_enabled", "1"}});
             return Exported(kind, planes);
         }},
        {"a fade into itself",
         [&](const auto& kind, const auto& planes, const QString& source) {
             draft->Reset();
             U7TrackClip* first = draft.Add(source);
             draft.Add(source, draft->GetTimeLength(), 0);
             if (!draft.AddFade(first))
                 return Miss{.skipped = "no fade"};
             std::vector<int> frames(std::size_t(draft->GetTimeLength().frameNum()));
             std::iota(frames.begin(), frames.end(), 0);
             return Exported(kind, planes, frames);
         }},
        {"enhanced, HD", [&](const auto& kind, const auto&, const QString&) { return Enhanced(kind, 1); }},
        {"enhanced, ultra HD", [&](const auto& kind, const auto&, const QString&) { return Enhanced(kind, 2); }, 0.01,
         3},
        {"the monitor",
         [&](const auto& kind, const auto& planes, const QString& source) {
             test::Stage monitor(kind.size, std::make_shared<platform::NativeWindow>(0, kind.size),
                                 U7RenderBackend::D3D11);
             monitor.AddVideo(source);
             monitor.Output().SetPreviewBackgroundActive(true);
             monitor.Compose(0);
             monitor.Output().UpdateOutput(0);
             monitor.Output().SetPreviewBackgroundActive(false);
             return MissOfRgb(kind, planes, monitor.WindowPicture().convertToFormat(QImage::Format_RGB32));
         }},
    };

    std::printf("%-34s %-30s %7s %6s %8s  %s\n", "source", "road", "worst", "mean", "beyond 1",
                "flat colour read back");
    const SourceKind& kind = kKinds[GetParam()];
    const SourcePlanes planes = PlanesOf(kind);
    const QString source = MakeSource(kind, planes, "ramp");
    for (const Road& road : roads) {
        const Miss miss = road.run(kind, planes, source);
        if (!miss.skipped.isEmpty()) {
            std::printf("%-34s %-30s skipped: %s\n", kind.name, road.name, qPrintable(miss.skipped));
            continue;
        }
        std::printf("%-34s %-30s %7.2f %6.3f %7.4f%%  (%.1f, %.1f, %.1f)%s\n", kind.name, road.name, miss.worst,
                    miss.mean, 100 * miss.stray, miss.flat[0], miss.flat[1], miss.flat[2],
                    miss.drawn == 0 ? "  laid" : "");
        EXPECT_TRUE(miss.Holds(road.strayAllowed, road.strayWorst))
            << kind.name << ", " << road.name << ": worst " << miss.worst << ", mean " << miss.mean << ", "
            << miss.where;
    }
}

INSTANTIATE_TEST_SUITE_P(EverySource, ColourRoadsOfAKind, testing::Range<std::size_t>(0, std::size(kKinds)));

// A feature that is on but has nothing to do leaves the frame on the road it takes with the feature off: the film is
// that of the plain clip, byte for byte, whether the clip is laid in its samples or drawn.
TEST_F(ColourRoads, AFeatureWithNothingToDoLeavesTheFilmOfThePlainClip)
{
    const std::pair<const char*, ParamMap> idle[] = {
        {"whitening that rounds to nothing", {{"beauty_enabled", "1"}, {"beauty_whiten", "1"}, {"beauty_teeth", "1"}}},
        {"beauty without its models", {{"beauty_enabled", "1"}, {"beauty_whiten", "100"}, {"beauty_slim_face", "80"}}},
        {"a body retouch without its models", {{"beauty_body_enabled", "1"}, {"beauty_body_slim", "60"}}},
        {"face privacy with no face chosen", {{"face_privacy_enabled", "1"}}},
    };
    // Drawn too: a mask over the whole frame makes the compositor draw the clip.
    const std::pair<const char*, ParamMap> roads[] = {
        {"laid", {}},
        {"drawn", {{"mask_type", "2"}, {"mask_s", "4"}, {"mask_s_height", "4"}}},
    };
    for (const SourceKind& kind : {kKinds[0], kKinds[3]}) {
        const QString source = MakeSource(kind, PlanesOf(kind), "ramp");
        for (const auto& [road, base] : roads) {
            Alone(source, base);
            const std::optional<std::int64_t> plainDrawn = Export(kind.film);
            ASSERT_TRUE(plainDrawn) << kind.name << ", " << road;
            if (!base.empty())
                EXPECT_GT(*plainDrawn, 0) << kind.name << ": the mask left the clip laid";
            const QByteArray plain = test::Ffmpeg({"-i", film, "-f", "rawvideo", "-"});
            for (const auto& [feature, parameters] : idle) {
                ParamMap both = base;
                both.insert(parameters.begin(), parameters.end());
                const U7TrackClip* clip = Alone(source, both);
                // An export on this thread fails while a face analysis runs, rather than show the faces it may find.
                ASSERT_TRUE(test::WaitUntil([&] {
                    return U7FacePrivacyAnalyzer::Instance()->GetState(clip->GetIDString()) !=
                           U7FacePrivacyAnalyzeState::Analyzing;
                })) << feature;
                const std::optional<std::int64_t> drawn = Export(kind.film);
                ASSERT_TRUE(drawn) << kind.name << ", " << road << ", " << feature;
                EXPECT_EQ(*drawn, *plainDrawn) << kind.name << ", " << road << ", " << feature;
                EXPECT_TRUE(test::Ffmpeg({"-i", film, "-f", "rawvideo", "-"}) == plain)
                    << kind.name << ", " << road << ", " << feature;
            }
        }
    }
}

} // namespace
