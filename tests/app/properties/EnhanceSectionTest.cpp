#include "aimodels/U7ModelStore.h"
#include "clips/U7VideoClip.h"
#include "properties/PropertyWidget.h"
#include "resources/ai/EnhanceTaskQueue.h"
#include "session/U7ProjectManager.h"

#include "support/AppInput.h"
#include "support/AppSession.h"
#include "support/CloudService.h"
#include "support/Media.h"
#include "support/Wait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>

#include <gtest/gtest.h>

using namespace test;

namespace {

class EnhanceSection : public testing::Test {
protected:
    void SetUp() override
    {
        panel.resize(420, 900);
        ASSERT_TRUE(ShowActive(panel));
    }

    static QString Video()
    {
        static const QString file =
            MakeVideo("video.mp4", {.size = {320, 180}, .frames = 100, .rate = "25", .sound = "sine=440"});
        return file;
    }
    template <class Widget>
    Widget* Find(const QString& name)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        return panel.CurrentPage() ? panel.CurrentPage()->findChild<Widget*>(name) : nullptr;
    }
    QCheckBox* Switch() { return Find<QCheckBox>("enhanceCheckBox"); }
    QLabel* Status() { return Find<QLabel>("enhanceStatusLabel"); }
    static QString EnhanceFolder()
    {
        return QDir(U7ProjectManager::Instance().GetProjectPath()).filePath("Medias/enhance");
    }
    /// On its box, where a click toggles it.
    void Tick() { QTest::mouseClick(Switch(), Qt::LeftButton, {}, QPoint(8, Switch()->height() / 2)); }

    CloudService service;
    AppDraft draft;
    PropertyWidget panel;
};

TEST_F(EnhanceSection, TickingItEnhancesTheClipShowingProgressAndUntickingTakesItBack)
{
    draft.LogIn(service.SignIn());
    auto* video = dynamic_cast<U7VideoClip*>(draft.Add(Video()));
    draft->SelectTrackClip({video});
    ASSERT_TRUE(Switch());
    EXPECT_FALSE(Find<QComboBox>("enhanceLevelComboBox")->isVisible());
    Tick();
    EXPECT_TRUE(Find<QComboBox>("enhanceLevelComboBox")->isVisible());
    ASSERT_TRUE(WaitUntil([&] { return Status()->isVisible() && Status()->text().startsWith("高清处理中 "); }));
    EXPECT_TRUE(Find<QProgressBar>("enhanceProgressBar")->isVisible());
    ASSERT_TRUE(WaitUntil([&] { return video->GetEnhanceLevel() == 1; }, std::chrono::minutes(1)));
    EXPECT_TRUE(WaitUntil([&] { return !Status()->isVisible(); }));
    EXPECT_EQ(Switch()->checkState(), Qt::Checked);
    EXPECT_TRUE(video->GetPlaybackDecodePath().contains("enhance"));

    Tick();
    EXPECT_EQ(video->GetEnhanceLevel(), 0);
    EXPECT_EQ(video->GetPlaybackDecodePath(), Video());
    EXPECT_FALSE(Find<QComboBox>("enhanceLevelComboBox")->isVisible());
}

TEST_F(EnhanceSection, TwoClipsShowTheRunningOneAndTheRestQueuedAndMixedOnesArePartlyTicked)
{
    draft.LogIn(service.SignIn());
    U7TrackClip* first = draft.Add(Video());
    U7TrackClip* second = draft.Add(Video());
    draft->SelectTrackClip({first, second});
    Tick();
    EXPECT_TRUE(Status()->text().endsWith("，其余排队中")) << Status()->text().toStdString();
    ASSERT_TRUE(
        WaitUntil([&] { return dynamic_cast<U7VideoClip*>(second)->GetEnhanceLevel() == 1; }, std::chrono::minutes(1)));

    draft->SelectTrackClip({first});
    Tick();
    draft->SelectTrackClip({first, second});
    EXPECT_EQ(Switch()->checkState(), Qt::PartiallyChecked);
}

/// Unticked while the jobs run, the switch stays off: the clips are neither enhanced nor queued any more.
TEST_F(EnhanceSection, UntickedWhileRunningItStopsTheJobsAndStaysOff)
{
    draft.LogIn(service.SignIn());
    for (const int count : {1, 2}) {
        std::vector<U7TrackClip*> clips;
        for (int i = 0; i < count; ++i)
            clips.push_back(draft.Add(Video()));
        draft->SelectTrackClip(clips);
        Tick();
        ASSERT_TRUE(WaitUntil([&] { return Status()->text().startsWith("高清处理中 "); }));
        Tick();
        RunEventsFor(std::chrono::milliseconds(300));
        EXPECT_EQ(Switch()->checkState(), Qt::Unchecked) << count;
        EXPECT_FALSE(Find<QComboBox>("enhanceLevelComboBox")->isVisible()) << count;
        for (U7TrackClip* clip : clips) {
            EXPECT_EQ(EnhanceTaskQueue::Instance().GetState(clip->GetIDString()), EnhanceTaskQueue::None) << count;
            EXPECT_EQ(dynamic_cast<U7VideoClip*>(clip)->GetEnhanceLevel(), 0) << count;
        }
    }
}

