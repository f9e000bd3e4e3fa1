#include "PlatformWindow.h"
#include "clips/FrameDecodes.h"
#include "clips/U7DecoratedLetterClip.h"
#include "compositor/text/CpuTextLayers.h"
#include "compositor/text/TextPicture.h"
#include "editing/commands/U7MirrorClipCommand.h"
#include "media/U7ThumbnailStore.h"
#include "playback/ImageRingBuffer.h"
#include "playback/U7PlayThread.h"
#include "project/ClipFactory.h"
#include "session/U7ProjectManager.h"
#include "support/Draft.h"
#include "support/Sandbox.h"
#include "support/Wait.h"
#include "text/TextTemplateParams.h"
#include "text/U7FontDatabase.h"
#include "text/U7TextClip.h"
#include "text/U7TextTemplateClip.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <latch>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using test::Frame;

namespace {

void SetWords(test::Draft& draft, U7TrackClip* clip, const QString& words)
{
    const std::scoped_lock lock(draft->Mutex());
    ParamMap params;
    clip->GetParameters(params, false);
    params["text"] = words.toStdString();
    clip->SetParameters(params);
}

/// Far longer than any edit may wait: the edit must not wait for the text at all.
constexpr auto kSlowPaint = 10s;
constexpr auto kEditBound = 1s;

/// A draft drawn by the play thread with a monitor whose device paints text on the processor.
class SlowTextDraft : public testing::Test {
protected:
    SlowTextDraft()
    {
        U7FontDatabase::GetInstance()->AddSystemFont();
        U7ThumbnailStore::Instance()->EnableWarmup(false);
        draft->InitializeOutput(std::make_shared<platform::NativeWindow>(0, QSize(64, 36)));
    }
    ~SlowTextDraft() override
    {
        SetTestCpuTextDelay({});
        PlayThread().WaitForRequests();
        U7ThumbnailStore::Instance()->EnableWarmup(true);
    }

    U7PlayThread& PlayThread() const { return *draft->GetPlayThread(); }

    /// Gives `clip` `words`, so that the next frame at 5 paints it anew, and mirrors it while that frame paints: the
    /// edit must return at once, and the frame then shown must be that of the draft with the words and the mirror.
    /// `what` names the clip in the failures.
    void ExpectAnEditToReturnWhilePaintedAndShow(U7TrackClip* clip, const QString& words, const std::string& what)
    {
        SetWords(draft, clip, words);
        SetTestCpuTextDelay(kSlowPaint);
        const auto ring = draft.StillRing();
        PlayThread().RenderImage(Frame(5), ring);
        ASSERT_TRUE(test::WaitUntil([] { return InTestCpuTextDelay(); }))
            << "the " << what << " is not painted on the processor";

        const auto began = std::chrono::steady_clock::now();
        ASSERT_TRUE(draft.Run(new U7MirrorClipCommand(draft.Cutter(), clip)));
        const auto waited = std::chrono::steady_clock::now() - began;
        EXPECT_LT(waited, kEditBound) << std::chrono::duration_cast<std::chrono::milliseconds>(waited).count() << " ms";
        EXPECT_EQ(ring->Size(), 0U) << "the frame was not in flight during the edit";

        SetTestCpuTextDelay({});
        PlayThread().WaitForRequests();
        QCoreApplication::processEvents();
        const QImage shown = draft.TakeStill(*ring);
        ASSERT_FALSE(shown.isNull());

        // The same draft drawn again once its words have been painted anew.
        SetWords(draft, clip, "other");
        draft.Still(Frame(5));
        SetWords(draft, clip, words);
        const QImage expected = draft.Still(Frame(5));
        ASSERT_FALSE(expected.isNull());
        EXPECT_TRUE(shown == expected) << "the frame shown is not that of the edited draft";
        EXPECT_FALSE(shown == expected.mirrored(true, false))
            << "the " << what << " shows nothing that a mirror changes";
    }

    test::Draft draft;
};

/// A text alone on the timeline.
class SlowText : public SlowTextDraft {
protected:
    SlowText()
    {
        text = dynamic_cast<U7TextClip*>(draft.AddText("慢慢写 slowly"));
        PlayThread().WaitForRequests();
        draft.Still(Frame(5));
    }

