#include "ai/fission/VideoRangeSelectDialog.h"

#include "support/AppSession.h"
#include "support/Media.h"
#include "support/PipeSwap.h"
#include "support/Sandbox.h"
#include "support/Wait.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMediaPlayer>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <chrono>
#include <optional>
#include <sys/stat.h>

using namespace test;

namespace {

QString MakeLongVideo(const QString& name, int seconds)
{
    // One frame a second keeps a minute of video small.
    return MakeVideo(name, {.size = {64, 48}, .frames = seconds, .rate = "1"});
}

struct OpenDialog {
    explicit OpenDialog(const QString& path, int minSeconds = 4, int maxSeconds = 15)
        : dialog(path, minSeconds, maxSeconds)
    {
        dialog.show();
        strip = dialog.findChild<QWidget*>("rangeStrip");
        confirm = dialog.findChild<QPushButton*>("rangeConfirm");
        time = dialog.findChild<QLabel*>("rangeTime");
    }

    bool WaitForLength()
    {
        return WaitUntil([this] { return confirm->isEnabled(); });
    }

    QRect Track() const { return strip->rect().adjusted(8, 10, -8, -12); }
    QPoint At(double ratio) const
    {
        const QRect track = Track();
        return {track.left() + static_cast<int>(track.width() * ratio), track.center().y()};
    }
    void Drag(QPoint from, QPoint to)
    {
        QTest::mousePress(strip, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, to, strip->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(strip, &move);
        QTest::mouseRelease(strip, Qt::LeftButton, {}, to);
    }

    VideoRangeSelectDialog dialog;
    QWidget* strip;
    QPushButton* confirm;
    QLabel* time;
};

} // namespace

TEST(VideoRangeDialog, AMinuteOfVideoStartsWithTheLongestSpanAndKeepsItsLengthWithinTheLimits)
{
    const Sandbox sandbox;
    const AppSession session;
    OpenDialog open(MakeLongVideo("minute.mp4", 60));
    ASSERT_TRUE(open.WaitForLength());
    EXPECT_EQ(open.time->text(), "0:00 / 0:15 (60.0s)");
    EXPECT_EQ(open.dialog.selectedRangeMs(), std::make_pair(qint64(0), qint64(15000)));
    // The strip fills with thumbnails: inside the span, its bare track colour gives way to pictures.
    const QPoint inSpan(open.At(0.1).x(), open.Track().top() + 3);
    EXPECT_TRUE(WaitUntil([&] { return open.strip->grab().toImage().pixelColor(inSpan) != QColor(0x20, 0x20, 0x20); }));

    // The end handle dragged to the far right: the span may not grow beyond 15 seconds.
    open.Drag(open.At(0.25), open.At(1.0));
    EXPECT_EQ(open.dialog.selectedRangeMs(), std::make_pair(qint64(0), qint64(15000)));
    // Dragged to the start: it may not shrink below 4 seconds.
    open.Drag(open.At(0.25), open.At(0.0));
    EXPECT_EQ(open.dialog.selectedRangeMs(), std::make_pair(qint64(0), qint64(4000)));
    EXPECT_EQ(open.time->text(), "0:00 / 0:04 (60.0s)");

    // The span dragged past the right edge keeps its length and stops at the end.
    open.Drag(open.At(2.0 / 60), open.At(1.0));
    const auto [start, end] = open.dialog.selectedRangeMs();
    EXPECT_EQ(end, 60000);
    EXPECT_NEAR(static_cast<double>(start), 56000.0, 1.0);

    open.confirm->click();
    EXPECT_EQ(open.dialog.result(), QDialog::Accepted);
}

TEST(VideoRangeDialog, AVideoShorterThanTheLongestSpanIsChosenWhole)
{
    const Sandbox sandbox;
    const AppSession session;
    OpenDialog open(MakeLongVideo("ten.mp4", 10));
    ASSERT_TRUE(open.WaitForLength());
    EXPECT_EQ(open.dialog.selectedRangeMs(), std::make_pair(qint64(0), qint64(10000)));
    EXPECT_EQ(open.time->text(), "0:00 / 0:10 (10.0s)");
}

class UnreadableVideo : public testing::TestWithParam<std::pair<Language, QString>> {};

// Nothing was analysed, so the dialog says that the file cannot be read rather than to try again later.
TEST_P(UnreadableVideo, CannotBeConfirmedAndSaysThatItCannotBeRead)
{
    const Sandbox sandbox;
    const AppSession session(GetParam().first);
    const QString path = ScratchPath("broken.mp4");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a video");
    file.close();
    OpenDialog open(path);
    auto* preview = open.dialog.findChild<QLabel*>("rangePreview");
    const QString& said = GetParam().second;
    ASSERT_TRUE(WaitUntil([&] { return preview->text() == said; })) << preview->text().toStdString();
    // The strip's own text is drawn over its track.
    EXPECT_EQ(open.strip->accessibleName(), said);
    EXPECT_FALSE(open.confirm->isEnabled());
    open.confirm->click();
    EXPECT_EQ(open.dialog.result(), QDialog::Rejected);
    EXPECT_EQ(open.dialog.selectedRangeMs(), std::make_pair(qint64(0), qint64(0)));
}

INSTANTIATE_TEST_SUITE_P(, UnreadableVideo,
                         testing::Values(std::make_pair(Language::Chinese, QString("无法读取该视频")),
                                         std::make_pair(Language::English, QString("The video cannot be read."))),
                         [](const auto& info) {
                             return info.param.first == Language::English ? "English" : "Chinese";
                         });

TEST(VideoRangeDialog, APipeInPlaceOfTheVideoOpensTheDialogAtOnceAndCannotBeConfirmed)
{
    const Sandbox sandbox;
    const AppSession session;
    const QString pipe = ScratchPath("pipe.mp4");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Nobody writes into the pipe: an open that waited for a writer would hold the window for good.
    std::optional<OpenDialog> open;
    EXPECT_TRUE(test::ReturnsWhileThePipeIsSilent(pipe, [&] {
        open.emplace(pipe);
        QTest::qWait(500);
    }));
    EXPECT_FALSE(open->confirm->isEnabled());
}

// A video swapped for a pipe between the look at its name and the player's open of it, as another program may do, is
// played as the video that was looked at, and the window does not wait.
TEST(VideoRangeDialog, AVideoSwappedForAPipeAfterItsLookPlaysAsTheVideoLookedAt)
{
    const Sandbox sandbox;
    const AppSession session;
    const QString video =
        QFileInfo(MakeVideo("swapped.mp4", {.size = {64, 48}, .frames = 60, .rate = "10"})).absoluteFilePath();
    const PipeAtWaitingOpen swap(video);
    std::optional<OpenDialog> open;
    EXPECT_TRUE(ReturnsWhileThePipeIsSilent(video, [&] {
        open.emplace(video, 1, 15);
        QTest::qWait(500);
    }));
    EXPECT_FALSE(swap.Swapped()) << "the video was opened by its name again";
    ASSERT_TRUE(open->WaitForLength());
    EXPECT_EQ(open->dialog.findChild<QMediaPlayer*>()->duration(), 6000);
}

TEST(VideoRangeDialog, PlaybackStopsAtTheSpanEndAndRewindsToItsStart)
{
    const Sandbox sandbox;
    const AppSession session;
    OpenDialog open(MakeVideo("short.mp4", {.size = {64, 48}, .frames = 40, .rate = "10"}), 1, 2);
    ASSERT_TRUE(open.WaitForLength());
    EXPECT_EQ(open.dialog.selectedRangeMs(), std::make_pair(qint64(0), qint64(2000)));
    auto* player = open.dialog.findChild<QMediaPlayer*>();
    open.dialog.findChild<QPushButton*>("rangePlay")->click();
    ASSERT_TRUE(WaitUntil([&] { return player->playbackState() == QMediaPlayer::PlayingState; }));
    ASSERT_TRUE(
        WaitUntil([&] { return player->playbackState() == QMediaPlayer::PausedState; }, std::chrono::seconds(10)));
    EXPECT_EQ(player->position(), 0);

    // The volume button brings the sound back after the slider silenced it.
    auto* slider = open.dialog.findChild<QSlider*>("rangeVolumeSlider");
    auto* volume = open.dialog.findChild<QPushButton*>("rangeVolume");
    slider->setValue(0);
    EXPECT_TRUE(volume->property("muted").toBool());
    volume->click();
    EXPECT_EQ(slider->value(), 80);
    EXPECT_FALSE(volume->property("muted").toBool());
}

TEST(VideoRangeDialog, ThePreviewShowsTheColoursOfAVideoTaggedWithTheHighDefinitionMatrix)
{
    const Sandbox sandbox;
    const AppSession session;
    // As phones tag their films: BT.709, limited range; in 8 and in 10 bits.
    const QStringList tagged{"-vf",
                             "scale=out_color_matrix=bt709:out_range=tv",
                             "-colorspace",
                             "bt709",
                             "-color_primaries",
                             "bt709",
                             "-color_trc",
                             "bt709"};
    for (const char* depth : {"yuv420p", "yuv420p10le"}) {
        OpenDialog open(
            MakeVideo(
                QString("%1.mp4").arg(depth),
                {.size = {320, 180}, .frames = 30, .rate = "10", .options = tagged + QStringList{"-pix_fmt", depth}}),
            1, 3);
        ASSERT_TRUE(open.WaitForLength()) << depth;
        auto* preview = open.dialog.findChild<QLabel*>("rangePreview");
        auto* player = open.dialog.findChild<QMediaPlayer*>();
        // While it plays, the preview shows the player's own frames.
        open.dialog.findChild<QPushButton*>("rangePlay")->click();
        ASSERT_TRUE(WaitUntil([&] { return player->position() >= 500; }, std::chrono::seconds(10))) << depth;
        const QImage shown = preview->pixmap().toImage();
        ASSERT_FALSE(shown.isNull()) << depth;
        const int w = shown.width();
        const int h = shown.height();
        const struct {
            QPoint at;
            QRgb colour;
        } quarters[] = {{{w / 4, h * 5 / 16}, kTopLeft},
                        {{w * 3 / 4, h * 5 / 16}, kTopRight},
                        {{w / 4, h * 3 / 4}, kBottomLeft},
                        {{w * 3 / 4, h * 3 / 4}, kBottomRight}};
        for (const auto& q : quarters) {
            const QColor seen = shown.pixelColor(q.at);
            const QColor wanted(q.colour);
            const int off = std::max({std::abs(seen.red() - wanted.red()), std::abs(seen.green() - wanted.green()),
                                      std::abs(seen.blue() - wanted.blue())});
            EXPECT_LE(off, 10) << depth << ": " << seen.name().toStdString() << " instead of "
                               << wanted.name().toStdString();
        }
    }
}

TEST(VideoRangeDialog, ClipTimesShowTenthsOnlyWhenThereAreAny)
{
    const struct {
        qint64 ms;
        const char* text;
    } cases[] = {{12300, "0:12.3"}, {65000, "1:05"}, {65999, "1:05.9"}, {-5, "0:00"}, {3'600'000, "60:00"}};
    for (const auto& c : cases)
        EXPECT_EQ(fission::formatClipTime(c.ms), c.text) << c.ms;
}
