/*
 * Checks the video context and the decoders behind it: colours, sizes, lengths, key frames,
 * damaged or replaced files, and how many decoders stay open. Initialize describes a file without
 * opening a decoder; one is opened when a picture is first needed, may be closed to make room, and
 * is opened again at the remembered position. Several tests therefore change the file between
 * these steps, and their order decides whether an open decoder, a decoder made ahead or the file
 * at the path is read. Pictures carry numbers, so the frame on show can be compared directly.
 */
#include "media/U7VideoContext.h"

#include "foundation/SceneLock.h"
#include "media/DecoderPool.h"
#include "media/U7VideoContextImpl.h"
#include "media/VideoParams.h"
#include "media/VideoProbe.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/Wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <mutex>

namespace {

int ShownNumber(const U7VideoContext& video)
{
    // Picture numbers start at 0, so -1 is free to mean that there is no picture.
    const QImage picture = video.CopyPlayFrame();
    return picture.isNull() ? -1 : test::NumberOf(picture);
}

/// What a shader makes of the planes at a point, by the formula that comes with the coefficients.
QRgb ColorAt(const VideoFramePlanes& frame, QPoint point)
{
    // Brings deeper samples to the 8-bit scale: for 10 bits the divisor is 1 << 2 = 4, so 940
    // becomes 235.
    const float scale = static_cast<float>(1 << (frame.bitsPerSample - 8));
    const auto sample = [&](int index) {
        const VideoFramePlanes::Plane& plane = frame.planes[index];
        // The row is found by whole-number division before it is multiplied by the stride; in
        // another order the pointer could land inside a row. Row 359 of 360 maps to row 179 in a
        // chroma plane of height 180. The stride counts bytes, so the cast to 16 bits comes
        // afterwards.
        const std::uint8_t* row = plane.data + point.y() * plane.height / frame.height * plane.stride;
        const int x = point.x() * plane.width / frame.width;
        return (frame.BytesPerSample() == 2 ? reinterpret_cast<const std::uint16_t*>(row)[x] : row[x]) / scale;
    };
    // Limited range luma runs from 16 to 235 and is stretched to 0 to 255: 235 gives 219 * 255 /
    // 219 = 255.
    const float y = frame.fullRange ? sample(0) : (sample(0) - 16) * 255 / 219;
    // The coefficients expect chroma of limited range, which spans 224 steps, so full range chroma
    // is first shrunk to that span.
    const float gain = frame.fullRange ? 224.F / 255 : 1;
    const float u = (sample(1) - 128) * gain;
    const float v = (sample(2) - 128) * gain;
    const YuvCoefficients c = CoefficientsOf(frame.matrix);
    return qRgb(qRound(y + c.crv * v), qRound(y - c.cgu * u - c.cgv * v), qRound(y + c.cbu * u));
}

TEST(VideoContext, PlanesAndImageGiveTheSameColours)
{
    // The two 1280x720 files need different matrices, so size alone cannot decide: the tag has to
    // win where there is one. The others cover full range, 10 bits and different chroma layouts.
    const std::pair<QSize, const char*> files[] = {
        {{320, 180}, "-pix_fmt yuv420p"},
        {{1280, 720}, "-vf scale=out_color_matrix=bt709"}, // untagged
        {{1280, 720}, "-colorspace smpte170m"},
        {{320, 180}, "-pix_fmt yuvj422p"},
        {{320, 180}, "-pix_fmt yuv444p10le -vf scale=out_color_matrix=bt2020 -colorspace bt2020nc"},
    };
    for (int index = 0; const auto& [size, options] : files) {
        SCOPED_TRACE(options);
        U7VideoContext video;
        ASSERT_TRUE(video.Initialize(test::MakeVideo(
            QString("%1.mp4").arg(++index), {.size = size, .frames = 2, .options = QString(options).split(' ')})));
        video.Play(0);
        const VideoFramePlanes planes = video.GetFramePlanes();
        ASSERT_EQ(planes.layout, VideoFramePlanes::Layout::Yuv);
        // Lies well inside the top right colour, away from borders where subsampled chroma would
        // mix with its neighbours.
        const QPoint point(size.width() * 3 / 4, size.height() / 3);
        for (const int shift : {0, 8, 16}) {
            // The planes are turned into a colour here and the image by the context itself; both
            // are held against the colour that was drawn, not against each other.
            EXPECT_NEAR((ColorAt(planes, point) >> shift) & 0xFF, (test::kTopRight >> shift) & 0xFF, 3);
            EXPECT_NEAR((video.CopyPlayFrame().pixel(point) >> shift) & 0xFF, (test::kTopRight >> shift) & 0xFF, 4);
        }
    }
}

TEST(VideoContext, PlanesHaveTheFramesOwnSizeAndOutliveTheContext)
{
    const QByteArray large = test::ReadFile(test::MakeVideo("large.h264", {.size = {640, 360}, .frames = 10}));
    const QByteArray small = test::ReadFile(test::MakeVideo("small.h264", {.size = {160, 90}, .frames = 50}));
    U7VideoContext video;
    // Raw H.264 streams can be joined end to end, which gives one file whose picture size drops
    // from 640x360 to 160x90 after ten frames.
    ASSERT_TRUE(video.Initialize(test::WriteFile(test::ScratchPath("shrinking.h264"), large + small)));

    video.Play(0);
    const VideoFramePlanes first = video.GetFramePlanes();
    video.Play(10);
    // 10 ms still lies within the first frame, so the serial must stay the same; it tells a caller
    // whether the planes hold a new picture.
    EXPECT_EQ(video.GetFramePlanes().serial, first.serial);
    video.Play(1000);
    const VideoFramePlanes later = video.GetFramePlanes();
    // The image keeps the described width even where the frame is smaller, while the planes below
    // keep the frame's own 160.
    EXPECT_EQ(video.CopyPlayFrame().width(), video.GetVideoParam().width);
    // The planes are read after this, so they have to keep their memory alive without the context.
    video.Unitialize();

    EXPECT_NE(later.serial, first.serial);
    EXPECT_EQ(first.planes[0].width, 640);
    EXPECT_EQ(later.planes[0].width, 160);
    // Chroma at half height: 90 / 2 = 45.
    EXPECT_EQ(later.planes[2].height, 45);
    EXPECT_NEAR(qRed(ColorAt(first, {639, 359})), qRed(test::kBottomRight), 4);
}

TEST(VideoContext, AFormatTheGpuCannotTakeComesAsAnImage)
{
    U7VideoContext video;
    ASSERT_TRUE(
        video.Initialize(test::MakeVideo("a.mov", {.frames = 5, .options = {"-c:v", "png", "-pix_fmt", "rgb24"}})));
    video.Play(100);
    // RGB pictures give no planes, so a caller has to fall back on the image; 100 ms at 30 frames
    // per second is picture 3.
    EXPECT_FALSE(video.GetFramePlanes());
    EXPECT_EQ(ShownNumber(video), 3);
}

TEST(VideoContext, TheTargetSizeDependsOnTheOrientation)
{
    // A target of 360 leads to a width of 640 in these cases, and the height follows the shape:
    // 640 * 108 / 192 = 360, and 640 * 192 / 108 = 1137.8, cut to 1137.
    const std::pair<QSize, QSize> cases[] = {
        {{192, 108}, {640, 360}}, {{108, 192}, {640, 1137}}, {{100, 100}, {640, 640}}};
    for (const auto& [size, expected] : cases) {
        U7VideoContext video;
        ASSERT_TRUE(video.Initialize(test::MakeVideo(QString("%1.mp4").arg(size.width()), {size, 1}), 360));
        video.Play(0);
        EXPECT_EQ(video.CopyPlayFrame().size(), expected);
    }
}

TEST(VideoContext, KnowsItsLengthAndKeyFramesInEveryContainer)
{
    for (const QString suffix : {"mp4", "mkv", "flv", "avi"}) {
        SCOPED_TRACE(suffix.toStdString());
        U7VideoContext video;
        ASSERT_TRUE(video.Initialize(test::MakeVideo(
            "a." + suffix, {.frames = 200, .rate = "25", .options = {"-g", "25", "-sc_threshold", "0", "-bf", "0"}})));
        // 200 frames at 25 per second last 8000 ms, and a key frame every 25 frames makes 8.
        EXPECT_EQ(video.GetDuration(), 8000);
        EXPECT_EQ(video.GetFrameDurationMs(), 40);
        EXPECT_EQ(video.GetKeyFrameNum(), 8);
        // Nothing has been played yet, which -1 tells apart from time 0.
        EXPECT_EQ(video.GetPlayFrameTime(), -1);

        // Key frames lie at 2000 and 3000 ms. Although 3000 is nearer to 2900, the one before is
        // expected, picture 50.
        ASSERT_TRUE(video.GetKeyFrame(2900, true));
        EXPECT_EQ(ShownNumber(video), 50);
        // Setting a position past the end shows the last picture without setting PlayEnd; playing
        // to 8000 does set it.
        video.SetPlayPos(99'000);
        EXPECT_EQ(ShownNumber(video), 199);
        EXPECT_FALSE(video.PlayEnd());
        video.Play(8000);
        EXPECT_TRUE(video.PlayEnd());
        // This is the time that was asked for; the last frame itself starts at 7960.
        EXPECT_EQ(video.GetPlayFrameTime(), 8000);
        // One millisecond past the length gives no preview, and the size that follows is met
        // exactly, without keeping the 16:9 shape.
        EXPECT_TRUE(video.GetPreview(8001, 1, 40, 40).empty());
        EXPECT_EQ(video.GetPreview(1000, 1, 40, 50).at(0).size(), QSize(40, 50));
    }
}

TEST(VideoContext, RefusesWhatIsNoVideo)
{
    const QByteArray whole = test::ReadFile(test::MakeVideo("whole.mp4"));
    // Makes whole.mp4 reachable by its bare name, so the last path would open if ffmpeg took
    // "concat:" for a protocol. It has to be treated as a file name and refused.
    QDir::setCurrent(test::ScratchPath(""));
    for (const QString& path : {test::ScratchPath("missing.mp4"), test::WriteFile(test::ScratchPath("empty.mp4"), {}),
                                test::WriteFile(test::ScratchPath("text.mp4"), "no pictures here"),
                                test::WriteFile(test::ScratchPath("no-index.mp4"), whole.left(whole.size() / 2)),
                                test::MakeSound("sound.wav", 0.1), QString("concat:whole.mp4")}) {
        U7VideoContext video;
        EXPECT_FALSE(video.Initialize(path)) << path.toStdString();
        // A context that failed to open must still answer: it is at its end and has no key frame
        // or picture.
        video.Play(100);
        EXPECT_TRUE(video.PlayEnd());
        EXPECT_FALSE(video.GetKeyFrame(0, true));
        EXPECT_TRUE(video.GetPlayFrame().IsEmpty());
    }
}

TEST(VideoContext, ATruncatedFilePlaysAsFarAsItGoes)
{
    for (const QString suffix : {"mp4", "mkv", "flv"}) {
        SCOPED_TRACE(suffix.toStdString());
        // With faststart the mp4 index comes first, so it survives the cut and the file still
        // opens.
        const QString path =
            test::MakeVideo("a." + suffix, {.frames = 300, .options = {"-g", "30", "-movflags", "faststart"}});
        ASSERT_TRUE(QFile::resize(path, QFile(path).size() / 2));
        U7VideoContext video;
        ASSERT_TRUE(video.Initialize(path));
        // About half of the ten seconds is left, so 9500 cannot be reached and counts as the end.
        // The part before the cut must remain playable afterwards.
        video.Play(9500);
        EXPECT_TRUE(video.PlayEnd());
        video.Play(1000);
        EXPECT_EQ(ShownNumber(video), 30);
    }
}

TEST(VideoContext, AReplacedFileIsProbedAgain)
{
    U7VideoContext video;
    ASSERT_TRUE(video.Initialize(test::MakeVideo("a.mp4", {.frames = 30})));
    ASSERT_TRUE(video.Initialize(test::MakeVideo("a.mp4", {.frames = 60})));
    // 60 frames at 30 per second; a description kept from the first file would give 1000.
    EXPECT_EQ(video.GetDuration(), 2000);
}

TEST(VideoContext, AFileReplacedByAShorterOneFailsWithoutBeingOpenedUnderTheScenesLock)
{
    const QString path = test::MakeVideo("a.mp4", {.frames = 60});
    U7VideoContext video;
    ASSERT_TRUE(video.Initialize(path));
    video.Play(500);
    ASSERT_FALSE(video.ReadFailed());
    // Put in its place as a new file: the decoder goes on reading the one it has open.
    const QString shorter = test::MakeVideo("shorter.mp4", {.frames = 30});
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(shorter, path));
    // Lies beyond the 1000 ms of the new file but within the old one, which the open decoder still
    // holds.
    video.Play(1500);

    // Non-blocking, so that the read below returns an error at once when there is no event. The
    // watch is added after Play, so earlier openings do not count.
    const int watch = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(path).constData(), IN_OPEN), 0);
    {
        SceneLock scene;
        const std::scoped_lock lock(scene);
        // While the lock is held the answer stays false, as finding out would mean opening the
        // file.
        EXPECT_FALSE(video.ReadFailed());
    }
    // Room for one event with the longest file name, aligned so that the kernel's structure fits.
    alignas(inotify_event) char events[sizeof(inotify_event) + NAME_MAX + 1];
    EXPECT_LT(read(watch, events, sizeof(events)), 0) << "opened under the lock";
    close(watch);
    // Outside the lock the file may be opened, and the failure comes to light. The events were
    // read before this call because it may open the file itself.
    EXPECT_TRUE(video.ReadFailed());
}

