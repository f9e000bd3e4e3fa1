/*
 * Runs the video enhancement from its parts up to the whole worker, on small clips made for each
 * case. The encoder pipe and the sound muxer are tried directly first, then the cache names and
 * the network's input size, and last HighResWorker, whose signals RunWorker gathers into a
 * Reports. Numbered pictures show that frames keep their order and count. Several tests also look
 * at what stays behind, since a job must leave neither temporary files nor encoder processes.
 */
#include "aimodels/FfmpegPipeEncoder.h"
#include "aimodels/HighResWorker.h"
#include "aimodels/U7ModelStore.h"
#include "enhance/EnhanceFrames.h"

#include "support/Media.h"
#include "support/ModelServer.h"
#include "support/Sandbox.h"
#include "support/Wait.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <fstream>

using namespace test;
using testing::Each;
using testing::Le;

namespace {

/// Encoders this process started that are still there (zombies included); helpers of the checkers do not count.
int ChildProcesses()
{
    int count = 0;
    QDir proc("/proc");
    for (const QString& entry : proc.entryList(QDir::Dirs)) {
        bool isNumber = false;
        // Only the numeric entries of /proc are processes; the others are skipped.
        entry.toInt(&isNumber);
        if (!isNumber)
            continue;
        // A process may end between the listing and this read. The extraction then fails and
        // parent stays 0, which is never our own id, so it is not counted.
        std::ifstream stat(("/proc/" + entry + "/stat").toStdString());
        std::string pid, name, state;
        long parent = 0;
        stat >> pid >> name >> state >> parent;
        // The kernel puts the program's name in parentheses. A name with a space would shift the
        // fields, but it would not equal "(ffmpeg)" either.
        count += parent == getpid() && name == "(ffmpeg)" ? 1 : 0;
    }
    return count;
}

double DurationOf(const QString& path)
{
    // The probe gives the duration as text. A missing one becomes 0, which fails the comparisons
    // with an expected length.
    return Probe(path)["format"].toObject()["duration"].toString().toDouble();
}

bool HasSound(const QString& path)
{
    for (const QJsonValue& stream : Probe(path)["streams"].toArray()) {
        if (stream.toObject()["codec_type"].toString() == "audio")
            return true;
    }
    return false;
}

/// What a worker reported, in order, once it has ended.
struct Reports {
    QList<int> progress;
    QStringList saved;
    QStringList failures;
    bool finished = false;
};

// Starts the worker and returns once it has finished. onProgress is called on the calling thread
// after each percentage is appended, so it may read progress.last() and may call back into the
// running worker.
Reports RunWorker(HighResWorker& worker, const std::function<void(Reports&)>& onProgress = {})
{
    // Declared before the context, so the context goes first and its connections with it; no
    // handler can then write to reports that are gone.
    Reports run;
    // The worker reports from its own thread: the reports are read here, on this one.
    const QObject context;
    QObject::connect(&worker, &HighResWorker::progress, &context, [&](int percent) {
        run.progress << percent;
        if (onProgress)
            onProgress(run);
    });
    QObject::connect(&worker, &HighResWorker::fileSaved, &context, [&](const QString& file) { run.saved << file; });
    QObject::connect(&worker, &HighResWorker::failed, &context,
                     [&](const QString& message) { run.failures << message; });
    QObject::connect(&worker, &HighResWorker::finished, &context, [&] { run.finished = true; });
    worker.start();
    // The handlers run while this waits, as they are queued to this thread. A timeout is recorded
    // as a failure, but the function still goes on to wait for the worker.
    EXPECT_TRUE(WaitUntil([&] { return run.finished; }, std::chrono::minutes(2)));
    // The finished report can arrive a little before the thread has really ended, and callers
    // destroy the worker soon after this returns.
    worker.wait();
    // Every report is taken before the receiver goes.
    QCoreApplication::sendPostedEvents();
    return run;
}

QString Folder(const QString& name)
{
    const QString folder = ScratchPath(name);
    // An existing folder is no error, so a loop may ask for the same name again.
    QDir().mkpath(folder);
    return folder;
}

} // namespace

