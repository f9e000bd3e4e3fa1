/*
 * Runs the video analysis helpers on small films made with ffmpeg and checks the cuts, keyframes
 * and subtitles they return, along with the files and processes they leave behind. Most tests make
 * a film in the scratch folder, call one helper and compare times in seconds, although spans are
 * passed in milliseconds. The program limit, TMPDIR and the temp file manager belong to the whole
 * process, so a test that changes the limit or the manager's folder has to reset it for the tests
 * that follow.
 */
#include "ai/fission/VideoAnalysisTools.h"
#include "foundation/SrtSubtitle.h"
#include "foundation/U7TempFileManager.h"
#include "support/ChildTest.h"
#include "support/Media.h"
#include "support/Sandbox.h"
#include "support/ThreadChecker.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace util = VideoFussionUtil;

/// A video of one colour, so that nothing in it counts as a cut.
QString PlainVideo(const QString& name, int seconds)
{
    const QString path = test::ScratchPath(name);
    test::Ffmpeg({"-y", "-f", "lavfi", "-i", QString("color=c=0x3366aa:size=160x90:rate=5:duration=%1").arg(seconds),
                  "-c:v", "libx264", "-pix_fmt", "yuv420p", path});
    return path;
}

std::vector<double> TimesOf(const std::vector<SceneChangePoint>& points)
{
    std::vector<double> times;
    for (const auto& point : points)
        times.push_back(point.time);
    return times;
}

// One case: a span in milliseconds and the keyframe times expected for it, in seconds from the
// start of the video, not of the span.
struct Span {
    const char* name;
    quint64 startMs;
    quint64 endMs;
    std::vector<double> keyframes;
};

class KeyframesOfASpan : public testing::TestWithParam<Span> {};