TEST_F(EnhanceSection, WithoutALoginNothingIsQueuedAndTheSwitchGoesBackOff)
{
    U7TrackClip* video = draft.Add(Video());
    draft->SelectTrackClip({video});
    Tick();
    EXPECT_EQ(Switch()->checkState(), Qt::Unchecked);
    EXPECT_EQ(EnhanceTaskQueue::Instance().GetState(video->GetIDString()), EnhanceTaskQueue::None);
    EXPECT_EQ(draft.prompts.texts.last(), "请先登录以使用该功能");
}

TEST_F(EnhanceSection, UltraHdWithoutItsModelSaysWhyAndGoesBackOff)
{
    // No model server is set: the download cannot even start.
    draft.LogIn(service.SignIn());
    U7TrackClip* video = draft.Add(Video());
    draft->SelectTrackClip({video});
    // Off, a level is only a choice.
    Find<QComboBox>("enhanceLevelComboBox")->setCurrentIndex(1);
    EXPECT_TRUE(draft.prompts.texts.isEmpty());
    Tick();
    EXPECT_EQ(Switch()->checkState(), Qt::Unchecked);
    ASSERT_EQ(draft.prompts.texts.size(), 1) << draft.prompts.texts.join(" / ").toStdString();
    EXPECT_FALSE(draft.prompts.texts.first().isEmpty());
    EXPECT_FALSE(U7EnhanceModelStore::ModelsReady());
    EXPECT_EQ(EnhanceTaskQueue::Instance().GetState(video->GetIDString()), EnhanceTaskQueue::None);
}

/// Ultra HD chosen after the tick cannot be had (no model server is set): giving up leaves the clip as it was before
/// the tick, whether the tick's HD job still runs or has already put its copy in place; a clip that was enhanced
/// before keeps its copy and the switch shows it.
TEST_F(EnhanceSection, GivingUpUltraHdAfterATickLeavesTheClipAsBeforeTheTick)
{
    draft.LogIn(service.SignIn());
    const auto level = [&] { return Find<QComboBox>("enhanceLevelComboBox"); };
    for (const bool jobDone : {false, true}) {
        auto* video = dynamic_cast<U7VideoClip*>(draft.Add(Video()));
        draft->SelectTrackClip({video});
        level()->setCurrentIndex(0);
        Tick();
        ASSERT_TRUE(WaitUntil([&] { return Status()->text().startsWith("高清处理中 "); })) << jobDone;
        if (jobDone)
            ASSERT_TRUE(WaitUntil([&] { return video->GetEnhanceLevel() == 1; }, std::chrono::minutes(1)));
        draft.prompts.texts.clear();
        level()->setCurrentIndex(1);
        EXPECT_EQ(draft.prompts.texts.size(), 1) << jobDone;
        // Long enough for the HD job to have ended, had it gone on.
        RunEventsFor(std::chrono::seconds(3));
        EXPECT_EQ(Switch()->checkState(), Qt::Unchecked) << jobDone;
        EXPECT_EQ(EnhanceTaskQueue::Instance().GetState(video->GetIDString()), EnhanceTaskQueue::None) << jobDone;
        EXPECT_EQ(video->GetEnhanceLevel(), 0) << jobDone;
        EXPECT_EQ(video->GetPlaybackDecodePath(), Video()) << jobDone;
        // Nothing of what the tick made is left in the draft.
        ASSERT_TRUE(QDir(EnhanceFolder()).exists()) << qPrintable(EnhanceFolder());
        EXPECT_EQ(QDir(EnhanceFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{}) << jobDone;
        // Selected again, it reads as it is.
        draft->SelectTrackClip({});
        draft->SelectTrackClip({video});
        EXPECT_EQ(Switch()->checkState(), Qt::Unchecked) << jobDone;
    }

    // Enhanced before this selection: the failed choice leaves it at HD, and the switch and the level say so.
    auto* video = dynamic_cast<U7VideoClip*>(draft.Add(Video()));
    draft->SelectTrackClip({video});
    level()->setCurrentIndex(0);
    Tick();
    ASSERT_TRUE(WaitUntil([&] { return video->GetEnhanceLevel() == 1; }, std::chrono::minutes(1)));
    ASSERT_TRUE(WaitUntil([&] { return !Status()->isVisible(); }));
    draft->SelectTrackClip({});
    draft->SelectTrackClip({video});
    level()->setCurrentIndex(1);
    EXPECT_EQ(Switch()->checkState(), Qt::Checked);
    EXPECT_EQ(level()->currentIndex(), 0);
    EXPECT_EQ(video->GetEnhanceLevel(), 1);
    EXPECT_TRUE(video->GetPlaybackDecodePath().contains("enhance"));
    EXPECT_TRUE(QFileInfo(video->GetPlaybackDecodePath()).isFile());
}

} // namespace