    void SetWords(const QString& words) { ::SetWords(draft, text, words); }

    U7TextClip* text = nullptr;
};

} // namespace

// The words are changed, so that the next frame paints them anew, and the text is mirrored while that frame paints.
TEST_F(SlowText, AnEditReturnsWhileATextIsPaintedAndTheFrameThenShownHasTheWordsAndTheEdit)
{
    ASSERT_TRUE(text);
    ExpectAnEditToReturnWhilePaintedAndShow(text, "新的字 new words", "text");
}

// The layers painted ahead are kept for any composer that draws the text again, within a bound: those of a draft
// closed would only take room.
TEST_F(SlowText, WhatWasPaintedForADraftGoesWhenItCloses)
{
    for (int more = 0; more < 3; ++more)
        draft.AddText(QString("另一个 another %1").arg(more));
    PlayThread().WaitForRequests();
    draft.Still(Frame(5));
    ASSERT_GT(TextPicture::BytesPaintedAhead(), 0);

    U7ProjectManager::Instance().CloseProject();
    PlayThread().WaitForRequests();
    EXPECT_EQ(TextPicture::BytesPaintedAhead(), 0);
}

// Each thread that gathers frames, such as that of an export, holds the texts of its latest frames besides the
// bound; a thread that ended holds nothing: exports in a row, each of the text as it was then edited, would otherwise
// keep every one of those paintings for as long as the draft is open.
TEST_F(SlowText, AThreadThatEndedHoldsNoTextItsFramesAskedFor)
{
    ASSERT_TRUE(text);
    const qsizetype shown = TextPicture::BytesPaintedAhead();
    ASSERT_GT(shown, 0);
    {
        // They overlap, as exports of a script may.
        std::latch allGathered(6);
        std::vector<std::jthread> threads;
        for (int edit = 0; edit < 6; ++edit) {
            SetWords(QString("第%1次 again").arg(edit));
            std::atomic<bool> gathered = false;
            threads.emplace_back([&] {
                FrameDecodes decodes;
                {
                    const std::scoped_lock lock(draft->Mutex());
                    const FrameDecodes::Collect collect(decodes);
                    text->Preview(Frame(5));
                }
                decodes.Run();
                gathered = true;
                allGathered.arrive_and_wait();
            });
            while (!gathered)
                std::this_thread::sleep_for(1ms);
        }
    }
    // The latest painting, in the bound, and that of the play thread's latest frame.
    EXPECT_LE(TextPicture::BytesPaintedAhead(), 3 * shown) << "painted for the first frame: " << shown;
}

// A thread that gathers frames and leaves their composing to another, as an export does, holds the texts of its
// latest frames only: a film of many subtitles would otherwise hold the painting of every one until it ends.
TEST_F(SlowTextDraft, AThreadThatOnlyGathersHoldsTheTextsOfItsLatestFramesOnly)
{
    constexpr int kSubtitles = 130;
    std::vector<U7TrackClip*> subtitles;
    for (int line = 0; line < kSubtitles; ++line)
        subtitles.push_back(draft.AddText(QString("第%1句").arg(100 + line), Frame(line * 100)));
    ASSERT_NE(subtitles.back(), nullptr);
    PlayThread().WaitForRequests();
    const qsizetype before = TextPicture::BytesPaintedAhead();

    qsizetype one = 0;
    for (U7TrackClip* subtitle : subtitles) {
        FrameDecodes decodes;
        {
            const std::scoped_lock lock(draft->Mutex());
            const FrameDecodes::Collect collect(decodes);
            dynamic_cast<U7TextClip&>(*subtitle).Preview(subtitle->GetTrackPos());
        }
        decodes.Run();
        if (one == 0)
            one = TextPicture::BytesPaintedAhead() - before;
    }
    ASSERT_GT(one, 0);
    // The bound's, and those of the latest two frames.
    EXPECT_LE(TextPicture::BytesPaintedAhead() - before, 90 * one) << "one subtitle's: " << one;
}

