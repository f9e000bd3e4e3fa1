#include "PlatformWindow.h"
#include "compositor/text/CpuTextLayers.h"
#include "editing/commands/U7MirrorClipCommand.h"
#include "media/U7ThumbnailStore.h"
#include "playback/ImageRingBuffer.h"
#include "playback/U7PlayThread.h"
#include "support/Draft.h"
#include "text/U7FontDatabase.h"
#include "text/U7TextClip.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <mutex>

using namespace std::chrono_literals;
using test::Frame;

namespace {

/// Far longer than any edit may wait: the edit must not wait for the text at all.
constexpr auto kSlowPaint = 10s;
constexpr auto kEditBound = 1s;

/// A text alone on the timeline, drawn by the play thread with a monitor whose device paints text on the processor.
class SlowText : public testing::Test {
protected:
    SlowText()
    {
        U7FontDatabase::GetInstance()->AddSystemFont();
        U7ThumbnailStore::Instance()->EnableWarmup(false);
        draft->InitializeOutput(std::make_shared<platform::NativeWindow>(0, QSize(64, 36)));
        text = dynamic_cast<U7TextClip*>(draft.AddText("慢慢写 slowly"));
        PlayThread().WaitForRequests();
        ShownAt(Frame(5));
    }
    ~SlowText() override
    {
        SetTestCpuTextDelay({});
        PlayThread().WaitForRequests();
        U7ThumbnailStore::Instance()->EnableWarmup(true);
    }

    U7PlayThread& PlayThread() const { return *draft->GetPlayThread(); }

    void SetWords(const QString& words)
    {
        const std::scoped_lock lock(draft->Mutex());
        ParamMap params;
        text->GetParameters(params, false);
        params["text"] = words.toStdString();
        text->SetParameters(params);
    }

    std::shared_ptr<ImageRingBuffer> Ring() const
    {
        const U7PreviewSetting canvas = draft->GetPreviewSettings();
        return std::make_shared<ImageRingBuffer>(1, std::size_t{4} * canvas.width * canvas.height);
    }

    QImage Popped(ImageRingBuffer& ring) const
    {
        const U7PreviewSetting canvas = draft->GetPreviewSettings();
        U7Time shown;
        const std::uint8_t* pixels = nullptr;
        if (!ring.Pop(shown, pixels))
            return {};
        return QImage(pixels, canvas.width, canvas.height, QImage::Format_RGBA8888).copy();
    }

    QImage ShownAt(const U7Time& time)
    {
        const auto ring = Ring();
        PlayThread().RenderImage(time, ring);
        PlayThread().WaitForRequests();
        return Popped(*ring);
    }

    test::Draft draft;
    U7TextClip* text = nullptr;
};

} // namespace

// The words are changed, so that the next frame paints them anew, and the text is mirrored while that frame paints.
TEST_F(SlowText, AnEditReturnsWhileATextIsPaintedAndTheFrameThenShownHasTheWordsAndTheEdit)
{
    ASSERT_TRUE(text);
    SetWords("新的字 new words");
    SetTestCpuTextDelay(kSlowPaint);
    const auto ring = Ring();
    PlayThread().RenderImage(Frame(5), ring);
    // A still tells no one that it is being drawn.
    std::this_thread::sleep_for(500ms);

    const auto began = std::chrono::steady_clock::now();
    ASSERT_TRUE(draft.Run(new U7MirrorClipCommand(draft.Cutter(), text)));
    const auto waited = std::chrono::steady_clock::now() - began;
    EXPECT_LT(waited, kEditBound) << std::chrono::duration_cast<std::chrono::milliseconds>(waited).count() << " ms";
    EXPECT_EQ(ring->Size(), 0U) << "the frame was not in flight during the edit";

    SetTestCpuTextDelay({});
    PlayThread().WaitForRequests();
    QCoreApplication::processEvents();
    const QImage shown = Popped(*ring);
    ASSERT_FALSE(shown.isNull());

    // The same draft drawn again once its words have been painted anew.
    SetWords("other");
    ShownAt(Frame(5));
    SetWords("新的字 new words");
    const QImage expected = ShownAt(Frame(5));
    ASSERT_FALSE(expected.isNull());
    EXPECT_TRUE(shown == expected) << "the frame shown is not that of the edited draft";
    EXPECT_FALSE(shown == expected.mirrored(true, false)) << "the text shows nothing that a mirror changes";
}