// Four keyframes divide a span without cuts into five equal parts. 20 s to 35 s gives steps of 15
// / 5 = 3 s, so 23, 26, 29 and 32; 0 s to 20 s gives steps of 4 s. Neither end of the span is
// sampled.
TEST_P(KeyframesOfASpan, WithoutCutsTheSamplingPointsFallInsideTheSpan)
{
    // Static, so the cases that run in one process share a single film; its 35 seconds reach the
    // latest end among the spans.
    static const QString video = PlainVideo("fission/plain35.mp4", 35);
    const Span& span = GetParam();
    std::vector<SceneChangePoint> changes;

    const auto keyframes = util::detectScenesAndExtractKeyframes(
        changes, video, {span.startMs, span.endMs}, test::ScratchPath(QString("fission/%1").arg(span.name)), 4, 320);

    std::vector<double> expectedChanges = span.keyframes;
    // The list of changes also holds the end of the span as its last entry, for example 23, 26,
    // 29, 32, 35.
    expectedChanges.push_back(static_cast<double>(span.endMs) / 1000);
    EXPECT_EQ(TimesOf(changes), expectedChanges);
    EXPECT_EQ(changes.back().cutType, Uniform);
    // Has to stop the test on a mismatch, because the loop below indexes both lists by the same
    // number.
    ASSERT_EQ(keyframes.size(), span.keyframes.size());
    for (std::size_t j = 0; j < keyframes.size(); ++j) {
        EXPECT_DOUBLE_EQ(keyframes[j].timestamp, span.keyframes[j]);
        // Storyboard numbers count from 1, while the file names below count from 0.
        EXPECT_EQ(keyframes[j].storyBoardIndex, static_cast<int>(j) + 1);
        EXPECT_EQ(QFileInfo(keyframes[j].keyframePath).fileName(), QString("keyframe_%1.jpg").arg(j));
        // QFileInfo gives size 0 for a missing file as well, so this covers both a missing and an
        // empty picture.
        EXPECT_GT(QFileInfo(keyframes[j].keyframePath).size(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Spans, KeyframesOfASpan,
                         testing::Values(Span{"FromTheStart", 0, 15000, {3, 6, 9, 12}},
                                         Span{"FromTwentySeconds", 20000, 35000, {23, 26, 29, 32}},
                                         Span{"Twenty", 0, 20000, {4, 8, 12, 16}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Three shots of 4 s put the cuts at 4 s and 8 s. The span from 5 s to 12 s begins inside the
// second shot, so the cut at 4 s lies before it and only the one at 8 s within it.
TEST(VideoAnalysisTools, ACutBeforeTheSpanStartsItsFirstSceneAndEveryKeyframeIsTakenInsideIt)
{
    const QString video = test::MakeThreeShotVideo("fission/shots.mp4", 4);

    // First makes sure that the film as a whole has its two hard cuts; otherwise the checks on the
    // span would prove nothing.
    std::vector<SceneChangePoint> detected = util::detectSceneChanges(video, 0.15);
    std::vector<SceneChangePoint> hardCuts;
    std::ranges::copy_if(detected, std::back_inserter(hardCuts), [](const auto& p) { return p.cutType == HardCut; });
    ASSERT_EQ(hardCuts.size(), 2U);
    EXPECT_NEAR(hardCuts[0].time, 4, 0.05);
    EXPECT_NEAR(hardCuts[1].time, 8, 0.05);

    std::vector<SceneChangePoint> changes;
    const auto keyframes = util::detectScenesAndExtractKeyframes(changes, video, {5000, 12000},
                                                                 test::ScratchPath("fission/shots"), 4, 320);

    ASSERT_FALSE(keyframes.empty());
    // The first scene is taken from the start of the span, 5 s, and not from the cut at 4 s where
    // its shot begins.
    EXPECT_DOUBLE_EQ(keyframes.front().timestamp, 5);
    for (const auto& keyframe : keyframes) {
        EXPECT_GE(keyframe.timestamp, 5);
        // The end is exclusive: a keyframe at exactly 12 s would already lie outside the span.
        EXPECT_LT(keyframe.timestamp, 12);
    }
    EXPECT_DOUBLE_EQ(changes.back().time, 12);
    // The span holds one cut, at 8 s; the shot it starts in is its first scene, not a cut at its start.
    std::vector<double> cuts;
    for (const auto& point : changes) {
        if (point.cutType != Uniform)
            cuts.push_back(point.time);
    }
    ASSERT_EQ(cuts.size(), 1U);
    EXPECT_NEAR(cuts[0], 8, 0.05);
    EXPECT_EQ(keyframes.front().cutType, Uniform);
}

TEST(VideoAnalysisTools, CutsAreFoundWhateverTheTemporaryFolderIsCalled)
{
    const QString video = test::MakeThreeShotVideo("fission/odd-shots.mp4");
    // Commas, colons and quotes have a meaning in a filter's text.
    const QString folder = test::ScratchPath("odd, tmp: it's/here");
    ASSERT_TRUE(QDir().mkpath(folder));
    qputenv("TMPDIR", QFile::encodeName(folder));
    // The manager may already hold a folder from an earlier test; after this it takes up the new
    // TMPDIR at its next use.
    U7TempFileManager::GetInstance().Uninitialize();
    // Without this the manager would carry the oddly named folder into later tests.
    test::WhenThisTestEnds([] { U7TempFileManager::GetInstance().Uninitialize(); });
    // Proves that the odd folder is really in use, without which the cuts found below would say
    // nothing about its name.
    ASSERT_TRUE(U7TempFileManager::GetInstance().GetTempDir("video_detectScene").startsWith(folder));

    std::vector<double> cuts;
    for (const auto& point : util::detectSceneChanges(video, 0.15)) {
        if (point.cutType == HardCut)
            cuts.push_back(point.time);
    }

    ASSERT_EQ(cuts.size(), 2U);
    EXPECT_NEAR(cuts[0], 2, 0.05);
    EXPECT_NEAR(cuts[1], 4, 0.05);
}

// Both runs get the same folder and each would name its first picture keyframe_0.jpg. They differ
// in span and in the last argument, so an overwritten picture would show in its bytes.
TEST(VideoAnalysisTools, EachRunKeepsItsKeyframesInAFolderOfItsOwn)
{
    const QString video = PlainVideo("fission/plain6.mp4", 6);
    const QString folder = test::ScratchPath("fission/runs");
    std::vector<SceneChangePoint> changes;

    const auto first = util::detectScenesAndExtractKeyframes(changes, video, {0, 6000}, folder, 2, 160);
    // Read before the second run, as the comparison at the end needs the bytes as the first run
    // left them.
    const QByteArray before = test::ReadFile(first.at(0).keyframePath);
    const auto second = util::detectScenesAndExtractKeyframes(changes, video, {3000, 6000}, folder, 2, 320);

    ASSERT_FALSE(second.empty());
    EXPECT_NE(QFileInfo(first[0].keyframePath).path(), QFileInfo(second[0].keyframePath).path());
    EXPECT_EQ(test::ReadFile(first[0].keyframePath), before);
}

// Opening a named pipe for reading blocks until someone opens it for writing, which nobody does
// here, so the programs started on it would never end by themselves.
TEST(VideoAnalysisTools, AProgramThatNeverEndsIsKilledAndCountsAsFailure)
{
    const QString fifo = test::ScratchPath("fission/never.mp4");
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    util::SetProgramLimitMs(1500);
    QElapsedTimer clock;
    clock.start();

    const auto changes = util::detectSceneChanges(fifo, 0.15);
    const bool frame = util::extractKeyframe(fifo, 1, test::ScratchPath("fission/never.jpg"), 160);
    // Reset before the checks, so that the short limit cannot reach other tests whatever their
    // outcome.
    util::SetProgramLimitMs(0);

    EXPECT_TRUE(changes.empty());
    EXPECT_FALSE(frame);
    // Two calls limited to 1.5 s each need about 3 s; the wide bound leaves room for a slow
    // machine and still catches a hang.
    EXPECT_LT(clock.elapsed(), 20000);
}

/// Whether a running program has `text` among its arguments.
bool SomeProgramReads(const QString& text)
{
    // Each running process has a folder in /proc named by its number. In its cmdline the arguments
    // are separated by zero bytes, so a path with a space in it is still found whole.
    for (const QString& process : QDir("/proc").entryList({"[0-9]*"}, QDir::Dirs)) {
        if (test::ReadFile("/proc/" + process + "/cmdline").contains(text.toUtf8()))
            return true;
    }
    return false;
}

// This test plays two parts. In the child process PlaysChild yields the pipe's path, and the child
// blocks in the helper until it is killed; in the test itself it yields nothing, and the code
// below starts, watches and kills that child.
TEST(VideoAnalysisTools, AHelperEndsWithTheProgramThatIsKilledWhileItWaits)
{
    constexpr char kReadsTheFifo[] = "VELDRA_READS_THE_FIFO";
    if (const std::optional<QString> fifo = test::ChildTest::PlaysChild(kReadsTheFifo)) {
        // Five minutes, far longer than the test waits, so that the helper's end cannot be put
        // down to the limit.
        util::SetProgramLimitMs(300'000);
        // Said before the call, because the call is not expected to return.
        test::ChildTest::Say("reading");
        util::detectSceneChanges(*fifo, 0.15);
        return;
    }
    VELDRA_SKIP_UNDER_THREAD_CHECKER_FOR_QPROCESS();
    const QString fifo = test::ScratchPath("fission/nobody writes.mp4");
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    // Whatever the outcome, a reader that is left behind sees the end of its input with the test's.
    test::WhenThisTestEnds([fifo] { close(open(fifo.toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK)); });

    test::ChildTest killed(kReadsTheFifo, fifo);
    ASSERT_TRUE(killed.LineAfter("reading"));
    // The helper has to be seen running first; otherwise the last check would also pass if it had
    // never started.
    ASSERT_TRUE(test::WaitUntil([&] { return SomeProgramReads(fifo); }));
    killed.Kill();
    EXPECT_TRUE(test::WaitUntil([&] { return !SomeProgramReads(fifo); }));
}

TEST(VideoAnalysisTools, EmbeddedSubtitlesComeTimedAndAsOneLine)
{
    const QString srt = test::WriteFile(test::ScratchPath("fission/subs.srt"),
                                        "1\n00:00:00,500 --> 00:00:01,500\nHello\n\n2\n00:00:02,000 --> "
                                        "00:00:03,000\n[music]\nWorld\n");
    const QString plain = PlainVideo("fission/plain4.mp4", 4);
    const QString video = test::ScratchPath("fission/subtitled.mkv");
    // Both inputs are mapped, so the film keeps its picture and gains a subtitle stream; only the
    // subtitles are encoded, the rest is copied.
    test::Ffmpeg({"-y", "-i", plain, "-i", srt, "-map", "0", "-map", "1", "-c", "copy", "-c:s", "srt", video});

    const auto timed = util::extractEmbeddedSubtitleSrt(video);
    ASSERT_TRUE(timed);
    EXPECT_TRUE(timed->contains("00:00:02,000 --> 00:00:03,000")) << qPrintable(*timed);
    // The cue's [music] line is dropped and the two cues are joined by a space, with numbers and
    // times gone.
    EXPECT_EQ(util::extractEmbeddedSubtitles(video), "Hello World");
    EXPECT_FALSE(util::extractEmbeddedSubtitles(plain));
}

TEST(VideoAnalysisTools, WhatFfmpegWroteForAReadIsGoneOnceItIsRead)
{
    const QString srt =
        test::WriteFile(test::ScratchPath("fission/left.srt"), "1\n00:00:00,500 --> 00:00:01,500\nHi\n");
    const QString shots = test::MakeThreeShotVideo("fission/left-shots.mp4");
    const QString video = test::ScratchPath("fission/left-subtitled.mkv");
    test::Ffmpeg({"-y", "-i", shots, "-i", srt, "-map", "0", "-map", "1", "-c", "copy", "-c:s", "srt", video});
    const QString folder = test::ScratchPath("fission/left-tmp");
    ASSERT_TRUE(QDir().mkpath(folder));
    qputenv("TMPDIR", QFile::encodeName(folder));
    U7TempFileManager::GetInstance().Uninitialize();
    test::WhenThisTestEnds([] { U7TempFileManager::GetInstance().Uninitialize(); });

    // Both reads must succeed, so that an empty folder afterwards means the files were removed and
    // not that none were written.
    ASSERT_FALSE(util::detectSceneChanges(video, 0.15).empty());
    ASSERT_TRUE(util::extractEmbeddedSubtitleSrt(video));

    QStringList left;
    for (const char* work : {"video_detectScene", "video_extractSubtitle"}) {
        const QString workFolder = U7TempFileManager::GetInstance().GetTempDir(work);
        ASSERT_TRUE(workFolder.startsWith(folder)) << qPrintable(workFolder);
        // Looks at hidden files and into subfolders too; empty folders that remain are not
        // counted.
        for (QDirIterator entry(workFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); entry.hasNext();)
            left << entry.next();
    }
    EXPECT_TRUE(left.isEmpty()) << qPrintable(left.join(u'\n'));
}

// With the span starting at 20 s, the cue from 18 s to 21 s overlaps its start and is kept, the
// one at 24 s moves to 4 s, and the one at 40 s lies past the end at 35 s and is dropped.
TEST(VideoAnalysisTools, TheSubtitlesOfASpanAreTimedFromItsStartForTheSceneSplit)
{
    const QString srt = "1\n00:00:18,000 --> 00:00:21,000\n开场\n\n2\n00:00:24,000 --> 00:00:25,000\n卖点\n\n"
                        "3\n00:00:40,000 --> 00:00:41,000\n片尾\n";

    const QString span = util::SrtOfSpan(srt, {20000, 35000});

    // Two split times make three parts: up to 3 s, from 3 s to 15 s, and after that. The last
    // stays in the list as an empty text, so the parts still match the scenes by position.
    EXPECT_EQ(SrtSubtitle::SplitSubtitle(span, {3, 15}), (std::vector<QString>{"开场", "卖点", ""}));
    EXPECT_TRUE(span.contains("00:00:04,000 --> 00:00:05,000")) << qPrintable(span);
    EXPECT_FALSE(span.contains("片尾"));
}

// Cue numbers, time lines, blank lines and the line in braces are dropped; what is left is trimmed
// and joined with single spaces.
TEST(VideoAnalysisTools, AnSrtTextKeepsOnlyItsSpokenLines)
{
    EXPECT_EQ(util::srtToPlainText("1\n00:00:01,000 --> 00:00:02,000\n  Hello \n\n{x}\n2\nWorld\n"), "Hello World");
}

} // namespace
