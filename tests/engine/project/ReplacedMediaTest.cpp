#include "DraftFixture.h"

#include "clipmodel/U7Track.h"
#include "clipmodel/U7TrackClip.h"
#include "playback/U7Muxer.h"

#include <QFile>
#include <QFileInfo>

namespace {

/// A draft whose media are put in the place of others of another length, while it is closed or open, and exported.
class ReplacedMedia : public DraftFixture {
protected:
    ReplacedMedia() { draft->InitializeOutput(nullptr); }
    ~ReplacedMedia() override { draft->UninitializeOutput(); }

    /// Exports the whole draft: the file that it could not read, or "done" when the film was made.
    std::string Export()
    {
        QFile::remove(film);
        U7Muxer muxer(*draft.Cutter(), film, {.resolution = ExportResolution::Res480P});
        int progress = 0;
        do
            progress = muxer.StepMux(false);
        while (progress >= 0 && progress < U7Muxer::kFinished);
        if (progress == U7Muxer::kFinished && QFileInfo(film).size() > 0)
            return "done";
        return muxer.UnreadMedia().isEmpty() ? "failed naming nothing" : muxer.UnreadMedia().toStdString();
    }

    const QString film = test::ScratchPath("成片/film.mp4");
};

/// Puts `replacement` in the place of `file`, as a new file of the same name.
void Replace(const QString& file, const QString& replacement)
{
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QFile::copy(replacement, file));
}

struct Replacement {
    const char* name;
    /// The file a clip takes, and one of the same kind to put in its place.
    QString (*original)(const QString& name);
    QString (*replacement)(const QString& name);
    bool fails;
};

QString Video(const QString& name, int frames)
{
    return test::MakeVideo(name, {.frames = frames, .sound = "sine=440"});
}

QString Sound(const QString& name, double seconds)
{
    return test::MakeSound(name, seconds, "sine=440", {"-c:a", "aac"});
}

// Shorter by a second fails; shorter by a frame, which the clip may go on holding, as long, or longer does not.
const Replacement kReplacements[] = {
    {"AShorterVideo", [](const QString& n) { return Video(n + ".mp4", 60); },
     [](const QString& n) { return Video(n + ".new.mp4", 30); }, true},
    {"AVideoAFrameShorter", [](const QString& n) { return Video(n + ".mp4", 60); },
     [](const QString& n) { return Video(n + ".new.mp4", 59); }, false},
    {"AnotherVideoAsLong", [](const QString& n) { return Video(n + ".mp4", 60); },
     [](const QString& n) {
         return test::MakeVideo(n + ".new.mp4", {.frames = 60, .options = {"-vf", "negate"}});
     },
     false},
    {"ALongerVideo", [](const QString& n) { return Video(n + ".mp4", 60); },
     [](const QString& n) { return Video(n + ".new.mp4", 90); }, false},
    {"AShorterSound", [](const QString& n) { return Sound(n + ".m4a", 2); },
     [](const QString& n) { return Sound(n + ".new.m4a", 1); }, true},
    {"ASoundAFrameShorter", [](const QString& n) { return Sound(n + ".m4a", 2); },
     [](const QString& n) { return Sound(n + ".new.m4a", 1.967); }, false},
    {"ALongerSound", [](const QString& n) { return Sound(n + ".m4a", 2); },
     [](const QString& n) { return Sound(n + ".new.m4a", 3); }, false},
};

class ReplacedWhileClosed : public ReplacedMedia, public testing::WithParamInterface<Replacement> {};

} // namespace

TEST_P(ReplacedWhileClosed, FailsTheExportNamingTheFileOnlyWhenTheFileGotShorter)
{
    const Replacement& replacement = GetParam();
    const QString media = replacement.original(replacement.name);
    ASSERT_TRUE(draft.Add(media));
    ASSERT_TRUE(manager.SaveProject());
    manager.CloseProject();
    Replace(media, replacement.replacement(replacement.name));

    ASSERT_EQ(Reopen(), LoadError::None);
    ASSERT_EQ(draft->GetTrackCount(), 1);
    EXPECT_EQ(Export(), replacement.fails ? media.toStdString() : "done");
}