TEST(Decoders, OpenOnFirstUseAndFindTheirPlaceAgainAfterBeingClosed)
{
    const QString path = test::MakeVideo("a.mp4");
    std::vector<U7VideoContext> videos(1000);
    for (U7VideoContext& video : videos) {
        ASSERT_TRUE(video.Initialize(path));
        video.SetPlayPos(500);
    }
    // A thousand contexts have been described and given a position, yet no decoder is open.
    EXPECT_EQ(U7VideoContext::OpenDecoderCount(), 0);

    for (int index = 0; index < 40; ++index)
        videos[index].Play(index * 1000 / 30);
    // 40 contexts were played once and 16 decoders remain, so the earlier ones were closed.
    EXPECT_EQ(U7VideoContext::OpenDecoderCount(), 16);
    // Its decoder was among those closed; it opens again at 7 * 1000 / 30 = 233 ms. The last
    // context was never played and opens at its set position of 500 ms, picture 15.
    EXPECT_EQ(ShownNumber(videos[7]), 7);
    EXPECT_EQ(ShownNumber(videos[999]), 15);

    ASSERT_TRUE(QFile::remove(path));
    videos[39].Play(100);
    EXPECT_EQ(ShownNumber(videos[39]), 3) << "an open file stays readable";
    // This one's decoder was closed earlier and would have to open the path again, which no longer
    // exists.
    EXPECT_EQ(ShownNumber(videos[0]), -1);
    EXPECT_TRUE(videos[0].PlayEnd());

    videos.clear();
    EXPECT_EQ(U7VideoContext::OpenDecoderCount(), 0);
}

