/*
 * Runs template clips through playing, mixing, hit testing, replacing media, saving and loading.
 * The template used holds 60 frames of numbered video followed by 30 frames of a numbered picture
 * on track 0, and music on track 1, so a picture's number or a sound's level tells which part was
 * reached. The last tests leave the clip aside and work on the block of packed media, written to a
 * device and read back after a rewind.
 */
#include "ClipTest.h"

#include "PlatformWindow.h"
#include "clipmodel/SceneDocument.h"
#include "clips/U7TemplateClip.h"
#include "clips/U7VideoClip.h"
#include "compositor/U7VideoOutputBase.h"
#include "playback/sound/U7SoundCompositor.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QtEndian>

using namespace U7TemplateUtil;

namespace {

class Template : public ClipTest {
protected:
    // The start at frame 301 keeps timeline time and the scene's own time apart: a mix-up of the
    // two would show a wrong number. The picture number lets two templates in one draft be told
    // apart.
    U7TemplateClip& AddTemplate(const QString& name = "opening.tpl", int pictureNumber = 77)
    {
        return Add<U7TemplateClip>(ResourceType::Template, MakeTemplate(name, pictureNumber), Frame(301));
    }

    /// The number of the picture that the template's video track shows `offset` frames into the clip.
    static int Shown(U7TemplateClip& clip, int offset)
    {
        const U7Time time = clip.GetTrackPos() + Frame(offset);
        clip.Play(time.toNormalTime(), PlayContent::Video);
        // Looks up the clip that the scene shows at this moment, so the offset must lie inside the
        // template: before its start there is no clip to take.
        auto& picture = dynamic_cast<U7ImageInterface&>(*clip.GetPreviewClips(time).at(0));
        return test::NumberOf(picture.GetPlayFrame().ToQImage());
    }

