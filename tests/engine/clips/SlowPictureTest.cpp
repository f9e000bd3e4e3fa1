#include "ClipTest.h"

#include "PlatformWindow.h"
#include "clips/FrameDecodes.h"
#include "clips/U7DecalClip.h"
#include "editing/commands/U7MirrorClipCommand.h"
#include "media/U7ThumbnailStore.h"
#include "playback/ImageRingBuffer.h"
#include "playback/U7PlayThread.h"
#include "support/Wait.h"

#include <QCoreApplication>

#include <functional>

using namespace std::chrono_literals;

namespace {

constexpr int kStillNumber = 77;
/// Far longer than any edit may wait: the edit must not wait for the picture at all.
constexpr auto kSlowRead = 10s;
constexpr auto kEditBound = 1s;

/// What makes a sticker's picture one that its next frame has to read or decode from its file.
struct Unread {
    const char* name;
    std::function<void(test::Draft&, U7DecalClip&)> make;
};

std::ostream& operator<<(std::ostream& stream, const Unread& unread)
{
    return stream << unread.name;
}

/// A sticker alone on the timeline whose picture takes ten seconds to read, drawn by the play thread while the window's
/// thread edits the draft.
class SlowPicture : public testing::TestWithParam<Unread> {
protected:
    SlowPicture()
    {
        U7ThumbnailStore::Instance()->EnableWarmup(false);
        draft->InitializeOutput(std::make_shared<platform::NativeWindow>(0, QSize(64, 36)));
    }
    ~SlowPicture() override
    {
        U7DecalClip::SetTestReadDelay({});
        PlayThread().WaitForRequests();
        U7ThumbnailStore::Instance()->EnableWarmup(true);
    }

    U7PlayThread& PlayThread() const { return *draft->GetPlayThread(); }

    U7DecalClip& AddSticker(const QString& path)
    {
        auto* sticker = dynamic_cast<U7DecalClip*>(draft.Add(path));
        EXPECT_TRUE(sticker);
        PlayThread().WaitForRequests();
        return *sticker;
    }

    /// Asks the play thread for the frame at `time`, mirrors the sticker while that frame is being made, and returns
    /// the frame then shown mirrored back, with how long the edit waited.
    std::pair<QImage, std::chrono::nanoseconds> MirroredWhileDrawn(U7DecalClip& sticker, const U7Time& time)
    {
        const auto ring = draft.StillRing();
        U7DecalClip::SetTestReadDelay(kSlowRead);
        PlayThread().RenderImage(time, ring);
        // A still tells no one that it is being drawn.
        std::this_thread::sleep_for(500ms);

        const auto began = std::chrono::steady_clock::now();
        EXPECT_TRUE(draft.Run(new U7MirrorClipCommand(draft.Cutter(), &sticker)));
        const auto waited = std::chrono::steady_clock::now() - began;
        EXPECT_EQ(ring->Size(), 0U) << "the frame was not in flight during the edit";

        U7DecalClip::SetTestReadDelay({});
        PlayThread().WaitForRequests();
        QCoreApplication::processEvents();
        // A null still stays null.
        return {draft.TakeStill(*ring).mirrored(true, false), waited};
    }