TEST(Decoders, OneDecodedAheadIsTakenOverOnceByAContextOfItsFileAndDescription)
{
    const QString path = test::MakeVideo("a.mp4");
    U7VideoContext::DecodeAhead(path, 1000);
    // A file with sound alone leaves no decoder behind, so the count stays at 1.
    U7VideoContext::DecodeAhead(test::MakeSound("sound.m4a", 1), 0);
    EXPECT_EQ(U7VideoContext::OpenDecoderCount(), 1);

    U7VideoContext scaled;
    ASSERT_TRUE(scaled.Initialize(path, 90));
    scaled.Play(1000);
    EXPECT_EQ(U7VideoContext::OpenDecoderCount(), 2) << "another size of picture, another decoder";
    U7VideoContext video;
    ASSERT_TRUE(video.Initialize(path));
    video.Play(1000);
    EXPECT_EQ(ShownNumber(video), 30);
    video.Play(1100);
    EXPECT_EQ(ShownNumber(video), 33);
    // Still 2, so this context took over the waiting decoder and went on with it to 1100 ms,
    // picture 33.
    EXPECT_EQ(U7VideoContext::OpenDecoderCount(), 2) << "the one decoded ahead";
    // The waiting decoder can be taken once, so the next context opens its own.
    U7VideoContext another;
    ASSERT_TRUE(another.Initialize(path));
    another.Play(0);
    EXPECT_EQ(ShownNumber(another), 0);
    EXPECT_EQ(U7VideoContext::OpenDecoderCount(), 3);
}

