#include "foundation/ffmpeg/FormatInput.h"
#include "foundation/ffmpeg/StreamDecoder.h"

#include "support/Media.h"
#include "support/Sandbox.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace u7video::av;

TEST(KeptInputs, ServeTheNextOpenOfTheirFileOnce)
{
    const QString path = test::MakeVideo("a.mp4", {.frames = 30});
    const QString other = test::MakeVideo("b.mp4", {.frames = 30});
    FormatInput first = FormatInput::Open(path);
    ASSERT_TRUE(first);
    const AVFormatContext* opened = first.get();
    FormatInput::Keep(std::move(first));

    const FormatInput ofAnother = FormatInput::Open(other);
    EXPECT_NE(ofAnother.get(), opened);
    const FormatInput again = FormatInput::Open(path);
    EXPECT_EQ(again.get(), opened);
    const FormatInput third = FormatInput::Open(path);
    ASSERT_TRUE(third);
    EXPECT_NE(third.get(), opened);
}

TEST(KeptInputs, AFileChangedMeanwhileIsOpenedAnew)
{
    const QString path = test::MakeVideo("a.mp4", {.frames = 90});
    FormatInput first = FormatInput::Open(path);
    ASSERT_TRUE(first);
    FormatInput::Keep(std::move(first));
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(test::MakeVideo("short.mp4", {.frames = 15}), path));

    const FormatInput again = FormatInput::Open(path);
    ASSERT_TRUE(again);
    EXPECT_EQ(again.DurationMs(*again.BestStream(AVMEDIA_TYPE_VIDEO)), 500);
}

TEST(KeptInputs, ADecoderGivesItsInputBackAsItWasOpenedAndNoneOnceItHasRead)
{
    const QString path = test::MakeVideo("a.mp4", {.frames = 30, .sound = "sine=440"});
    StreamDecoder picture = StreamDecoder::Open(path, AVMEDIA_TYPE_VIDEO);
    ASSERT_TRUE(picture);
    FormatInput::Keep(std::move(picture).TakeInput());

    // The picture's decoder passed over the sound; the sound's decoder reads it from the input given back.
    StreamDecoder sound = StreamDecoder::Open(path, AVMEDIA_TYPE_AUDIO);
    ASSERT_TRUE(sound);
    const FramePtr frame = MakeFrame();
    EXPECT_TRUE(sound.Receive(frame.get()));
    EXPECT_FALSE(std::move(sound).TakeInput());
}
