/*
 * Plays short generated videos in many containers, codecs, rates and orientations and checks that
 * a time in milliseconds brings up the frame whose span contains it. A Footage row makes its own
 * file and predicts when a frame begins; the fixture opens that file before the test body and
 * compares picture number and reported time with the prediction. The test walks forward, runs past
 * the end, steps back and then jumps about, so the order of its parts decides which seeks take
 * place.
 */
#include "media/U7VideoContext.h"

#include "support/Media.h"
#include "support/Sandbox.h"

#include <QTransform>
#include <gtest/gtest.h>

#include <random>

namespace {

constexpr int kFrames = 150;
// The trailing space lets LongGop append further options directly; Make splits the whole at spaces
// and drops empty parts.
constexpr char kLongGop[] = "-g 60 -bf 3 -sc_threshold 0 -x264-params b-adapt=0 ";

struct Footage {
    const char* name;
    const char* suffix;
    QString options = kLongGop;
    int rateNum = 30;
    int rateDen = 1;
    QSize size{320, 180};
    int clockwiseTurn = 0;
    bool variableRate = false;

    /// At a variable rate every tenth frame lasts four periods.
    std::int64_t StartOf(int frame) const
    {
        // Frame 9 starts at period 9 and frame 10 at 10 + 3 = 13, so at 25 per second frame 9 runs
        // from 360 to 520 ms. The setpts expression in kVariableRate holds the same formula, so
        // the two must change together.
        const int periods = variableRate ? frame + 3 * (frame / 10) : frame;
        return std::int64_t{periods} * 1000 * rateDen / rateNum;
    }

    QString Make() const
    {
        const QString path = test::MakeVideo(
            QString("素材.") + suffix,
            {size, kFrames, QString("%1/%2").arg(rateNum).arg(rateDen), {}, options.split(' ', Qt::SkipEmptyParts)});
        if (clockwiseTurn == 0)
            return path;
        // Copies the stream without encoding it again, so the pixels stay as they were and only
        // the rotation mark is added. A clockwise turn of 90 is written as 270.
        const QString turned = test::ScratchPath("turned.mp4");
        test::Ffmpeg(
            {"-i", path, "-c", "copy", "-metadata:s:v", QString("rotate=%1").arg(360 - clockwiseTurn), turned});
        return turned;
    }
};

QString LongGop(const char* more)
{
    return QString(kLongGop) + more;
}

// Without vfr, ffmpeg could fill the long gaps with repeated frames, and the numbers would no
// longer match StartOf. It stands before kFootage, which copies it during static initialisation in
// order of definition.
const QString kVariableRate = LongGop("-vf setpts=N+3*floor(N/10) -fps_mode vfr");

// The late starts shift the timestamps by 7.3 s while StartOf still counts from 0, so times are
// expected to run from the first picture.
const Footage kFootage[] = {
    {"Mp4", "mp4"},
    {"Mov", "mov"},
    {"Mkv", "mkv"},
    {"Flv", "flv"},
    {"Avi", "avi"},
    {"AviMpeg4", "avi", "-c:v mpeg4 -q:v 2 -bf 2 -g 45"},
    {"TransportStream", "ts"},
    {"OpenGop", "mp4", "-g 40 -bf 3 -x264-params open-gop=1:b-adapt=0:scenecut=0"},
    {"OneKeyFrame", "mp4", "-g 300 -sc_threshold 0"},
    {"Fps25", "mp4", kLongGop, 25},
    {"Fps2997", "mp4", kLongGop, 30000, 1001},
    {"Fps2997Mkv", "mkv", kLongGop, 30000, 1001},
    {"Fps60", "mp4", kLongGop, 60},
    {"VariableRate", "mp4", kVariableRate, 25, 1, {320, 180}, 0, true},
    {"VariableRateMkv", "mkv", kVariableRate, 25, 1, {320, 180}, 0, true},
    {"LateStart", "mp4", LongGop("-output_ts_offset 7.3")},
    {"LateStartMkv", "mkv", LongGop("-output_ts_offset 7.3")},
    {"Turned90", "mp4", kLongGop, 30, 1, {320, 180}, 90},
    {"Turned180", "mp4", kLongGop, 30, 1, {320, 180}, 180},
    {"Turned270", "mp4", kLongGop, 30, 1, {320, 180}, 270},
    {"Hevc10Bit", "mp4", "-c:v libx265 -pix_fmt yuv420p10le -x265-params keyint=60:log-level=none"},
    {"OddSize", "mp4", LongGop("-pix_fmt yuv444p"), 30, 1, {321, 179}},
    {"OddSizeSubsampled", "mkv", "-vf format=yuv444p -c:v mpeg4 -q:v 1 -g 60", 30, 1, {323, 181}},
    {"Bt601", "mp4", LongGop("-vf scale=out_color_matrix=bt601 -colorspace smpte170m")},
    {"Bt709", "mp4", LongGop("-vf scale=out_color_matrix=bt709 -colorspace bt709")},
    {"FullRange", "mp4", LongGop("-vf scale=out_color_matrix=bt709 -colorspace bt709 -pix_fmt yuvj420p")},
};

class SeekTable : public testing::TestWithParam<Footage> {
protected:
    // A failed ASSERT here makes gtest skip the test body, so no frame is asked of a context that
    // did not open.
    void SetUp() override { ASSERT_TRUE(video.Initialize(footage.Make())); }