TEST(Decoders, OneDecodedAheadOfAFileReplacedSinceIsNotTakenOver)
{
    const QString path = test::MakeVideo("a.mp4");
    // The same description, with pictures numbered from 10.
    const QString other = test::MakeVideo(
        "b.mp4", {.frames = 70, .options = {"-vf", "trim=start_frame=10,setpts=PTS-STARTPTS", "-frames:v", "60"}});
    // The descriptions have to be equal, or they alone would tell the files apart and the test
    // would prove nothing about the replacement.
    ASSERT_EQ(VideoProbe::Describe(other), VideoProbe::Describe(path));
    U7VideoContext::DecodeAhead(path, 0);
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(other, path));

    U7VideoContext video;
    ASSERT_TRUE(video.Initialize(path));
    video.Play(0);
    // Picture 10 is the new file's first; the decoder made ahead would have shown 0.
    EXPECT_EQ(ShownNumber(video), 10);
    EXPECT_EQ(U7VideoContext::OpenDecoderCount(), 1) << "the one of the file that was there is closed";
}

TEST(Decoders, AFileThatOpensAgainIsNoLongerTakenForUnreadOnceItsDecoderHasClosed)
{
    const QString path = test::MakeVideo("a.mp4");
    const QString whole = QFileInfo(path).dir().filePath("whole.mp4");
    ASSERT_TRUE(QFile::copy(path, whole));
    U7VideoContext video;
    ASSERT_TRUE(video.Initialize(path));
    // Cut before its index, the file is there and no longer opens.
    ASSERT_TRUE(QFile::resize(path, QFileInfo(path).size() / 2));
    // Initialize opened no decoder, so this is the first attempt to open the cut file, and it
    // fails.
    video.Play(0);
    ASSERT_TRUE(video.ReadFailed());

    // Whole again, and opened by the decoder offered ahead of it.
    ASSERT_TRUE(QFile::remove(path));
    // QFile::copy does not overwrite, so the cut file had to be removed first.
    ASSERT_TRUE(QFile::copy(whole, path));
    U7VideoContext::DecodeAhead(path, 100);
    video.Play(100);
    EXPECT_EQ(ShownNumber(video), 3);
    // A crowd of other videos closes its decoder, as the usual limit asks.
    const QString other = test::MakeVideo("b.mp4", {.frames = 2});
    // As many contexts as the usual limit, each with its own decoder, leave no room for the one
    // under test.
    std::vector<U7VideoContext> crowd(DecoderPool::kUsualLimit);
    for (U7VideoContext& each : crowd) {
        ASSERT_TRUE(each.Initialize(other));
        each.Play(0);
    }
    // The earlier failure must not return once the decoder is gone, because the file has been
    // opened successfully since. Playing on then opens it again at picture 6.
    EXPECT_FALSE(video.ReadFailed());
    video.Play(200);
    EXPECT_EQ(ShownNumber(video), 6);
    EXPECT_FALSE(video.ReadFailed());
}

