// Subtitles in one click from the start window: the file is checked, opened in a new draft and transcribed there.
#include "Home.h"
#include "clipmodel/U7Track.h"
#include "editor/MainWindow.h"
#include "home/SubtitleGenerator.h"
#include "resources/ai/PageAISubtitle2.h"

#include "support/CloudService.h"
#include "support/Media.h"

#include <gtest/gtest.h>

using namespace test;

namespace {

class SubtitleEntry : public testing::Test {
protected:
    void SetUp() override
    {
        // The tour of a first draft would bring up another page.
        U7ProjectManager::MarkNewUserOnboardingFinished();
        session.LogIn(service.SignIn());
    }

    int TextClips() const
    {
        int count = 0;
        for (const U7TrackClip* clip : U7Cutter::Instance().GetClips())
            count += clip->GetType() == ResourceType::Text;
        return count;
    }

    CloudService service;
    AppSession session;
    Home home{{}, [] { return std::make_unique<MainWindow>(); }};
    SubtitleGenerator generator;
};

TEST_F(SubtitleEntry, PutsTheFileOnANewDraftsFirstTrackAndTurnsItsSpeechIntoSubtitles)
{
    const QString film = MakeVideo("talk.mp4", {.frames = 60, .sound = "sine=440"});
    generator.Generate(film, &home.window);

    ASSERT_TRUE(home.window.Editor());
    const auto* page = home.window.Editor()->findChild<PageAISubtitle2*>();
    ASSERT_TRUE(page);
    // The page is on show once the editor is.
    EXPECT_TRUE(WaitUntil([&] { return page->isVisible(); }));
    U7Cutter& cutter = U7Cutter::Instance();
    const U7TrackClip* clip = cutter.GetClip(0, 0);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->GetMaterial().GetOriginalFilePath(), film);
    EXPECT_EQ(clip->GetTrackPos(), U7Time());
    // The clip's speech was sent once and came back as a text track.
    const QList<LoggedRequest> submitted = service.Requests("/voiceToSrt/addSrtAsync");
    ASSERT_EQ(submitted.size(), 1);
    EXPECT_EQ(submitted[0].headers["trackindex"], "0");
    EXPECT_EQ(TextClips(), 2);
    EXPECT_EQ(session.prompts.texts, QStringList());
}

struct Refusal {
    const char* name;
    /// Frames a second, as ffmpeg takes it: sixty frames at "600/9001" last 900.1 seconds.
    const char* rate;
    /// A lavfi source for the sound, none when empty.
    const char* sound;
    const char* says;
};

class SubtitleEntryRefusal : public SubtitleEntry, public testing::WithParamInterface<Refusal> {};

TEST_P(SubtitleEntryRefusal, SaysWhyAndOpensNoDraft)
{
    const Refusal& refusal = GetParam();
    const QString film = MakeVideo(QString(refusal.name) + ".mp4",
                                   {.size = {16, 16}, .frames = 60, .rate = refusal.rate, .sound = refusal.sound});
    generator.Generate(film, &home.window);
    EXPECT_EQ(session.prompts.texts, QStringList{QString::fromUtf8(refusal.says)});
    EXPECT_FALSE(home.window.Editor() && home.window.Editor()->isVisible());
    EXPECT_TRUE(service.Requests("/voiceToSrt/addSrtAsync").isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Roads, SubtitleEntryRefusal,
                         testing::Values(Refusal{"Silent", "30", "", "不能处理视频剪辑，请检查是否包含音频"},
                                         Refusal{"TooLong", "600/9001", "anullsrc",
                                                 "视频剪辑太长，请将视频剪辑切割到15分钟以内"}),
                         [](const testing::TestParamInfo<Refusal>& info) { return info.param.name; });

} // namespace
