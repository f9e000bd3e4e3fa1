/*
 * Sets up a scene that can be drawn and read back without a running application. Each way of
 * adding a clip ends in `Place`, which sets the clip up, puts it on a track and counts the scene's
 * length again. Drawing goes through `Compose`, which first moves the clips to the time and then
 * hands them to the video output; `Render` adds the copy back into an image. Failing to start the
 * output or to make a clip from a material ends the process through `qFatal`.
 */
#include "support/EngineStage.h"

#include "clipmodel/SceneDocument.h"
#include "clipmodel/U7SceneSaveContext.h"
#include "clipmodel/U7Track.h"
#include "clips/U7TemplateClip.h"
#include "compositor/U7VideoOutputFactory.h"
#include "project/ClipFactory.h"
#include "render/IU7RenderDevice.h"
#include "support/Media.h"
#include "support/Sandbox.h"

#include <QPainter>

namespace test {

QImage FlatPicture(QSize size, const QColor& color)
{
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(color);
    return picture;
}

// The whole picture starts in the top left colour and the other three quarters are painted over
// it. At 160 x 90 each quarter is 80 x 45.
QImage QuarteredPicture(QSize size)
{
    QImage picture = FlatPicture(size, kTopLeft);
    const QRect quarter(QPoint(), size / 2);
    QPainter painter(&picture);
    painter.fillRect(quarter.translated(quarter.width(), 0), kTopRight);
    painter.fillRect(quarter.translated(0, quarter.height()), kBottomLeft);
    painter.fillRect(quarter.translated(quarter.width(), quarter.height()), kBottomRight);
    return picture;
}

Stage::Stage(QSize canvas, const platform::WindowHandle& window, U7RenderBackend backend)
{
    m_previewSettings = U7PreviewSetting::FromSize(canvas.width(), canvas.height());
    m_output = U7VideoOutputFactory::Create(*this, backend);
    // Direct3D 11 presents through a swap chain, which wants a window; one off the screen will do.
    const platform::WindowHandle target =
        window || backend == U7RenderBackend::OpenGL ? window : std::make_shared<platform::NativeWindow>(0, canvas);
    if (!m_output->Initialize(target))
        qFatal("The video output did not start");
}

Stage::~Stage() = default;

U7TrackClip* Stage::Add(const U7Material& material, const ParamMap& parameters, U7TrackClip* after)
{
    auto clip = GenerateTrackClip(&material);
    if (!clip || !clip->Initialize(m_previewSettings))
        qFatal("No clip could be made of %s", qPrintable(material.GetFilePath()));
    return Place(std::move(clip), parameters, after);
}

U7TrackClip* Stage::Add(const QImage& picture, const ParamMap& parameters, U7TrackClip* after)
{
    // The count is shared by all stages of the process, so a later picture does not overwrite the
    // file that an earlier clip uses.
    static int count = 0;
    const QString path = ScratchPath(QString("stage%1.png").arg(++count));
    picture.save(path);
    ParamMap sized = parameters;
    // `try_emplace` leaves a size given by the caller as it is; the picture's own size only fills
    // the gap.
    sized.try_emplace("image_width", std::to_string(picture.width()));
    sized.try_emplace("image_height", std::to_string(picture.height()));
    return Add(U7Material(ResourceType::Decal, path, "picture"), sized, after);
}

U7TrackClip* Stage::AddVideo(const QString& path, const ParamMap& parameters)
{
    return Add(U7Material(ResourceType::Video, path, "video"), parameters);
}

U7TrackClip* Stage::AddTemplate(const Stage& inner, const ParamMap& parameters)
{
    U7SceneSaveContext context;
    const SceneDocument document = inner.SaveScene(context);
    U7TemplateUtil::ResourceMap files;
    // Each file of the inner scene is mapped to itself, so the template's clips use the files
    // where they already lie.
    for (const U7TrackClip* clip : inner.GetClips())
        files[clip->GetFilepath()] = clip->GetFilepath();

    const U7Material material(ResourceType::Template, {}, "template");
    auto clip = std::make_unique<U7TemplateClip>(&material);
    clip->Initialize(document, files, this, m_previewSettings);
    return Place(std::move(clip), parameters, nullptr);
}

// Takes ownership of the clip and passes it on to the track; the pointer returned is for use only.
// With `after`, the clip starts where that one ends, so behind a first clip of 2000 ms at 0 it
// starts at 2000. Without it, a new track of the clip's type is appended.
U7TrackClip* Stage::Place(std::unique_ptr<U7TrackClip> clip, const ParamMap& parameters, U7TrackClip* after)
{
    clip->SetDuration(U7Time(kClipMs), true);
    clip->SetParameters(parameters);
    U7Track* track = after ? after->GetTrack() : AppendTrack(std::make_unique<U7Track>(clip->GetType()));
    U7TrackClip* placed = track->InsertClip(std::move(clip), after ? after->GetEndPos() : U7Time());
    // The scene's length has to be counted again after each insertion, as the new clip may reach
    // beyond the old end.
    CountTimeLength();
    return placed;
}

void Stage::Compose(std::int64_t timeMs)
{
    const U7Time time(timeMs, true);
    // The clips are brought to the time before their previews are collected for drawing.
    PreviewClip(time);
    m_output->DrawClips(timeMs, GetClipPreview(time));
}

QImage Stage::Render(std::int64_t timeMs)
{
    Compose(timeMs);
    const auto [width, height] = m_output->GetOutputParam();
    // The QImage only wraps the output's mapped memory; `copy` gives the caller pixels of its own
    // that outlast the next frame.
    return QImage(m_output->MapFrameData(), width, height, QImage::Format_RGBA8888).copy();
}

QImage Stage::WindowPicture()
{
    QImage picture(m_output->GetWindowRect().size(), QImage::Format_RGBX8888);
    m_output->Device().ReadRenderTarget({}, 0, 0, picture.width(), picture.height(), picture.bits());
    // Turns the rows over unless the output has already flipped them while drawing to the window.
    return picture.mirrored(false, !m_output->OutputBlitFlipY());
}

} // namespace test
