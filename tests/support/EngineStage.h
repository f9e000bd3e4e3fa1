#pragma once

#include "PlatformWindow.h"
#include "clipmodel/SceneBaseContainer.h"
#include "clipmodel/U7TrackClip.h"
#include "render/U7GpuTypes.h"

#include <QImage>

#include <memory>

namespace test {

QImage FlatPicture(QSize size, const QColor& color);
/// In the colours kTopLeft, kTopRight, kBottomLeft and kBottomRight.
QImage QuarteredPicture(QSize size);

/// A scene with a video output that draws on the calling thread. No facade, no draft and no play thread.
class Stage : public SceneBaseContainer {
public:
    static constexpr std::int64_t kClipMs = 2000;

    explicit Stage(QSize canvas = {160, 90}, const platform::WindowHandle& window = {},
                   U7RenderBackend backend = U7RenderBackend::OpenGL);
    ~Stage() override;

    /// A clip of kClipMs: at 0 on a new top track, or with `after` behind that clip on its track.
    U7TrackClip* Add(const U7Material& material, const ParamMap& parameters = {}, U7TrackClip* after = nullptr);
    /// A picture clip, centred at its own size.
    U7TrackClip* Add(const QImage& picture, const ParamMap& parameters = {}, U7TrackClip* after = nullptr);
    U7TrackClip* AddVideo(const QString& path, const ParamMap& parameters = {});
    /// A template clip that holds a copy of another stage's scene.
    U7TrackClip* AddTemplate(const Stage& inner, const ParamMap& parameters = {});

    U7VideoOutputBase& Output() { return *m_output; }
    /// Plays the clips to that time and composes the frame.
    void Compose(std::int64_t timeMs = 0);
    /// The same, read back as an export does.
    QImage Render(std::int64_t timeMs = 0);
    /// What the window's back buffer holds.
    QImage WindowPicture();

private:
    U7TrackClip* Place(std::unique_ptr<U7TrackClip> clip, const ParamMap& parameters, U7TrackClip* after);

    std::unique_ptr<U7VideoOutputBase> m_output;
};

} // namespace test
