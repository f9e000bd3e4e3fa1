/*
 * Shared ground for the editing tests: a fixture with a draft, its cutter and ready rows of clips,
 * plus checks that wrap an edit. The checks compare the saved document before and after the edit,
 * and after undo and redo, so any saved difference counts. Frame numbers are used for positions,
 * and a test video is 60 frames long.
 */
#pragma once

#include "clipmodel/StreamIO.h"
#include "editing/MaterialRecord.h"
#include "editing/SceneInvariants.h"
#include "editing/TransitionRecord.h"
#include "editing/U7CommandManager.h"
#include "plugins/U7Transition.h"
#include "session/U7TemplateScene.h"
#include "support/Draft.h"
#include "support/Media.h"
#include "support/Sandbox.h"

#include <gmock/gmock.h>

using test::Frame;

// Fetches the instance anew on each call, so no reference to a destroyed manager is kept.
inline U7CommandManager& History()
{
    return *U7CommandManager::Instance();
}

/// What the timeline puts on the clipboard for those clips.
inline QByteArray Copy(const std::vector<U7TrackClip*>& clips, int version = 2)
{
    // The order of the writes is the format, and each list is preceded by its count. Version 1
    // ends after the clips and has neither label colours nor transitions.
    QByteArray data;
    RecordStream stream(&data);
    StreamWriter write(stream);
    std::vector<const U7TrackClip*> joined;
    write.Count(clips.size());
    for (const U7TrackClip* clip : clips) {
        MaterialRecord::Write(stream, clip->GetMaterial());
        if (version >= 2)
            write(clip->GetUserLabelColor());
        clip->serialize(stream);
        // A transition is copied only if the clip after it is copied too. For two joined clips
        // that is one record; for the first clip alone it is none.
        if (const U7Transition* out = clip->GetTransition(false);
            out && std::count(clips.begin(), clips.end(), out->SecondTrackClip()))
            joined.push_back(clip);
    }
    if (version < 2)
        return data;
    write.Count(joined.size());
    for (const U7TrackClip* clip : joined) {
        const auto record = TransitionRecord::Of(*clip->GetTransition(false));
        // The record names its first clip by track index and start position, not by its place in
        // the list.
        write(clip->GetTrack()->GetIndex(), clip->GetTrackPos().toNormalTime(), record.length);
        MaterialRecord::Write(stream, record.material);
        write.Count(record.parameters.size());
        for (const auto& [key, value] : record.parameters)
            write(QString::fromStdString(key), QString::fromStdString(value));
    }
    return data;
}

/// Shows only where two saved documents part, as they are too long to print whole.
inline testing::AssertionResult SameDocument(const std::string& actual, const std::string& expected)
{
    if (actual == expected)
        return testing::AssertionSuccess();
    // If one text is the beginning of the other, this is the shorter length, so substr stays in
    // range for both. A difference at 500 shows the characters from 420 to 659.
    const auto first =
        std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end()).first - actual.begin();
    const auto around = [first](const std::string& text) { return text.substr(std::max(first - 80, 0L), 240); };
    return testing::AssertionFailure() << "\n     is: " << around(actual) << "\nbut was: " << around(expected);
}

class EditingTest : public testing::Test {
protected:
    EditingTest()
    {
        QObject::connect(cutter, &U7Cutter::timelinePrompt, &listener,
                         [this](const QString& text) { prompts << text; });
    }

    /// Two seconds, with sound.
    static QString Video()
    {
        // Made on the first call and then shared by all tests of the run.
        static const QString path = test::MakeVideo("video.mp4", {.sound = "sine=440"});
        return path;
    }