TEST(EncoderPipe, ArgumentsAreAListThatKeepsQuotesAndDollarsInTheOutputName)
{
    // Quotes and a dollar sign would be changed by a shell; as one element of a list the name must
    // come through untouched.
    const QString output = "/drafts/say \"hi\" $HOME/out.mp4";
    const QStringList arguments = FfmpegPipeEncoder::Arguments(output, 29.97, 640, 360);
    EXPECT_EQ(arguments.last(), output);
    // The rate is written with three decimals, so 29.97 becomes 29.970.
    EXPECT_EQ(arguments.at(arguments.indexOf("-r") + 1), "29.970");
    EXPECT_EQ(arguments.at(arguments.indexOf("-s") + 1), "640x360");
    // The picture comes first, then the file that gives the sound, then the output.
    const QStringList mux = MuxArguments("/a/v.mp4", "/a/$(rm x).mp4", "/a/o\".mp4");
    EXPECT_EQ(mux.last(), "/a/o\".mp4");
    EXPECT_TRUE(mux.contains("/a/$(rm x).mp4"));
    // The padding has to come before the cut to the shortest stream.
    EXPECT_LT(mux.indexOf("apad"), mux.indexOf("-shortest"));
    EXPECT_EQ(mux.at(mux.indexOf("apad") - 1), "-af");
}

TEST(EncoderPipe, EncodesTheFramesItIsGivenAndRefusesOthers)
{
    FfmpegPipeEncoder odd;
    // The odd width, 161, is refused, and no program may have been started for it.
    EXPECT_FALSE(odd.Open(ScratchPath("odd.mp4"), 25, 161, 90));
    EXPECT_EQ(ChildProcesses(), 0);

    // A name that a shell would take apart.
    const QString output = ScratchPath("it's \"$x\".mp4");
    FfmpegPipeEncoder encoder;
    ASSERT_TRUE(encoder.Open(output, 25, 160, 90));
    // Twice the size the encoder was opened with. The refusal must not end the encoding: the ten
    // right frames that follow are still taken.
    const QImage wrongSize = NumberedPicture({320, 180}, 0).convertToFormat(QImage::Format_BGR888);
    EXPECT_FALSE(encoder.PushFrame(wrongSize.constBits(), 320, 180, wrongSize.bytesPerLine()));
    for (int number = 0; number < 10; ++number) {
        const QImage frame = NumberedPicture({160, 90}, number).convertToFormat(QImage::Format_BGR888);
        ASSERT_TRUE(encoder.PushFrame(frame.constBits(), 160, 90, frame.bytesPerLine()));
    }
    ASSERT_TRUE(encoder.Finish());
    const std::vector<QImage> frames = DecodeFrames(output, {160, 90});
    // Ten frames, not eleven: the refused one left no trace, and frame 7 still carries the number
    // 7.
    ASSERT_EQ(frames.size(), 10u);
    EXPECT_EQ(NumberOf(frames[7]), 7);
    EXPECT_EQ(ChildProcesses(), 0);
}

TEST(EncoderPipe, AbortStopsTheProgramAndAFullRingHonoursTheCancelFlag)
{
    FfmpegPipeEncoder encoder;
    ASSERT_TRUE(encoder.Open(ScratchPath("aborted.mp4"), 25, 1920, 1080));
    std::vector<std::uint8_t> frame(1920 * 1080 * 3, 128);
    std::atomic<bool> cancel{true};
    // With the flag set nothing is queued, however much room there is.
    EXPECT_FALSE(encoder.PushFrame(frame.data(), 1920, 1080, 1920 * 3, &cancel));
    // The same frame without the flag is accepted, so the refusal above came from the flag and not
    // from the frame.
    EXPECT_TRUE(encoder.PushFrame(frame.data(), 1920, 1080, 1920 * 3));
    encoder.Abort();
    // After Abort the encoder takes no more frames and Finish reports failure, so a caller cannot
    // mistake a stopped file for a complete one.
    EXPECT_FALSE(encoder.PushFrame(frame.data(), 1920, 1080, 1920 * 3));
    EXPECT_FALSE(encoder.Finish());
    EXPECT_EQ(ChildProcesses(), 0);
}