namespace {

/// A decorated letter, as drafts of old store them: the editor adds a style as a text clip.
class SlowLetter : public SlowTextDraft {
protected:
    SlowLetter()
    {
        const U7Material style(ResourceType::Decoratedletter, "Neon", "Neon");
        U7TrackClip* text = draft.Add(style);
        std::unique_ptr<U7TrackClip> made = GenerateTrackClip(&style);
        made->Initialize(draft->GetPreviewSettings());
        {
            const std::scoped_lock lock(draft->Mutex());
            draft->ClearSelectClip();
            letter = text->GetTrack()->ReplaceClip(text, std::move(made));
        }
        PlayThread().WaitForRequests();
        draft.Still(Frame(5));
    }

    U7TrackClip* letter = nullptr;
};

} // namespace

// The letter's words are changed, so that the next frame paints it anew, and it is mirrored while that frame paints.
TEST_F(SlowLetter, AnEditReturnsWhileADecoratedLetterIsPaintedAndTheFrameThenShownHasTheWordsAndTheEdit)
{
    ASSERT_TRUE(letter);
    ASSERT_EQ(letter->GetType(), ResourceType::Decoratedletter);
    ExpectAnEditToReturnWhilePaintedAndShow(letter, "霓虹 neon", "letter");
}

namespace {

/// Texts of a frame that are painted on the processor, the frame's clips as a user made them.
struct PaintedTexts {
    const char* name;
    /// Puts the texts on the timeline, and gives the clip that is edited while the frame paints.
    U7TrackClip* (*make)(test::Draft& draft);
    /// Gives the edited clip other words, so that the next frame paints it anew.
    void (*reword)(test::Draft& draft, U7TrackClip* clip, const QString& words);
    U7Time at;
};

void PrintTo(const PaintedTexts& texts, std::ostream* out)
{
    *out << texts.name;
}

class SlowTexts : public SlowTextDraft, public testing::WithParamInterface<PaintedTexts> {
protected:
    /// Lets the slow paints of the frame in flight go one after another, each once an edit made while it runs has
    /// returned, until the frame is shown; gives the longest that an edit waited. The first edit mirrors `clip`, the
    /// others `elsewhere`, which the frame does not show. A paint that an edit waits for goes after a while, so that
    /// the edit returns at all.
    std::chrono::milliseconds EditWhileEachPaintRuns(ImageRingBuffer& ring, U7TrackClip* clip, U7TrackClip* elsewhere)
    {
        constexpr auto kLetGoAfter = 2s;
        std::atomic<int> letGo = 0;
        const auto release = [&] {
            ++letGo;
            SetTestCpuTextDelay({});
            SetTestCpuTextDelay(kSlowPaint);
        };
        std::atomic<bool> shown = false;
        std::jthread watchdog([&] {
            auto since = std::chrono::steady_clock::now();
            int seen = letGo;
            while (!shown) {
                std::this_thread::sleep_for(20ms);
                if (!InTestCpuTextDelay() || seen != letGo) {
                    since = std::chrono::steady_clock::now();
                    seen = letGo;
                } else if (std::chrono::steady_clock::now() - since > kLetGoAfter) {
                    release();
                }
            }
        });
        std::chrono::milliseconds longest{};
        int edits = 0;
        const auto end = std::chrono::steady_clock::now() + 5min;
        while (ring.Size() == 0 && std::chrono::steady_clock::now() < end) {
            if (!InTestCpuTextDelay()) {
                std::this_thread::sleep_for(10ms);
                continue;
            }
            std::this_thread::sleep_for(100ms);
            const auto began = std::chrono::steady_clock::now();
            EXPECT_TRUE(draft.Run(new U7MirrorClipCommand(draft.Cutter(), std::exchange(clip, elsewhere))));
            ++edits;
            longest = std::max(longest, std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::steady_clock::now() - began));
            release();
        }
        shown = true;
        watchdog.join();
        SetTestCpuTextDelay({});
        EXPECT_GT(edits, 0) << "the frame painted nothing slowly";
        return longest;
    }
};