    /// The picture as it was before it was marked as turned.
    QImage Picture() const { return video.CopyPlayFrame().transformed(QTransform().rotate(-footage.clockwiseTurn)); }

    void ExpectFrame(int frame, std::int64_t ms)
    {
        video.Play(ms);
        ASSERT_FALSE(Picture().isNull()) << "at " << ms << " ms";
        ASSERT_EQ(test::NumberOf(Picture()), frame) << "at " << ms << " ms";
        // The reported time is the frame's start, not the time asked for: at 30 per second,
        // playing 65 ms has to report 33.
        ASSERT_EQ(video.GetPlayImageTime(), footage.StartOf(frame));
    }

    void ExpectAtFirstMs(int frame) { ExpectFrame(frame, footage.StartOf(frame)); }
    // The last millisecond is one below the next frame's start: at 30 per second frame 0 ends at
    // 33 - 1 = 32, and frame 149 at 4999.
    void ExpectAtLastMs(int frame) { ExpectFrame(frame, footage.StartOf(frame + 1) - 1); }

    const Footage& footage = GetParam();
    U7VideoContext video;
};

TEST_P(SeekTable, ShowsTheFrameThatContainsTheTime)
{
    // Starting at 100 turns the loop's first step, to frame 0, into a seek backwards.
    ASSERT_NO_FATAL_FAILURE(ExpectAtFirstMs(100));
    for (int frame = 0; frame < kFrames; ++frame) {
        ASSERT_NO_FATAL_FAILURE(ExpectAtFirstMs(frame));
        ASSERT_FALSE(video.PlayEnd()) << frame;
        ASSERT_NO_FATAL_FAILURE(ExpectAtLastMs(frame));
    }
    // A minute lies well past the end: the last frame stays on show with its own start time, and
    // now PlayEnd is set.
    ASSERT_NO_FATAL_FAILURE(ExpectFrame(kFrames - 1, 60'000));
    EXPECT_TRUE(video.PlayEnd());

    // The list runs downwards and crosses multiples of 40, 45 and 60, where rows of the table
    // place key frames. Going back must also clear PlayEnd.
    for (const int frame : {149, 148, 121, 120, 119, 118, 80, 79, 61, 60, 59, 58, 45, 44, 40, 39, 2, 1, 0})
        ASSERT_NO_FATAL_FAILURE(ExpectAtLastMs(frame));
    EXPECT_FALSE(video.PlayEnd());

    // The fixed seed repeats the same jumps in each run.
    std::mt19937 random(7);
    for (int jump = 0; jump < 25; ++jump)
        ASSERT_NO_FATAL_FAILURE(ExpectAtFirstMs(static_cast<int>(random() % kFrames)));

    const QImage picture = Picture();
    ASSERT_EQ(picture.size(), footage.size);
    // The outermost column and row are sampled, so a badly converted edge shows up at odd sizes:
    // for 321x179 the corner is (320, 178).
    const int right = picture.width() - 1;
    const int bottom = picture.height() - 1;
    const std::pair<QPoint, QRgb> samples[] = {{{0, bottom / 3}, test::kTopLeft},
                                               {{right, bottom / 3}, test::kTopRight},
                                               {{0, bottom}, test::kBottomLeft},
                                               {{right, bottom}, test::kBottomRight}};
    for (const auto& [point, expected] : samples) {
        // The shifts pick blue, green and red; the tolerance of 5 leaves room for lossy encoding.
        for (const int shift : {0, 8, 16})
            EXPECT_NEAR((picture.pixel(point) >> shift) & 0xFF, (expected >> shift) & 0xFF, 5)
                << point.x() << ',' << point.y();
    }
}

INSTANTIATE_TEST_SUITE_P(Files, SeekTable, testing::ValuesIn(kFootage), [](const auto& row) { return row.param.name; });

} // namespace
