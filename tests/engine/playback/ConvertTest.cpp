/*
 * Runs the conversion classes on small media files generated on the spot, then reads the results
 * back and compares them with values worked out beforehand. The generated pictures carry their
 * frame number, so many checks set NumbersIn of the output against a Counting list, which shows
 * lost, repeated and misplaced frames alike. CodecsOf compares stream layouts, and FilesBeside
 * shows whether a failed job left anything behind. The expected values rest on the defaults of
 * test::MakeVideo: 60 frames at 30 per second, 320 pixels wide.
 */
#include "convert/U7GifConverter.h"
#include "convert/U7ReverseMediaGenerator.h"
#include "convert/U7VideoCompress.h"
#include "convert/U7VideoTranscode.h"
#include "convert/VideoConverter.h"
#include "media/U7VideoContext.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/ThreadChecker.h"

#include <QDir>
#include <QImageReader>
#include <QJsonArray>
#include <gtest/gtest.h>

#include <cstring>

#include <numeric>

namespace {

// Noise is hard to compress, so the encoder really spends its bit rate and file sizes become
// comparable.
const QStringList kNoisy{"-vf", "noise=alls=40:allf=t", "-b:v", "2M"};

std::vector<int> NumbersIn(const QString& path)
{
    std::vector<int> numbers;
    for (const QImage& frame : test::DecodeFrames(path))
        numbers.push_back(test::NumberOf(frame));
    return numbers;
}

// The step may be negative or zero: Counting(44, 30, -1) runs from 44 down to 15, and Counting(0,
// 3, 0) is 0, 0, 0.
std::vector<int> Counting(int first, int count, int step = 1)
{
    std::vector<int> numbers;
    for (int index = 0; index < count; ++index)
        numbers.push_back(first + index * step);
    return numbers;
}

QStringList CodecsOf(const QString& path)
{
    QStringList codecs;
    for (const QJsonValue stream : test::Probe(path)["streams"].toArray())
        codecs << stream["codec_name"].toString();
    return codecs;
}

QStringList FilesBeside(const QString& path)
{
    // Hidden files count too, so a leftover with a dotted name is noticed. A directory that was
    // not created also gives an empty list.
    return QFileInfo(path).dir().entryList(QDir::Files | QDir::Hidden);
}

TEST(Transcode, KeepsThePicturesAndTheirOrientationAndSetsTheKeyFrames)
{
    const QString source = test::ScratchPath("turned.mp4");
    test::Ffmpeg(
        {"-i", test::MakeVideo("a.mp4", {.sound = "sine"}), "-c", "copy", "-metadata:s:v", "rotate=90", source});
    U7VideoTranscode job(source, test::ScratchPath("out/0"));
    job.keyFrameInterval = 10;
    ASSERT_TRUE(job.Transcode());

    // The job adds the container's suffix to the path it was given, so the result has to be looked
    // up through destinationPath.
    EXPECT_EQ(job.destinationPath, test::ScratchPath("out/0.mov"));
    EXPECT_EQ(CodecsOf(job.destinationPath), QStringList{"h264"});
    U7VideoContext result;
    ASSERT_TRUE(result.Initialize(job.destinationPath));
    EXPECT_GE(result.GetKeyFrameNum(), 6);
    EXPECT_EQ(result.GetDuration(), 2000);
    EXPECT_EQ(result.GetVideoParam().rotation, 90);
}

TEST(Transcode, MirrorsAndDropsFramesWithoutLeavingGaps)
{
    U7VideoTranscode job(test::MakeVideo("a.mp4", {.frames = 100, .rate = "25"}), test::ScratchPath("out"));
    job.mirror = true;
    job.dropFrames = true;
    job.dropPercent = 50;
    ASSERT_TRUE(job.Transcode());

    const std::vector<QImage> frames = test::DecodeFrames(job.destinationPath);
    // Which frames go is left open: 15 to 85 of the 100 pass. Being an ASSERT, it also keeps
    // frames[0] below from reading an empty list.
    ASSERT_NEAR(static_cast<double>(frames.size()), 50, 35);
    EXPECT_NEAR(qGreen(frames[0].pixel(20, 60)), qGreen(test::kTopRight), 10);
    U7VideoContext result;
    ASSERT_TRUE(result.Initialize(job.destinationPath));
    // At 25 frames per second each lasts 40 ms, so 50 kept frames must last 2000 ms, not the
    // source's 4000: the rest close up.
    EXPECT_EQ(result.GetDuration(), std::ssize(frames) * 40);
}

TEST(Transcode, FailsWithoutVideoAndStopsWhenCancelled)
{
    const QString destination = test::ScratchPath("out/0");
    EXPECT_FALSE(U7VideoTranscode(test::MakeSound("a.wav", 0.1), destination).Transcode());
    EXPECT_TRUE(FilesBeside(destination).isEmpty());

    U7VideoTranscode job(test::MakeVideo("a.mp4"), destination);
    int asked = 0;
    job.isCancelled = [&asked] { return ++asked == 3; };
    EXPECT_FALSE(job.Transcode());
    // The third question is answered with yes, and a count still at 3 shows that the job asks no
    // further once cancelled.
    EXPECT_EQ(asked, 3);
}

TEST(Compress, DividesTheBitRateWhetherOrNotTheStreamStatesIt)
{
    for (const QString suffix : {"mp4", "mkv"}) {
        const QString source = test::MakeVideo("a." + suffix, {.frames = 120, .options = kNoisy});
        U7VideoCompress job(source, test::ScratchPath("small." + suffix));
        job.bitrateDivisor = 4;
        ASSERT_TRUE(job.Compress());
        // A divisor of 4 should leave about a quarter of the size. Rate control and container
        // overhead are inexact, so 0.15 to 0.35 passes.
        EXPECT_NEAR(static_cast<double>(QFile(job.destinationPath).size()) / QFile(source).size(), 0.25, 0.1);
        EXPECT_EQ(NumbersIn(job.destinationPath), Counting(0, 120));
    }
}

TEST(Compress, KeepsSubtitlesAndTheCover)
{
    const QString subtitles = test::WriteFile(test::ScratchPath("a.srt"), "1\n00:00:00,500 --> 00:00:01,000\nhello\n");
    const QString source = test::ScratchPath("rich.mp4");
    // Only the fixed options are split at spaces; the paths are list items of their own, so a
    // space in one cannot break it apart. Stream v:1 is the PNG, which the disposition marks as
    // the cover.
    test::Ffmpeg(QStringList{"-i", test::MakeVideo("a.mp4", {.sound = "sine"}), "-i", subtitles, "-i",
                             test::MakePicture("c.png")} +
                 QString("-map 0 -map 1 -map 2 -c copy -c:s mov_text -disposition:v:1 attached_pic").split(' ') +
                 QStringList{source});
    U7VideoCompress job(source, test::ScratchPath("small.mp4"));
    ASSERT_TRUE(job.Compress());
    EXPECT_EQ(CodecsOf(job.destinationPath), QStringList({"h264", "aac", "mov_text", "png"}));
    EXPECT_TRUE(test::Ffmpeg({"-i", job.destinationPath, "-f", "srt", "-"}).contains("hello"));
}

TEST(Convert, KeepsEveryFrameAndTheSoundBetweenContainers)
{
    const std::pair<const char*, const char*> roads[] = {
        {"mov", "mp4"}, {"mp4", "flv"}, {"mp4", "avi"}, {"avi", "mp4"}, {"mkv", "mp4"}};
    for (const auto& [from, to] : roads) {
        SCOPED_TRACE(std::string(from) + " to " + to);
        const QString destination = test::ScratchPath(QString("out.") + to);
        ASSERT_TRUE(VideoConverter().transcode(test::MakeVideo(QString("a.") + from, {.sound = "sine"}), destination));
        EXPECT_EQ(NumbersIn(destination), Counting(0, 60));
        // Two seconds at 44100 Hz are 88200 samples; the margin of four blocks of 1024 leaves room
        // for the padding of lossy encoders.
        EXPECT_NEAR(static_cast<double>(test::DecodeSound(destination).size()), 88200, 4 * 1024);
    }
}

TEST(Convert, LosesNoSampleWhenTheEncoderWantsOtherBlocks)
{
    // One second in blocks of 2000 is 22 full blocks and a rest of 100 samples, so the converter
    // must regroup them and still flush a short end. One lost or shifted sample breaks the
    // comparison below.
    const QString source =
        test::MakeSound("a.flac", 1, "anoisesrc=r=44100", {"-frame_size", "2000", "-sample_fmt", "s16"});
    const QString destination = test::ScratchPath("b.mka");
    ASSERT_TRUE(VideoConverter().transcode(source, destination));
    EXPECT_EQ(test::DecodeSound(destination), test::DecodeSound(source));
}

TEST(Convert, FlvGetsOnlyTheBestVideoStream)
{
    const QString source = test::ScratchPath("two.mkv");
    // Mapping 0:v ahead of 0 puts the video in twice, so the source holds two h264 streams and one
    // aac.
    test::Ffmpeg({"-i", test::MakeVideo("a.mp4", {.sound = "sine"}), "-map", "0:v", "-map", "0", "-c", "copy", source});
    ASSERT_TRUE(VideoConverter().transcode(source, test::ScratchPath("out.flv")));
    EXPECT_EQ(CodecsOf(test::ScratchPath("out.flv")), QStringList({"h264", "aac"}));
}

TEST(Convert, AFailureIsReportedAndLeavesNoFile)
{
    const QString source = test::MakeVideo("a.mp4", {.options = kNoisy});
    const QString destination = test::ScratchPath("out/b.mp4");
    QByteArray damaged = test::ReadFile(source);
    // Overwrites the bytes from one half to five eighths of the file, so the damage lies in the
    // middle and both ends stay as they were.
    std::fill_n(damaged.begin() + damaged.size() / 2, damaged.size() / 8, '\xFF');

    EXPECT_FALSE(VideoConverter().transcode(test::WriteFile(test::ScratchPath("damaged.mp4"), damaged), destination));
    EXPECT_FALSE(VideoConverter().transcode(source, test::ScratchPath("out/b.no-container")));
    EXPECT_FALSE(VideoConverter{[] { return true; }}.transcode(source, destination));
    // Stays in force to the end of the test and so covers both conversions below; the source had
    // to be written before it.
    const test::FullDisk disk(10'000);
    EXPECT_FALSE(VideoConverter().transcode(source, destination));
    EXPECT_FALSE(U7GifConverter().ConvertVideoToGif(source, test::ScratchPath("out/b.gif"), {}));
    EXPECT_TRUE(FilesBeside(destination).isEmpty());
}

TEST(Gif, SamplesTheRangeAtTheFrameRate)
{
    struct Case {
        U7GifConverter::GifConvertSettings settings;
        std::vector<int> numbers;
        int delayMs;
    };
    // At 30 frames per second, ten pictures a second take every third frame. The second case
    // squeezes 2000 ms of source into 1000 ms, so its ten pictures lie 6 frames apart, from 30 to
    // 84. An end of 99'000 is cut to the 3000 ms there are, a start of -5 counts as 0, and a range
    // of 3 ms stays within frame 0, which is therefore repeated.
    const Case cases[] = {
        {{}, Counting(0, 30, 3), 100},
        {{160, 120, 1000, 3000, 1000, 10}, Counting(30, 10, 6), 100},
        {{0, 0, 2000, 99'000, 0, 0}, Counting(60, 10, 3), 100},
        {{0, 0, -5, 3, 0, 5000}, Counting(0, 3, 0), 10},
    };
    const QString source = test::MakeVideo("a.mp4", {.frames = 90});
    const QString gif = test::ScratchPath("动图.gif");
    for (const Case& each : cases) {
        ASSERT_TRUE(U7GifConverter().ConvertVideoToGif(source, gif, each.settings));
        EXPECT_EQ(NumbersIn(gif), each.numbers);
        QImageReader reader(gif);
        EXPECT_EQ(reader.read().width(), each.settings.width > 0 ? each.settings.width : 320);
        // Qt reports an endless loop as -1.
        EXPECT_EQ(reader.loopCount(), -1);
        if (each.delayMs > 10) // Qt slows faster ones down.
            EXPECT_EQ(reader.nextImageDelay(), each.delayMs);
    }
    // A start at the very end of the 3000 ms leaves no range, which counts as a failure.
    EXPECT_FALSE(U7GifConverter().ConvertVideoToGif(source, gif, {.startMs = 3000}));
}

TEST(Gif, ANoisyPictureStaysCloseToItsSource)
{
    const QString source = test::MakeVideo("a.mp4", {.frames = 6, .rate = "10", .options = kNoisy});
    const QString gif = test::ScratchPath("a.gif");
    ASSERT_TRUE(U7GifConverter().ConvertVideoToGif(source, gif, {}));
    // The source's colours with its chroma filtered, as the program reads them.
    const QByteArray pixels = test::Ffmpeg({"-i", source, "-sws_flags", "bilinear+accurate_rnd+full_chroma_int", "-f",
                                            "rawvideo", "-pix_fmt", "rgba", "-"});
    // The source runs at the converter's default of 10 pictures a second, so picture 5 of the GIF
    // is frame 5 of the source.
    const QImage actual = test::DecodeFrames(gif).at(5);
    // Four bytes per pixel leave no padding between rows, so a tightly packed raw frame can be
    // copied in one piece.
    QImage expected(actual.size(), QImage::Format_RGBA8888);
    ASSERT_GE(pixels.size(), 6 * expected.sizeInBytes());
    std::memcpy(expected.bits(), pixels.constData() + 5 * expected.sizeInBytes(), expected.sizeInBytes());
    const double error = std::transform_reduce(expected.bits(), expected.bits() + expected.sizeInBytes(), actual.bits(),
                                               0.0, std::plus(), [](int a, int b) { return std::abs(a - b); });
    EXPECT_LT(error / static_cast<double>(expected.sizeInBytes()), 8);
}

TEST(Reverse, ReversesTheRangeAndReusesTheResult)
{
    VELDRA_SKIP_UNDER_THREAD_CHECKER_FOR_QPROCESS();
    const QString source = test::MakeVideo("a.mp4", {.sound = "sine"});
    const QString output = U7ReverseMediaGenerator::DefaultOutputPath(source, 500, 1000, true);
    // The flag must change the path, or a result made with one setting would be reused for the
    // other.
    EXPECT_NE(output, U7ReverseMediaGenerator::DefaultOutputPath(source, 500, 1000, false));
    std::vector<int> percents;
    const auto record = [&percents](int percent) { percents.push_back(percent); };

    ASSERT_TRUE(U7ReverseMediaGenerator::Generate(source, 500, 1000, true, output, nullptr, record).success);
    // The 1000 is a length, not an end: from 500 ms on, frames 15 to 44 come back as 44 down to
    // 15.
    EXPECT_EQ(NumbersIn(output), Counting(44, 30, -1));
    EXPECT_EQ(CodecsOf(output), QStringList({"h264", "aac"}));
    ASSERT_GE(percents.size(), 2U);
    EXPECT_TRUE(std::ranges::is_sorted(percents));
    // The last report but one lies between 81 and 99, so progress climbs with the work instead of
    // jumping to its end.
    EXPECT_NEAR(percents.end()[-2], 90, 9);

    percents.clear();
    EXPECT_TRUE(U7ReverseMediaGenerator::Generate(source, 500, 1000, true, output, nullptr, record).success);
    // A lone 100 shows that the existing file was taken as it is.
    EXPECT_EQ(percents, std::vector{100});
}

TEST(Reverse, TheOutputPathNeverHoldsAnUnfinishedFile)
{
    VELDRA_SKIP_UNDER_THREAD_CHECKER_FOR_QPROCESS();
    const QString output = test::ScratchPath("out/r.mp4");
    std::atomic cancel = false;
    const auto cancelAtFirstReport = [&](int) {
        EXPECT_FALSE(QFile::exists(output));
        cancel = true;
    };
    EXPECT_TRUE(
        U7ReverseMediaGenerator::Generate(test::MakeVideo("a.mp4"), 0, 2000, true, output, &cancel, cancelAtFirstReport)
            .cancelled);

    const auto failed =
        U7ReverseMediaGenerator::Generate(test::WriteFile(test::ScratchPath("b.mp4"), "x"), 0, 2000, true, output);
    // Checks three things at once: no success, no cancel, and an error text that is not empty.
    EXPECT_FALSE(failed.success || failed.cancelled || failed.error.isEmpty());
    EXPECT_EQ(U7ReverseMediaGenerator::Generate("missing.mp4", 0, 1, false, output).error, "source video not found");
    EXPECT_TRUE(FilesBeside(output).isEmpty());
}

} // namespace