TEST(AudioMux, KeepsThePictureWholeWhenTheSoundEndsEarlyAndWorksWithoutSound)
{
    // 75 frames at 25 per second last 3 seconds, while the sound file is cut to 1 second. The
    // result must keep the 3 seconds, which needs the sound padded with silence.
    const QString picture = MakeVideo("picture.mp4", {.size = {160, 90}, .frames = 75, .rate = "25"});
    const QString shortSound =
        MakeVideo("short-sound.mp4",
                  {.size = {160, 90}, .frames = 75, .rate = "25", .sound = "sine=440", .options = {"-t", "1"}});
    const QString muxed = ScratchPath("muxed.mp4");
    ASSERT_TRUE(MuxSourceAudio(picture, shortSound, muxed));
    EXPECT_NEAR(DurationOf(muxed), 3.0, 0.15);
    EXPECT_TRUE(HasSound(muxed));

    const QString silent = ScratchPath("silent.mp4");
    // The picture serves as its own sound source and has none: that is a success with a silent
    // result, not an error.
    ASSERT_TRUE(MuxSourceAudio(picture, picture, silent));
    EXPECT_NEAR(DurationOf(silent), 3.0, 0.15);
    EXPECT_FALSE(HasSound(silent));

    // Set before the call, so the muxer has to give up and leave no output file.
    std::atomic<bool> cancel{true};
    const QString cancelled = ScratchPath("cancelled.mp4");
    EXPECT_FALSE(MuxSourceAudio(picture, shortSound, cancelled, &cancel));
    EXPECT_FALSE(QFile::exists(cancelled));
}

TEST(EnhanceCache, TheNameFollowsLevelTimeAndKind)
{
    const QString folder = Folder("cache-names");
    // One letter is content enough: the name depends on the path, the file time and the level, and
    // the picture is never decoded here.
    const QString video = WriteFile(ScratchPath("names/clip.MOV"), "x");
    const QString jpeg = WriteFile(ScratchPath("names/photo.jpeg"), "x");
    const QString png = WriteFile(ScratchPath("names/Shot.PNG"), "x");
    const QString hd = HighResWorker::CacheFilePath(video, folder, 1);
    const QString ultra = HighResWorker::CacheFilePath(video, folder, 2);
    EXPECT_TRUE(QFileInfo(hd).fileName().startsWith("enhance_1_"));
    EXPECT_TRUE(QFileInfo(ultra).fileName().startsWith("enhance_2_"));
    // Compares what follows the last underscore, so the level has to change that part too and not
    // just the number in the prefix.
    EXPECT_NE(hd.mid(hd.lastIndexOf('_')), ultra.mid(ultra.lastIndexOf('_')));
    // The source ends in .MOV, yet the result is an .mp4; .jpeg likewise becomes .jpg and .PNG
    // becomes .png.
    EXPECT_TRUE(hd.endsWith(".mp4"));
    EXPECT_TRUE(HighResWorker::CacheFilePath(jpeg, folder, 1).endsWith(".jpg"));
    EXPECT_TRUE(HighResWorker::CacheFilePath(png, folder, 2).endsWith(".png"));

    QFile file(video);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Moves the file time back an hour. The name must change with it, or a source replaced under
    // the same path would be answered with the old result.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    file.close();
    EXPECT_NE(HighResWorker::CacheFilePath(video, folder, 1), hd);
}

TEST(EnhanceFrames, TheNetworkSeesAtMostHalfThePictureAndTheCap)
{
    // Half of 1920 is 960, which CUDA gets in full; on the processor the width is capped by
    // threads, so 16 give 512 and 512 * 1080 / 1920 = 288. A 320 wide picture stays under the cap
    // at 160. Half of 40x20 would be 20x10, so it is raised to 32x16, which keeps the shape.
    const struct {
        cv::Size picture;
        bool cuda;
        int threads;
        cv::Size expected;
    } cases[] = {
        {{1920, 1080}, false, 16, {512, 288}}, {{1920, 1080}, false, 8, {480, 270}},
        {{1920, 1080}, false, 6, {416, 234}},  {{1920, 1080}, false, 4, {384, 216}},
        {{1920, 1080}, true, 1, {960, 540}},   {{320, 180}, false, 16, {160, 90}},
        {{40, 20}, false, 16, {32, 16}},       {{2, 2}, false, 16, {32, 32}},
    };
    for (const auto& [picture, cuda, threads, expected] : cases)
        EXPECT_EQ(enhance::ModelInputSize(picture, cuda, threads), expected)
            << picture.width << "x" << picture.height << " on " << threads << (cuda ? " with CUDA" : "");
    // Odd sides are rounded down, but never below 2: 1x1 becomes 2x2.
    EXPECT_EQ(enhance::EvenSize({1921, 1081}), cv::Size(1920, 1080));
    EXPECT_EQ(enhance::EvenSize({1, 1}), cv::Size(2, 2));
}