    /// A template file of one track of videos starting at those frames. The draft must be empty, and is fresh again
    /// afterwards.
    QString MakeTemplate(const std::vector<int>& starts = {0})
    {
        const QString path = test::ScratchPath("template.tpl");
        Row(starts);
        U7TemplateScene scene(path);
        int progress = 0;
        // Saving goes on in steps. Stopping on failure as well lets the expectation below report
        // it instead of looping forever.
        while (progress != U7TemplateScene::kFinished && progress != U7TemplateScene::kFailed)
            progress = scene.StepSaveTemplate(false);
        EXPECT_EQ(progress, U7TemplateScene::kFinished);
        // Each added clip is a step of its own, so starts of {0, 60} take two undos. Clearing the
        // history then removes the redo steps as well.
        for (std::size_t added = 0; added < starts.size(); ++added)
            draft.Undo();
        History().ClearAllCommands();
        return path;
    }

    /// Videos on one new track, starting at those frames.
    std::vector<U7TrackClip*> Row(const std::vector<int>& starts)
    {
        std::vector<U7TrackClip*> clips;
        // The first clip creates the track, and the others are added to it by its index.
        for (const int start : starts)
            clips.push_back(draft.Add(Video(), Frame(start),
                                      clips.empty() ? test::Draft::kNewTrack : clips[0]->GetTrack()->GetIndex()));
        return clips;
    }

    /// "0-60 ~ 60-120 ~ 120-180".
    std::vector<U7TrackClip*> JoinedRow()
    {
        const auto clips = Row({0, 60, 120});
        // The two lengths differ, so a test can tell the joins apart.
        draft.AddFade(clips[0])->SetTimeLen(700);
        draft.AddFade(clips[1])->SetTimeLen(300);
        return clips;
    }

    /// The edit gives that layout as one undo step, which undo and redo repeat exactly. Clips may be new
    /// objects afterwards.
    void ExpectStep(const std::function<void()>& edit, const std::string& layout)
    {
        // The document must change, and a single undo must bring it all back, so an edit that
        // records two steps fails. The edit is in place again at the end; a caller that wants the
        // old state has to undo it.
        const std::string before = draft.Saved();
        edit();
        EXPECT_EQ(draft.Layout(), layout);
        EXPECT_THAT(SceneInvariants::Check(*cutter).join("; ").toStdString(), "");
        const std::string after = draft.Saved();
        EXPECT_NE(after, before);
        draft.Undo();
        EXPECT_TRUE(SameDocument(draft.Saved(), before));
        draft.Redo();
        EXPECT_TRUE(SameDocument(draft.Saved(), after));
    }

    void ExpectStep(U7CommandBase* command, const std::string& layout)
    {
        ExpectStep([&] { EXPECT_TRUE(draft.Run(command)); }, layout);
    }

    /// The edit changes nothing and records nothing.
    void ExpectRefused(const std::function<void()>& edit)
    {
        // Without this, an earlier step would keep CanUndo true. Steps made before this call can
        // therefore no longer be undone afterwards.
        History().ClearAllCommands();
        const std::string before = draft.Saved();
        edit();
        EXPECT_TRUE(SameDocument(draft.Saved(), before));
        EXPECT_FALSE(History().CanUndo());
    }

    // Here the command must also report the refusal by returning false.
    void ExpectRefused(U7CommandBase* command)
    {
        ExpectRefused([&] { EXPECT_FALSE(draft.Run(command)); });
    }

    /// Adds the name to `events` whenever the signal is sent.
    void Listen(auto signal, const QString& name)
    {
        // The signal's arguments are dropped; only the name and the order of arrival are kept.
        QObject::connect(cutter, signal, &listener, [this, name] { events << name; });
    }
    // Empties the list as well, so the next call returns only what was sent since.
    std::string TakeEvents() { return std::exchange(events, {}).join(' ').toStdString(); }

    test::Draft draft;
    // Initialised from the draft, so it has to be declared after it.
    U7Cutter* const cutter = draft.Cutter();
    QStringList prompts;
    QStringList events;
    // Declared last and so destroyed first, which ends the connections before the lists they write
    // to are gone.
    QObject listener;
};
