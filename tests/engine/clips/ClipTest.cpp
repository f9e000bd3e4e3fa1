/*
 * Makes the media and carries out the fixture steps that the clip tests share. MakeGif and
 * MakeTemplate write scratch files from numbered pictures, so a test can tell by the number which
 * picture it is shown. AddClip puts a file into the draft and then moves the clip to its position.
 * Reopen saves the project, takes the engine down and up again and looks the clip up by its id, so
 * a reference obtained before it must give way to the one it returns.
 */
#include "ClipTest.h"

#include "clipmodel/SceneDocument.h"
#include "clips/U7TemplateUtil.h"
#include "clips/U7VideoClip.h"
#include "project/ClipFactory.h"
#include "session/U7ProjectManager.h"
#include "session/U7VideoAPI.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace {

ClipData TemplateRecord(ResourceType type, const char* resource, std::int64_t position, std::int64_t duration)
{
    ClipData clip;
    clip.type = static_cast<int>(type);
    clip.subType = static_cast<int>(ResourceSubType::Local);
    clip.duration = clip.scaledDuration = duration;
    clip.trackPos = position;
    clip.media_path = resource;
    clip.resource_id = U7Material::kNoResourceId;
    return clip;
}

} // namespace

QString MakeGif(const QString& name, int first)
{
    const QSize size(160, 90);
    QByteArray frames;
    for (int number = 0; number < 5; ++number) {
        const QImage picture = test::NumberedPicture(size, first + number).convertToFormat(QImage::Format_RGBA8888);
        frames.append(reinterpret_cast<const char*>(picture.constBits()), picture.sizeInBytes());
    }
    const QString path = test::ScratchPath(name);
    // The input is five pictures at 0, 100, 200, 300 and 400 ms. Dropping numbers 2 and 3 leaves
    // 0, 100 and 400 ms, and vfr keeps those times instead of filling the gap, so the second
    // picture stays for 300 ms. Nothing follows the last one to end it, so final_delay gives it 10
    // hundredths of a second.
    test::Ffmpeg({"-f", "rawvideo", "-pix_fmt", "rgba", "-s", "160x90", "-r", "10", "-i", "-", "-vf",
                  "select='not(between(n,2,3))'", "-vsync", "vfr", "-final_delay", "10", path},
                 frames);
    return path;
}

QString MakeTemplate(const QString& name, int pictureNumber)
{
    SceneDocument document;
    document.preview_settings = {360, 640};
    document.tracks.resize(2);
    document.tracks[0].type = static_cast<int>(ResourceType::Video);
    document.tracks[0].clips = {TemplateRecord(ResourceType::Video, "0", 0, 2000),
                                TemplateRecord(ResourceType::Decal, "1", 2000, 1000)};
    document.tracks[1].index = 1;
    document.tracks[1].type = static_cast<int>(ResourceType::Audio);
    document.tracks[1].clips = {TemplateRecord(ResourceType::Audio, "2", 0, 3000)};

    const QString folder = name + "-media/";
    // Both copies are called media, so only their folders, a and b, tell them apart.
    const auto asSameName = [&](const QString& file, const QString& subFolder) {
        return test::WriteFile(test::ScratchPath(folder + subFolder + "/media"), test::ReadFile(file));
    };
    // The values on the right must match the resource names given to the clip records above.
    const U7TemplateUtil::ResourceMap media = {
        {asSameName(test::MakeVideo(folder + "video.mp4", {.sound = "sine=440"}), "a"), "0"},
        {asSameName(test::MakePicture(folder + "picture.png", {160, 90}, pictureNumber), "b"), "1"},
        {test::MakeSound(folder + "music.wav", 3), "2"},
    };

    QFile file(test::ScratchPath(name));
    file.open(QIODevice::WriteOnly);
    file.write("TPL002" + QByteArray(20 + 8 + 4 + 4, '\0'));
    QString downloads;
    U7TemplateUtil::WriteTextBlock(file, SceneDocumentToText(document));
    U7TemplateUtil::WriteTextBlock(file, "");
    U7TemplateUtil::SaveResources(media, downloads, file);
    U7TemplateUtil::SaveVideoFirstFrames({{0, 0, 2000, test::NumberedPicture({80, 45}, 0)}, {0, 1, 1000, {}}}, file);
    return file.fileName();
}

ClipTest::ClipTest()
{
    U7VideoClip::SetGenProxyVideo(false);
}

U7TrackClip& ClipTest::AddClip(ResourceType type, const QString& path, U7Time position)
{
    const U7Material material(type, path, QFileInfo(path).fileName());
    U7TrackClip* clip = m_draft.Add(material);
    if (!clip)
        throw std::runtime_error("the draft refused " + path.toStdString());
    // The editor adds a style as a text clip; decorated-letter clips come from existing drafts.
    if (type == ResourceType::Decoratedletter) {
        auto letters = GenerateTrackClip(&material);
        letters->Initialize(kCanvas);
        m_draft->ClearSelectClip();
        // The track takes over the new clip, so the old pointer gives way to the result before
        // anything else uses it.
        clip = clip->GetTrack()->ReplaceClip(clip, std::move(letters));
    }
    clip->GetTrack()->MoveClip(clip, position);
    return *clip;
}

U7TrackClip& ClipTest::Reopen(const QString& clipId, const std::function<void()>& whileClosed)
{
    const QString folder = U7ProjectManager::Instance().GetProjectPath();
    EXPECT_TRUE(U7ProjectManager::Instance().SaveProject());
    U7VideoAPI::Uninitialize();
    // Runs while the engine is down, so a test can change files on disk before the draft is read
    // again.
    if (whileClosed)
        whileClosed();
    U7VideoAPI::Initialize("1.5.0.0", "200");
    EXPECT_EQ(U7ProjectManager::Instance().OpenProject(folder, {}), U7Scene::LoadError::None);
    if (U7TrackClip* clip = m_draft->FindClip(clipId))
        return *clip;
    throw std::runtime_error("the reopened draft has lost the clip");
}