TEST(EnhanceWorker, HdKeepsSizeLengthAndSoundAndAnswersASecondRequestFromItsCache)
{
    const QString source = MakeVideo("hd.mp4", {.size = {320, 180}, .frames = 50, .rate = "25", .sound = "sine=440"});
    const QString folder = Folder("hd-out");
    HighResWorker worker(source, folder, 1, nullptr);
    const Reports run = RunWorker(worker);
    ASSERT_TRUE(run.failures.isEmpty()) << run.failures.join(", ").toStdString();
    ASSERT_EQ(run.saved, QStringList{HighResWorker::CacheFilePath(source, folder, 1)});
    EXPECT_THAT(run.progress, Each(Le(100)));
    EXPECT_EQ(run.progress.last(), 100);
    const std::vector<QImage> frames = DecodeFrames(run.saved.first(), {320, 180});
    ASSERT_EQ(frames.size(), 50u);
    // Finding 31 at index 31 shows that no frame before it was dropped, doubled or moved.
    EXPECT_EQ(NumberOf(frames[31]), 31);
    EXPECT_NEAR(DurationOf(run.saved.first()), 2.0, 0.1);
    EXPECT_TRUE(HasSound(run.saved.first()));
    // Only the result is left in the folder.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QFileInfo(run.saved.first()).fileName()});

    HighResWorker again(source, folder, 1, nullptr);
    const Reports cached = RunWorker(again);
    // A single report of 100 and no steps before it: the file was found under its cache name and
    // not made again.
    EXPECT_EQ(cached.progress, QList<int>{100});
    EXPECT_EQ(cached.saved, run.saved);
}

TEST(EnhanceWorker, WithoutTheEncoderProgramThePictureIsWrittenInsideTheProcess)
{
    const QString source = MakeVideo("no-program.mp4", {.size = {320, 180}, .frames = 30, .rate = "25"});
    const QString folder = Folder("no-program-out");
    // The search path belongs to the whole process, so it is kept here and put back right after
    // the run. That happens before the first ASSERT, which would leave the test and let later ones
    // run without their programs.
    const QByteArray searchPath = qgetenv("PATH");
    // Neither the encoder nor the muxer can be started.
    qputenv("PATH", Folder("no-programs").toUtf8());
    HighResWorker worker(source, folder, 1, nullptr);
    const Reports run = RunWorker(worker);
    qputenv("PATH", searchPath);
    ASSERT_TRUE(run.failures.isEmpty()) << run.failures.join(", ").toStdString();
    ASSERT_EQ(run.saved.size(), 1);
    const std::vector<QImage> frames = DecodeFrames(run.saved.first(), {320, 180});
    ASSERT_EQ(frames.size(), 30u);
    EXPECT_EQ(NumberOf(frames[17]), 17);
    EXPECT_NEAR(DurationOf(run.saved.first()), 1.2, 0.1);
    // Hidden files are listed as well, so a leftover temporary with a leading dot would show.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(run.saved.first()).fileName()});
}

TEST(EnhanceWorker, ProgressStopsAtNinetyWhenTheContainerUndercountsItsFrames)
{
    // A raw stream states no frame count and no length.
    const QString source = MakeVideo("raw.h264", {.size = {160, 90}, .frames = 40, .rate = "25"});
    HighResWorker worker(source, Folder("raw-out"), 1, nullptr);
    const Reports run = RunWorker(worker);
    ASSERT_TRUE(run.failures.isEmpty());
    ASSERT_FALSE(run.saved.isEmpty());
    // 92 marks the end of the picture's part. If it never came, indexOf gives -1 and mid returns
    // the whole list, whose later values above 90 would fail the check.
    const QList<int> picture = run.progress.mid(0, run.progress.indexOf(92));
    EXPECT_THAT(picture, Each(Le(90)));
}