INSTANTIATE_TEST_SUITE_P(Files, ReplacedWhileClosed, testing::ValuesIn(kReplacements),
                         [](const auto& info) { return std::string(info.param.name); });

// The clips that an edit makes of one whose file got shorter while the draft was closed read past its end as it did.
TEST_F(ReplacedMedia, EditsOfAClipWhoseFileGotShorterWhileClosedStillFailTheExport)
{
    const struct {
        const char* name;
        QString (*make)(const QString& name);
        void (*edit)(test::Draft& draft, U7TrackClip* clip);
    } kEdits[] = {
        {"a video split", [](const QString& n) { return Video(n + ".mp4", 60); },
         [](test::Draft& draft, U7TrackClip* clip) { draft->CutClip(test::Frame(15), {clip}, U7Cutter::kCutSplit); }},
        {"a sound split", [](const QString& n) { return Sound(n + ".m4a", 2); },
         [](test::Draft& draft, U7TrackClip* clip) { draft->CutClip(test::Frame(15), {clip}, U7Cutter::kCutSplit); }},
        {"a video's removal undone", [](const QString& n) { return Video(n + ".mp4", 60); },
         [](test::Draft& draft, U7TrackClip* clip) {
             draft->RemoveClip({clip}, {});
             draft.Undo();
         }},
    };
    for (const auto& [name, make, edit] : kEdits) {
        SCOPED_TRACE(name);
        const QString media = make(name);
        const QString shorter = name + QStringLiteral(" shorter");
        ASSERT_TRUE(draft.Add(media));
        ASSERT_TRUE(manager.SaveProject());
        manager.CloseProject();
        Replace(media, media.endsWith(".mp4") ? Video(shorter + ".mp4", 30) : Sound(shorter + ".m4a", 1));
        ASSERT_EQ(Reopen(), LoadError::None);
        ASSERT_EQ(draft->GetTrackCount(), 1);
        edit(draft, draft->GetTrack(0)->GetClip(0));
        EXPECT_EQ(Export(), media.toStdString());
        draft->RemoveTrack(0);
    }
}

TEST_F(ReplacedMedia, AnUnchangedDraftExportsAfterItsReopening)
{
    ASSERT_TRUE(draft.Add(Video("film.mp4", 60)));
    ASSERT_TRUE(draft.Add(Sound("music.m4a", 2)));
    ASSERT_TRUE(manager.SaveProject());
    manager.CloseProject();
    ASSERT_EQ(Reopen(), LoadError::None);
    EXPECT_EQ(Export(), "done");
}

// The picture is as long as before; only the sound was cut.
TEST_F(ReplacedMedia, AVideoWhoseSoundAloneGotShorterWhileOpenFailsTheExportNamingIt)
{
    const QString media = Video("film.mp4", 60);
    ASSERT_TRUE(draft.Add(media));
    Replace(media,
            test::MakeVideo("cut sound.mp4", {.frames = 60, .sound = "sine=440", .options = {"-af", "atrim=end=1"}}));
    EXPECT_EQ(Export(), media.toStdString());
}

TEST_F(ReplacedMedia, APieceCutOffAVideoWhoseSoundAloneGotShorterWhileOpenFailsTheExport)
{
    const QString media = Video("film.mp4", 60);
    U7TrackClip* clip = draft.Add(media);
    ASSERT_TRUE(clip);
    Replace(media,
            test::MakeVideo("cut sound.mp4", {.frames = 60, .sound = "sine=440", .options = {"-af", "atrim=end=1"}}));
    draft->CutClip(test::Frame(15), {clip}, U7Cutter::kCutSplit);
    ASSERT_EQ(draft->GetTrack(0)->GetClipCount(), 2);
    EXPECT_EQ(Export(), media.toStdString());
}
