#include "foundation/ffmpeg/FormatInput.h"
#include "foundation/ffmpeg/StreamDecoder.h"

#include "support/Media.h"
#include "support/Sandbox.h"

#include <QFile>
#include <QFileInfo>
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

TEST(KeptInputs, PassOverTheStreamsThatTheirFilePassesOverWhenOpened)
{
    // The chapters of an MP4 are a track that its reading passes over from the start.
    const QString plain = test::MakeVideo("plain.mp4", {.frames = 30});
    const QString chapters = test::ScratchPath("chapters.txt");
    QFile list(chapters);
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=500\ntitle=One\n");
    list.close();
    const QString path = test::ScratchPath("chapters.mp4");
    test::Ffmpeg({"-i", plain, "-i", chapters, "-map_metadata", "1", "-map_chapters", "1", "-c", "copy", path});

    FormatInput fresh = FormatInput::Open(path);
    ASSERT_TRUE(fresh);
    std::vector<AVDiscard> opened;
    for (const AVStream* stream : std::span(fresh->streams, fresh->nb_streams))
        opened.push_back(stream->discard);
    ASSERT_TRUE(std::ranges::count(opened, AVDISCARD_ALL) > 0) << "no track passed over";
    FormatInput::Keep(std::move(fresh));

    // The picture's decoder passes over every other track, the chapters' among them.
    StreamDecoder picture = StreamDecoder::Open(path, AVMEDIA_TYPE_VIDEO);
    ASSERT_TRUE(picture);
    FormatInput::Keep(std::move(picture).TakeInput());
    const FormatInput again = FormatInput::Open(path);
    ASSERT_TRUE(again);
    std::vector<AVDiscard> reopened;
    for (const AVStream* stream : std::span(again->streams, again->nb_streams))
        reopened.push_back(stream->discard);
    EXPECT_EQ(reopened, opened);
}