constexpr int kTextsOfOneFrame = 65;
/// After the frame, past the clips on show.
constexpr std::int64_t kElsewhereMs = 60'000;

const PaintedTexts kPaintedTexts[] = {
    {"ATextTemplatesText",
     [](test::Draft& draft) {
         const QString folder = test::ScratchPath("慢模板");
         test::WriteFile(folder + "/title.json", R"({"text": "慢 slow"})");
         test::WriteFile(folder + "/note.json", R"({"text": "注"})");
         test::WriteFile(folder + "/template.json", R"({"duration_ms": 6000, "texts": [
             {"id": "title", "text_file": "title.json", "text_anims": [{"type": "enter", "name": "pop_in", "duration": 1}]},
             {"id": "note", "text_file": "note.json", "placement":
                 {"relative_to": "title", "self_anchor": "top_left", "target_anchor": "bottom_left"}}]})");
         return draft.Add(U7Material(ResourceType::TextTemplate, folder, {}));
     },
     [](test::Draft& draft, U7TrackClip* clip, const QString& words) {
         const auto texts = QJsonDocument(QJsonObject{{"title", words}}).toJson(QJsonDocument::Compact);
         const std::scoped_lock lock(draft->Mutex());
         clip->SetParameters({{TextTemplateParam::kTextsKey, texts.toStdString()}});
     },
     Frame(12)},
    {"AGlyphByGlyphAnimation",
     [](test::Draft& draft) {
         auto* text = dynamic_cast<U7TextClip*>(draft.AddText("一字一字 one by one"));
         text->SetTextEnterAnimId("pop_in");
         text->SetTextEnterAnimDuration(1);
         return static_cast<U7TrackClip*>(text);
     },
     &SetWords, Frame(12)},
    {"TheLastTextOfAFrameOfManyTexts",
     [](test::Draft& draft) {
         U7TrackClip* last = nullptr;
         for (int text = 0; text < kTextsOfOneFrame; ++text)
             last = draft.AddText(QString("第%1 text").arg(text));
         return last;
     },
     &SetWords, Frame(5)},
};

INSTANTIATE_TEST_SUITE_P(, SlowTexts, testing::ValuesIn(kPaintedTexts),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

// The clip's words are changed, so that the next frame paints them anew; the clip is mirrored while each of the
// frame's paints runs.
TEST_P(SlowTexts, AnEditReturnsWhileTheyArePaintedAndTheFrameThenShownHasTheWordsAndTheEdits)
{
    const PaintedTexts& texts = GetParam();
    U7TrackClip* clip = texts.make(draft);
    ASSERT_TRUE(clip);
    const U7Time later = texts.at + U7Time(kElsewhereMs);
    U7TrackClip* elsewhere = draft.AddText("不在 elsewhere", later);
    ASSERT_TRUE(elsewhere);
    PlayThread().WaitForRequests();
    // Painted now, so that the frame's slow paints are those of the clip edited.
    draft.Still(later);
    draft.Still(texts.at);

    texts.reword(draft, clip, "新的字 new words");
    SetTestCpuTextDelay(kSlowPaint);
    const auto ring = draft.StillRing();
    PlayThread().RenderImage(texts.at, ring);
    const std::chrono::milliseconds waited = EditWhileEachPaintRuns(*ring, clip, elsewhere);
    EXPECT_LT(waited, kEditBound) << waited.count() << " ms";

    PlayThread().WaitForRequests();
    QCoreApplication::processEvents();
    const QImage shown = draft.TakeStill(*ring);
    ASSERT_FALSE(shown.isNull());

    // The same draft drawn again once its words have been painted anew.
    texts.reword(draft, clip, "other");
    draft.Still(texts.at);
    texts.reword(draft, clip, "新的字 new words");
    const QImage expected = draft.Still(texts.at);
    ASSERT_FALSE(expected.isNull());
    EXPECT_TRUE(shown == expected) << "the frame shown is not that of the edited draft";
    EXPECT_FALSE(shown == expected.mirrored(true, false)) << "the text shows nothing that a mirror changes";
}