TEST(EnhanceWorker, CancellingLeavesNoFileAndNoProgramBehind)
{
    const QString source = MakeVideo("long.mp4", {.size = {640, 360}, .frames = 300, .rate = "25", .sound = "sine"});
    const QString folder = Folder("cancel-out");
    HighResWorker worker(source, folder, 1, nullptr);
    const Reports run = RunWorker(worker, [&](Reports& so) {
        // Compares with exactly 3, so cancel is called once, when the work is under way but far
        // from the end of 300 frames.
        if (so.progress.size() == 3)
            worker.cancel();
    });
    EXPECT_TRUE(run.saved.isEmpty());
    // Cancelling is not a failure: the worker still reports finished, but neither a saved file nor
    // a message.
    EXPECT_TRUE(run.failures.isEmpty());
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(ChildProcesses(), 0);
}

TEST(EnhanceWorker, AJobThatRunsKeepsItsFilesThroughACleanUpOfItsFolder)
{
    const QString source = MakeVideo("running.mp4", {.size = {320, 180}, .frames = 120, .rate = "25", .sound = "sine"});
    const QString folder = Folder("running-out");
    HighResWorker worker(source, folder, 1, nullptr);
    const Reports run = RunWorker(worker, [&](Reports& so) {
        // Cleans up twice: early, while the picture is being written, and at 92, when the picture
        // is done but the result is not yet saved. Losing a temporary at either point would cost
        // the frames or the sound checked below.
        if (so.progress.size() == 3 || so.progress.last() == 92)
            HighResWorker::RemoveAbandonedTemporaries(folder);
    });
    ASSERT_TRUE(run.failures.isEmpty()) << run.failures.join(", ").toStdString();
    ASSERT_EQ(run.saved.size(), 1);
    EXPECT_EQ(DecodeFrames(run.saved.first(), {320, 180}).size(), 120u);
    EXPECT_TRUE(HasSound(run.saved.first()));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(run.saved.first()).fileName()});
}

TEST(EnhanceWorker, UnreadableOrDeepSourcesFailWithTheLevelsMessage)
{
    const QString broken = WriteFile(ScratchPath("broken.mp4"), "not a video");
    const QString deep = ScratchPath("deep.png");
    // Sixteen bits per channel: a valid picture that Qt can write, but one the worker has to
    // refuse at both levels.
    ASSERT_TRUE(QImage(QSize(16, 16), QImage::Format_RGBX64).save(deep));
    const struct {
        QString source;
        int level;
    } cases[] = {{broken, 1}, {deep, 1}, {deep, 2}};
    for (const auto& [source, level] : cases) {
        HighResWorker worker(source, Folder("failed-out"), level, nullptr);
        const Reports run = RunWorker(worker);
        EXPECT_TRUE(run.saved.isEmpty());
        // Level 1 has its own message and level 2 another, whatever the cause was. Exactly one
        // failure is expected per run.
        EXPECT_EQ(run.failures, QStringList{level < 2 ? "高清处理失败" : "超清模型不可用或处理失败"})
            << source.toStdString();
    }
}

// The runtime's reason is English and names the model's insides: the user reads the level's words, the log the reason.
TEST(EnhanceWorker, AnUpscalerThatFailsOnTheFramesIsToldInTheLevelsWords)
{
    const QString model = MakeStandInModel("upscaler_that_fails_to_run.onnx");
    // QFile::copy does not overwrite, so this also requires that no model lies in the store yet.
    ASSERT_TRUE(QFile::copy(model, U7ModelStore::ModelPath(U7EnhanceModelStore::kModelFile)));
    // Asked as the enhancement's thread asks: a look that loads the file never runs on the window's thread.
    ASSERT_TRUE(test::OnWorker([] { return U7EnhanceModelStore::ModelsReady(); }));
    const QString source = MakeVideo("small.mp4", {.size = {160, 90}, .frames = 10});
    HighResWorker worker(source, Folder("unrunnable-out"), 2, nullptr);
    const Reports run = RunWorker(worker);
    EXPECT_TRUE(run.saved.isEmpty());
    EXPECT_EQ(run.failures, QStringList{"超清模型不可用或处理失败"});
}