    test::Draft draft;
};

TEST_P(SlowPicture, AnEditReturnsWhileAStillIsReadAndTheFrameThenShownHasTheStillAndTheEdit)
{
    const QString path = test::ScratchPath("still.png");
    ASSERT_TRUE(test::NumberedPicture({1920, 1080}, 1).save(path));
    U7DecalClip& sticker = AddSticker(path);
    GetParam().make(draft, sticker);

    const auto [frame, waited] = MirroredWhileDrawn(sticker, Frame(5));
    EXPECT_LT(waited, kEditBound) << std::chrono::duration_cast<std::chrono::milliseconds>(waited).count() << " ms";
    ASSERT_FALSE(frame.isNull());
    EXPECT_EQ(test::NumberOf(frame), kStillNumber);
    EXPECT_EQ(frame.pixel(frame.width() / 4, frame.height() * 3 / 4), test::kBottomLeft)
        << "the frame shown is not the edited draft's";
}

INSTANTIATE_TEST_SUITE_P(
    Reads, SlowPicture,
    testing::Values(Unread{"WhenFirstShown",
                           [](test::Draft& draft, U7DecalClip& sticker) {
                               const QString other = test::ScratchPath("other.png");
                               ASSERT_TRUE(test::NumberedPicture({1920, 1080}, kStillNumber).save(other));
                               ASSERT_TRUE(
                                   draft->RelinkClipFile(&sticker, U7Material(ResourceType::Decal, other, "other")));
                           }},
                    Unread{"AfterItWasLetGoOf",
                           [](test::Draft& draft, U7DecalClip& sticker) {
                               test::NumberedPicture({1920, 1080}, kStillNumber).save(sticker.GetFilepath());
                               const std::scoped_lock lock(draft->Mutex());
                               sticker.LetGoOfStill();
                           }}),
    [](const testing::TestParamInfo<Unread>& info) { return std::string(info.param.name); });

// The frame of an animation that the time shows is decoded by the frame's work, and waited for by that frame.
TEST_F(SlowPicture, AnEditReturnsWhileAnAnimationsFrameIsDecodedAndTheFrameThenShownIsThatFrame)
{
    U7DecalClip& sticker = AddSticker(MakeGif("wave.gif", 20));

    const auto [frame, waited] = MirroredWhileDrawn(sticker, Frame(12));
    EXPECT_LT(waited, kEditBound) << std::chrono::duration_cast<std::chrono::milliseconds>(waited).count() << " ms";
    ASSERT_FALSE(frame.isNull());
    // The animation keeps its own size, in the middle of the canvas.
    const QSize size = QImage(sticker.GetFilepath()).size();
    const QImage shown =
        frame.copy(QRect(QPoint(frame.width() - size.width(), frame.height() - size.height()) / 2, size));
    EXPECT_EQ(test::NumberOf(shown), 24);
    // Its palette is near the picture's colours: blue below on the left, not yellow.
    const QRgb lowerLeft = shown.pixel(size.width() / 4, size.height() * 3 / 4);
    EXPECT_TRUE(qBlue(lowerLeft) > 128 && qRed(lowerLeft) < 128) << "the frame shown is not the edited draft's";
}

// A still read by a frame's work that no frame took, as the sticker went out of sight meanwhile, goes when the sticker
// lets go of its picture: the file may be written again before the sticker shows, and it then shows the new picture.
TEST_F(SlowPicture, AStillReadForAFrameThatNeverTookItIsLetGoOfWithThePicture)
{
    const QString path = test::ScratchPath("rewritten.png");
    ASSERT_TRUE(test::NumberedPicture({640, 360}, 1).save(path));
    U7DecalClip& sticker = AddSticker(path);
    const auto gathered = [&](FrameDecodes& decodes) {
        const std::scoped_lock lock(draft->Mutex());
        const FrameDecodes::Collect collect(decodes);
        sticker.Preview(Frame(5));
    };
    {
        const std::scoped_lock lock(draft->Mutex());
        sticker.LetGoOfStill();
    }
    FrameDecodes abandoned;
    gathered(abandoned);
    abandoned.Run();
    {
        const std::scoped_lock lock(draft->Mutex());
        sticker.LetGoOfStill();
    }
    ASSERT_TRUE(test::NumberedPicture({640, 360}, kStillNumber).save(path));

    FrameDecodes decodes;
    for (int gathering = 0; gathering < 3; ++gathering) {
        gathered(decodes);
        if (decodes.Settled())
            break;
        decodes.Run();
    }
    const std::scoped_lock lock(draft->Mutex());
    EXPECT_EQ(test::NumberOf(sticker.GetPlayFrame().ToQImage()), kStillNumber);
}

} // namespace
