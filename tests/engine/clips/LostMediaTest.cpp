/*
 * Checks what a clip does when its media file is damaged, moved away or removed while open. The
 * parameterised tests take a video, a still picture and an animation through the same steps, with
 * files made inside the test body by the table's functions. A lost clip must still initialise,
 * answer calls for pictures with empty ones, and keep its place, length and parameters until its
 * file is back.
 */
#include "ClipTest.h"

#include "Audio/U7AudioClip.h"
#include "clips/U7DecalClip.h"
#include "clips/U7VideoClip.h"
#include "media/DecoderPool.h"
#include "project/ClipFactory.h"

#include <QFile>
#include <QFileInfo>

namespace {

struct Medium {
    const char* name;
    ResourceType type;
    std::function<QString()> make;
};

const Medium kMedia[] = {
    {"Video", ResourceType::Video, [] { return test::MakeVideo("a.mp4", {.sound = "sine=440"}); }},
    {"Picture", ResourceType::Decal, [] { return test::MakePicture("a.png"); }},
    {"Animation", ResourceType::Decal, [] { return MakeGif("a.gif"); }},
};

// Suits only a clip whose file cannot be read, as all three pictures must come back empty. It does
// not ask whether the clip counts as lost: callers check that themselves, in one case only after
// this use has made the clip try its file.
void UseEveryWay(VisualClip& clip)
{
    const U7Time time = clip.GetTrackPos() + Frame(5);
    clip.SetPlayPos(time);
    clip.Play(time.toNormalTime(), PlayContent::All);
    clip.GetPreviewImage(40);
    clip.GetPreviewImageDone();
    EXPECT_TRUE(clip.GetPlayFrame().IsEmpty());
    EXPECT_TRUE(clip.GetKeyFrame(time).IsEmpty());
    EXPECT_TRUE(clip.GetFirstFrame().IsEmpty());
}

class LostMedia : public ClipTest, public testing::WithParamInterface<Medium> {};

TEST_P(LostMedia, AFileThatDoesNotOpenGivesALostClipWithoutPictures)
{
    const QString path = GetParam().make();
    const QByteArray whole = test::ReadFile(path);
    // No bytes at all, a file that breaks off after twelve bytes, and 4000 bytes that are no
    // media. Each pass writes over the same path, so the good contents are read before the loop.
    for (const QByteArray& contents : {QByteArray(), whole.left(12), QByteArray(4000, 'x')}) {
        const U7Material material(GetParam().type, test::WriteFile(path, contents), "damaged");
        const auto clip = GenerateTrackClip(&material);
        ASSERT_TRUE(clip->Initialize(kCanvas));
        auto& visual = dynamic_cast<VisualClip&>(*clip);
        UseEveryWay(visual);
        EXPECT_TRUE(visual.IsMaterialLost()) << contents.size() << " bytes";
    }
}

TEST_P(LostMedia, ADraftKeepsTheClipWholeUntilItsFileIsRelinked)
{
    const QString path = GetParam().make();
    auto& clip = Add<VisualClip>(GetParam().type, path, Frame(40));
    clip.ChangeTrackPos(Frame(43), true);
    clip.SetDuration(Frame(30), true);
    AddKey(clip, U7TrackClip::kPositionId, 7);
    AddKey(clip, U7TrackClip::kScaleXId, 9);
    if (auto* video = dynamic_cast<U7VideoClip*>(&clip))
        video->SetAudioSplitted();
    // Taken while the file is still in place, since a lost clip has no first picture to compare
    // with later.
    const ParamMap params = FullMap(clip);
    const int firstNumber = test::NumberOf(clip.GetFirstFrame().ToQImage());

    const QString moved = test::ScratchPath("moved/" + QFileInfo(path).fileName());
    // The inner reopening loses the file; the outer one then reopens a draft whose clip was
    // already lost when it was saved. Anything a lost clip failed to save would be missing from
    // the parameters compared below.
    auto& lost = Reopened(Reopened(clip, [&] { QFile::rename(path, moved); }));
    EXPECT_TRUE(lost.IsMaterialLost());
    UseEveryWay(lost);
    EXPECT_THAT(FullMap(lost), testing::ContainerEq(params));

    // Relinking to a path without a file returns true as well, so the result does not tell whether
    // the medium opened; only IsMaterialLost does.
    EXPECT_TRUE(lost.RelinkMaterial({GetParam().type, test::ScratchPath("nowhere"), "none"}, kCanvas));
    EXPECT_TRUE(lost.IsMaterialLost());
    EXPECT_TRUE(lost.RelinkMaterial({GetParam().type, moved, "moved"}, kCanvas));
    EXPECT_FALSE(lost.IsMaterialLost());
    EXPECT_EQ(test::NumberOf(lost.GetFirstFrame().ToQImage()), firstNumber);
    EXPECT_EQ(lost.GetTrackPos(), Frame(43));
    EXPECT_EQ(lost.GetDuration(), Frame(30));
    EXPECT_THAT(FullMap(lost), testing::ContainerEq(params));
}

INSTANTIATE_TEST_SUITE_P(, LostMedia, testing::ValuesIn(kMedia), [](const auto& info) { return info.param.name; });

using LostSound = ClipTest;

TEST_F(LostSound, ADamagedFileGivesALostClipThatKeepsItsLengthThroughACut)
{
    const QString path = test::MakeSound("a.wav", 2);
    // The damaged file can no longer tell its length, so the clip must know it from the draft. Two
    // seconds are 60 frames, and the cut at frame 20 leaves 0-20 and 20-60.
    auto& lost = Reopened(Add<U7AudioClip>(ResourceType::Audio, path), [&] { test::WriteFile(path, "x"); });
    EXPECT_TRUE(lost.IsMaterialLost());
    m_draft->CutClip(Frame(20), {&lost}, U7Cutter::kCutSplit);
    EXPECT_EQ(m_draft.Layout(), "0-20 20-60");
}

using LostVideo = ClipTest;

TEST_F(LostVideo, AFileRemovedWhileOpenIsLostOnceItsDecoderClosesAndReturnsWithTheFile)
{
    const QString path = test::MakeVideo("a.mp4", {.sound = "sine=440"});
    auto& clip = Add<U7VideoClip>(ResourceType::Video, path);
    clip.Play(0, PlayContent::All);
    ASSERT_TRUE(QFile::rename(path, path + ".away"));

    const QString other = test::MakeVideo("b.mp4");
    // Playing opened the first clip's file before it was renamed. Playing as many other clips as
    // the pool usually holds pushes that decoder out, so the next use has to open the path again
    // and fails.
    for (std::size_t i = 0; i < DecoderPool::kUsualLimit; ++i)
        Add(ResourceType::Video, other).Play(0, PlayContent::Video);
    UseEveryWay(clip);
    EXPECT_TRUE(clip.IsMaterialLost());

    ASSERT_TRUE(QFile::rename(path + ".away", path));
    // No relinking is needed here: asking for a picture tries the path again, and that success
    // clears the lost state. The picture must therefore be asked for before the state is checked.
    EXPECT_EQ(test::NumberOf(clip.GetKeyFrame(Frame(9)).ToQImage()), 9);
    EXPECT_FALSE(clip.IsMaterialLost());
}

} // namespace