TEST(Decoders, AWallOfVideosStopsClosingItsOwnDecoders)
{
    const QString path = test::MakeVideo("a.mp4", {.frames = 10});
    std::vector<U7VideoContext> wall(20);
    for (U7VideoContext& video : wall)
        ASSERT_TRUE(video.Initialize(path));
    for (int frame = 0; frame < 5; ++frame) {
        for (U7VideoContext& video : wall)
            video.Play(frame * 1000 / 30);
    }
    // The wall exceeds the 16 decoders left after a single pass in the test above. Closing the
    // least recently used one at a fixed 16 would reopen a decoder at every turn, so repeated
    // rounds have to raise the limit to 20.
    EXPECT_EQ(U7VideoContext::OpenDecoderCount(), 20);
}

TEST(Decoders, CloseWhenIdle)
{
    DecoderPool pool(std::chrono::milliseconds(50));
    auto decoder = std::make_shared<U7VideoContextImpl>(test::MakeVideo("a.mp4", {.frames = 2}), VideoParam{});
    const std::weak_ptr watched = decoder;
    // Hands over the last strong reference and leaves the local pointer empty, so the weak one
    // expires exactly when the pool lets go.
    pool.Add(std::exchange(decoder, nullptr), DecoderPool::kUsualLimit);
    EXPECT_TRUE(test::WaitUntil([&] { return watched.expired(); }));
}

TEST(VideoParams, TheAutomaticDividerIsTheNearestSupportedOne)
{
    EXPECT_EQ(VideoParams::generate_auto_divider(640, 360), 1);
    EXPECT_EQ(VideoParams::generate_auto_divider(1920, 1080), 2);
    EXPECT_EQ(VideoParams::generate_auto_divider(3840, 2160), 3);
    // 10,000,000,000 pixels are more than a 32-bit integer holds, and the result must still be 16.
    EXPECT_EQ(VideoParams::generate_auto_divider(100'000, 100'000), 16);
}

} // namespace