    // The loudest sample ten frames into the clip. A block without samples gives -1, so that a
    // clip that is muted, with level 0, differs from one that gives no sound at all.
    static int Level(U7TemplateClip& clip, int trackIndex)
    {
        clip.PlayAudio((clip.GetTrackPos() + Frame(10)).toNormalTime());
        const U7Audio block = dynamic_cast<U7AudioInterface&>(*clip.GetTemplateClip(trackIndex, 0)).GetPlayAudio();
        return block.SampleCount() > 0 ? std::ranges::max(block.Values()) : -1;
    }
};

TEST_F(Template, PlaysItsSceneFromItsOwnPlaceOnTheTimeline)
{
    auto& clip = AddTemplate();
    EXPECT_EQ(clip.GetDuration(), Frame(90));
    EXPECT_THAT(clip.GetPreviewClips(Frame(300)), testing::IsEmpty());
    // Offsets 0 to 59 show the video's own frame numbers, and at 60 the picture numbered 77 takes
    // over.
    EXPECT_EQ(Shown(clip, 0), 0);
    EXPECT_EQ(Shown(clip, 59), 59);
    EXPECT_EQ(Shown(clip, 60), 77);
    // 1080 * 9 / 16 is 607.5, cut down to 607: the scene is upright and is fitted by its height.
    EXPECT_EQ(clip.GetImageSize(1920, 1080), std::pair(607, 1080));
    ASSERT_EQ(clip.GetVideoFirstImages().size(), 2u);
    EXPECT_EQ(clip.GetVideoFirstImages()[0].image.size(), QSize(80, 45));

    // The start moves 30 frames later while the scene stays where it was on the timeline, which
    // trims the front: offset 5 now shows frame 30 + 5 = 35.
    clip.ChangeTrackPos(Frame(331), true);
    EXPECT_EQ(Shown(clip, 5), 35);
}

TEST_F(Template, ItsVideosSoundAndItsMusicAreMixed)
{
    auto& clip = AddTemplate();
    // The mix comes near the sum of both levels only if both sounds are in it. A tenth is allowed,
    // as the loudest samples of the two need not fall together.
    const int apart = Level(clip, 0) + Level(clip, 1);
    m_draft->Play((clip.GetTrackPos() + Frame(11)).toNormalTime(), PlayContent::Audio);
    EXPECT_NEAR(std::ranges::max(U7SoundCompositorCPU().MixClips(m_draft->GetPlayClips()).Values()), apart, apart / 10);
}

TEST_F(Template, IsHitFromItsFirstFrameWhereItsKeysPutIt)
{
    auto& clip = AddTemplate();
    ASSERT_TRUE(m_draft->InitializeOutput(std::make_shared<platform::NativeWindow>(0, QSize(640, 360))));
    const U7VideoOutputBase* output = m_draft->GetOutput();
    Edit(clip, {{"0", "0|0,2,0,0|0,30,5000|0"}});
    QPoint corners[U7TrackClip::kRectPointCount];
    clip.GetRectPoints(clip.GetTrackPos().toNormalTime(), corners, output);
    // Opposite corners give the centre, taken at the clip's first frame. The keys have moved the
    // clip by offset 30, so the same point then misses it; at offset -1 the clip has not begun.
    const QPoint centre = (corners[0] + corners[2]) / 2;

    const auto hitAt = [&](int offset) {
        return clip.HitTest(centre.x(), centre.y(), clip.GetTrackPos() + Frame(offset), output);
    };
    EXPECT_EQ(hitAt(-1), nullptr);
    EXPECT_EQ(hitAt(0), &clip);
    EXPECT_EQ(hitAt(30), nullptr);
}

TEST_F(Template, ReplacesASlotOnlyWithMediaThatCanFillIt)
{
    auto& clip = AddTemplate();
    Edit(clip, {{"tpl_volume", "0"}});
    const QString own = clip.GetResourceFile(0, 0);
    const QString longer = test::MakeVideo("long.mp4", {.frames = 90, .sound = "sine=440"});
    // Each row fails for one reason: a sound for a video's slot, 30 frames for a slot of 60, a
    // file that is no picture, a clip index that does not exist, and a video for the music track.
    // The slot is checked after all of them, since a refusal must leave its file as it was.
    const struct {
        int track, clip;
        QString path;
        ResourceType type;
        int result;
    } refused[] = {
        {0, 0, test::MakeSound("a.wav", 5), ResourceType::Audio, U7TemplateClip::kWrongMediaType},
        {0, 0, test::MakeVideo("short.mp4", {.frames = 30}), ResourceType::Video, U7TemplateClip::kMediaTooShort},
        {0, 0, test::WriteFile(test::ScratchPath("bad.png"), "x"), ResourceType::Decal, U7TemplateClip::kReplaceFailed},
        {0, 9, longer, ResourceType::Video, U7TemplateClip::kReplaceFailed},
        {1, 0, longer, ResourceType::Video, U7TemplateClip::kReplaceFailed},
    };
    for (const auto& [track, index, path, type, result] : refused)
        EXPECT_EQ(clip.Replace(track, index, path, type), result) << path.toStdString();
    EXPECT_EQ(clip.GetResourceFile(0, 0), own);
    EXPECT_FALSE(clip.HasReplaced(0, 0));

    // The new video has 90 frames and is cut to the slot's 60. The template's volume was set to 0
    // before the replacement and must hold for the new video too.
    ASSERT_EQ(clip.Replace(0, 0, longer, ResourceType::Video), U7TemplateClip::kReplaced);
    EXPECT_TRUE(clip.HasReplaced(0, 0));
    EXPECT_EQ(clip.GetTemplateClip(0, 0)->GetDuration(), Frame(60));
    EXPECT_EQ(Level(clip, 0), 0) << "a muted template stays muted";
    EXPECT_GT(Level(clip, 1), 1000) << "its music has a volume of its own";
}

TEST_F(Template, TheDraftHoldsEachTemplatesOwnMediaAlsoAfterAnUndoneReplacement)
{
    auto& first = AddTemplate("first.tpl", 11);
    const QString secondId = AddTemplate("second.tpl", 22).GetIDString();
    const QString own = first.GetResourceFile(0, 1);
    const QString usersVideo = test::MakeVideo("mine.mp4");
    ASSERT_EQ(first.Replace(0, 0, usersVideo, ResourceType::Video), 0);
    // The picture is replaced and then put back. The draft must still save the template's own
    // file, though the slot pointed elsewhere in between.
    ASSERT_EQ(first.Replace(0, 1, test::MakePicture("mine.png"), ResourceType::Decal), 0);
    ASSERT_EQ(first.Replace(0, 1, own, ResourceType::Decal), 0);

    // The inner reopening removes both templates and their unpacked media, so the outer one can
    // draw only on what the draft itself holds. Offset 70 lies in the picture, hence 11 and 22,
    // while the user's video keeps its own path.
    auto& reopened = Reopened(Reopened(first, [] {
        for (const char* name : {"first.tpl", "second.tpl"}) {
            QFile::remove(test::ScratchPath(name));
            QDir(test::ScratchPath(name + QString("-media"))).removeRecursively();
        }
    }));
    EXPECT_FALSE(QFileInfo::exists(own));
    EXPECT_EQ(Shown(reopened, 70), 11);
    EXPECT_EQ(reopened.GetResourceFile(0, 0), usersVideo);
    EXPECT_EQ(test::NumberOf(reopened.GetVideoFirstImages().at(1).image), 11);
    EXPECT_EQ(Shown(dynamic_cast<U7TemplateClip&>(*m_draft->FindClip(secondId)), 70), 22);
}

TEST_F(Template, AMissingOrDamagedFileIsRefused)
{
    const QByteArray whole = test::ReadFile(MakeTemplate("whole.tpl"));
    // The bytes before the document: the first three are the signature and the next three the
    // version, as the changes below use them. At this offset stands the document's length, four
    // bytes with the lowest first, and then the document.
    constexpr int kDocumentStart = 3 + 3 + 20 + 16;
    // In turn: an empty file, a wrong signature, a document length of 2147483647 that runs far
    // past the end, a spoilt first byte of the document, half a file, and a file one byte short. A
    // failure prints the index in this list.
    const QByteArray damaged[] = {
        {},
        "CPL" + whole.mid(3),
        QByteArray(whole).replace(kDocumentStart, 4, "\xff\xff\xff\x7f"),
        QByteArray(whole).replace(kDocumentStart + 4, 1, "?"),
        whole.left(whole.size() / 2),
        whole.chopped(1),
    };
    const auto initializes = [](const QString& path) {
        const U7Material material(ResourceType::Template, path, "template");
        return U7TemplateClip(&material).Initialize(kCanvas);
    };
    EXPECT_FALSE(initializes(test::ScratchPath("missing.tpl")));
    for (const QByteArray& contents : damaged)
        EXPECT_FALSE(initializes(test::WriteFile(test::ScratchPath("damaged.tpl"), contents))) << &contents - damaged;

    const qsizetype thumbnail = kDocumentStart + 4 + qFromLittleEndian<qint32>(whole.constData() + kDocumentStart);
    // The older version has one more block, put in four bytes after the document's end: a length
    // of 3 and three letters, 7 bytes in all. The count is passed because the text holds zero
    // bytes, at which it would otherwise end.
    const QByteArray firstVersion = QByteArray(whole).insert(thumbnail + 4, "\3\0\0\0old", 7).replace(3, 3, "001");
    EXPECT_TRUE(initializes(test::WriteFile(test::ScratchPath("old.tpl"), firstVersion)));
}

TEST(TemplateMedia, AreUnpackedInsideTheFolderAndReplaceNothing)
{
    QBuffer block;
    block.open(QIODevice::ReadWrite);
    // These names try to leave the folder by a parent step, by backslashes and by an absolute
    // path, and the last is no file name at all. Three end in x.png, which is also present
    // already, so each entry needs a file name of its own.
    const std::string names[] = {"../x.png", "a\\b\\x.png", "/tmp/x.png", ".."};
    WriteInt32(block, std::size(names));
    for (const std::string& name : names) {
        for (const std::string& field : {name, name, "data of " + name})
            WriteTextBlock(block, field);
    }
    block.seek(0);

    QString folder = test::ScratchPath("unpacked");
    const QString present = test::WriteFile(folder + "/x.png", "present");
    ResourceMap files;
    ASSERT_TRUE(LoadResource(block, folder, files));
    ASSERT_EQ(files.size(), std::size(names));
    for (const auto& [name, path] : files) {
        // Canonical paths resolve parent steps and links, so this compares where the file really
        // lies and not how its path is spelt.
        EXPECT_EQ(QFileInfo(path).canonicalPath(), QFileInfo(folder).canonicalFilePath());
        EXPECT_EQ(test::ReadFile(path), "data of " + name.toUtf8());
    }
    EXPECT_EQ(test::ReadFile(present), "present");
}

TEST(TemplateMedia, AnEmptyOrMissingFileKeepsTheBlockReadableAndAFullDiskFailsIt)
{
    const QByteArray large(3 << 20, 'v');
    // The names sort the empty and the missing file before the large one, whose contents must
    // still read back whole after them.
    const ResourceMap media = {{test::WriteFile(test::ScratchPath("a-empty.png"), {}), "0"},
                               {test::ScratchPath("b-missing.png"), "1"},
                               {test::WriteFile(test::ScratchPath("c-large.mp4"), large), "2"}};
    QString folder = test::ScratchPath("unpacked");
    QFile block(test::ScratchPath("block"));
    ASSERT_TRUE(block.open(QIODevice::ReadWrite));
    ASSERT_TRUE(SaveResources(media, folder, block));
    block.seek(0);
    ResourceMap files;
    ASSERT_TRUE(LoadResource(block, folder, files));
    EXPECT_TRUE(test::ReadFile(files.at("2")) == large);

    // The disk takes one mebibyte from here to the end of the test, less than the large file's
    // three. Unpacking and packing must both report the failure, and the block is rewound before
    // each.
    const test::FullDisk full(1 << 20);
    block.seek(0);
    EXPECT_FALSE(LoadResource(block, folder, files));
    block.seek(0);
    EXPECT_FALSE(SaveResources(media, folder, block));
}

} // namespace
