// The output's lifecycle, its frames and its preview state. The coordinate conversions are in CanvasGeometry.cpp.
#include "compositor/U7VideoOutputBase.h"

#include "clipmodel/SceneBaseContainer.h"
#include "clipmodel/U7TrackClip.h"
#include "compositor/FrameComposer.h"
#include "compositor/PluginGpuResources.h"
#include "compositor/overlay/PreviewAids.h"
#include "compositor/overlay/SelectionOverlay.h"

#include <algorithm>

namespace {

// Fills the part of the window that the frame does not cover; 0.1176 is 30 of 255.
constexpr U7ClearValue kLetterboxGrey = {0.1176f, 0.1176f, 0.1176f, 1};

// Turns a picture over in place by swapping the outermost rows and moving inwards. With 5 rows, 0
// and 4 swap, then 1 and 3, and the loop ends with both ends on row 2, which stays. Needs at least
// one whole row.
void ReverseRows(std::vector<std::uint8_t>& pixels, int rowBytes)
{
    auto top = pixels.begin();
    for (auto bottom = pixels.end() - rowBytes; top < bottom; bottom -= rowBytes, top += rowBytes)
        std::swap_ranges(top, top + rowBytes, bottom);
}

} // namespace

// The preview size is read once here; afterwards the resolution changes through SetResolution.
U7VideoOutputBase::U7VideoOutputBase(SceneBaseContainer& container)
    : m_container(container),
      m_outputParam(OutputParam{container.GetPreviewSettings().width, container.GetPreviewSettings().height})
{
}

U7VideoOutputBase::~U7VideoOutputBase()
{
    // A virtual call no longer reaches a subclass from here, so a subclass that owns more, such as
    // a context, must release it in its own destructor.
    U7VideoOutputBase::Uninitialize();
}

void U7VideoOutputBase::AttachRenderDevice(std::unique_ptr<IU7RenderDevice> device,
                                           const platform::WindowHandle& window)
{
    m_device = std::move(device);
    // Set before the composer is built, which is given the value.
    m_blitFlipY = m_device->RowZeroAtBottom() ? 0 : 1;
    m_textures = std::make_unique<BuiltinTextures>(*m_device);
    m_composer = std::make_unique<FrameComposer>(*m_device, *m_textures, OutputBlitFlipY());
    {
        // GetHwnd may read the window from any thread; the GPU objects above belong to the drawing
        // thread and need no lock.
        const std::lock_guard lock(m_mutex);
        m_window = window;
    }
    // Goes through BeginDrawing, so the device, textures and composer must all be in place by now.
    Clear(0, 0, 0, 1);
}

bool U7VideoOutputBase::InitializeSharedContext()
{
    return m_device && m_device->MakeCurrent();
}

void U7VideoOutputBase::Uninitialize()
{
    // Makes a second call harmless: Initialize starts with one, and the destructors repeat it.
    if (m_device) {
        m_device->MakeCurrent();
        // Released in the reverse order of AttachRenderDevice: the composer was given the
        // textures, and both were given the device. The device is made current first, because GPU
        // objects are freed through it.
        m_composer.reset();
        m_textures.reset();
        ReleasePluginGpuResources(*m_device);
        m_device.reset();
    }
    const std::lock_guard lock(m_mutex);
    m_window.reset();
}

U7RenderBackend U7VideoOutputBase::GetRenderBackend() const
{
    return m_device ? m_device->GetBackend() : U7RenderBackend::OpenGL;
}

U7VideoOutputBase::OutputParam U7VideoOutputBase::SetResolution(int width, int height)
{
    // Width and height are exchanged as one value, so no thread reads a new width with an old
    // height. The targets get the new size at the next BeginDrawing.
    return m_outputParam.exchange({width, height});
}

QSize U7VideoOutputBase::OutputSize() const
{
    const OutputParam output = GetOutputParam();
    return {output.width, output.height};
}

bool U7VideoOutputBase::BeginDrawing()
{
    // The order matters: without a device there is no composer either, and the targets can only be
    // set up on a current device. Each drawing call passes through here, so a changed resolution
    // is picked up without a separate step.
    return m_device && m_device->MakeCurrent() && m_composer->Targets().Initialize(OutputSize());
}

bool U7VideoOutputBase::Compose(FrameRequest request, const std::vector<U7TrackClip*>& clips)
{
    // ClearClipCache only notes ids, from any thread; the caches are cleared here, on the drawing
    // thread. Swapping the set out keeps the lock short, and an id noted from now on waits for the
    // next frame.
    std::set<QString> staleClipIds;
    {
        const std::lock_guard lock(m_mutex);
        staleClipIds.swap(m_staleClipIds);
    }
    for (const QString& id : staleClipIds)
        m_composer->ClearClipCache(id);

    // The resolution is the size of the frame, the size that of the canvas on which the clips are
    // placed. DrawClips leaves the latter empty, so at 1920 x 1080 both become 1920 x 1080.
    request.resolution = OutputSize();
    if (request.size.isEmpty())
        request.size = request.resolution;
    return m_composer->DrawClips(request, clips);
}

bool U7VideoOutputBase::DrawClips(std::int64_t timeMs, const std::vector<U7TrackClip*>& clips, DrawCacheFlag cacheFlag,
                                  SceneBaseContainer* scene)
{
    // False would ask the caller to gather and draw the frame again, which is no use without a
    // device.
    if (!BeginDrawing())
        return true;
    // SingleFrame makes the same request as Normal; only Reuse differs. The grid needs both the
    // preview flag and its own switch.
    return Compose({.timeMs = timeMs,
                    .isPreview = m_previewBackgroundActive,
                    .transparentGrid = m_previewBackgroundActive && m_showTransparentGrid,
                    .reusePictures = cacheFlag == DrawCacheFlag::Reuse,
                    .scene = scene},
                   clips);
}

bool U7VideoOutputBase::DrawClipsOnCanvas(QSize canvas, std::int64_t timeMs, const std::vector<U7TrackClip*>& clips,
                                          bool transparent, const QRect& lowestWithin, SceneBaseContainer* scene)
{
    // True without a device, as in DrawClips. The preview fields keep their defaults, so a file
    // never shows the grid because of the preview's switches.
    return !BeginDrawing() || Compose({.size = canvas,
                                       .timeMs = timeMs,
                                       .transparent = transparent,
                                       .lowestWithin = lowestWithin,
                                       .scene = scene},
                                      clips);
}

void U7VideoOutputBase::PrepareOutputFramebuffer()
{
    DrawClips(0, {});
}

void U7VideoOutputBase::Clear(float r, float g, float b, float a)
{
    if (!BeginDrawing())
        return;
    // The empty target is the window's back buffer. The composed frame is a separate surface and
    // is cleared too, or the next DrawOutput would bring the old picture back.
    m_device->BindRenderTarget({});
    m_device->Clear(U7ClearMask::Color, {r, g, b, a});
    m_composer->Targets().ClearFrame({r, g, b, a});
}

U7Viewport U7VideoOutputBase::OutputViewport() const
{
    // Window rectangles count y from the top, while a device with row zero at the bottom counts it
    // from there. For a frame 300 high at y 100 in a window 600 high, y is 100 with a flip of 1
    // and 600 - 100 - 300 = 200 with 0.
    const QRect shown = GetOutputRect();
    const int fromBottom = GetWindowRect().height() - shown.y() - shown.height();
    return {shown.x(), OutputBlitFlipY() ? shown.y() : fromBottom, shown.width(), shown.height()};
}

void U7VideoOutputBase::DrawOutput()
{
    if (!BeginDrawing())
        return;
    const U7GpuHandle frame = m_composer->Targets().FrameToRead().Texture();
    m_device->BindRenderTarget({});
    // Skipped when the frame covers the whole window, since every pixel is then drawn over.
    if (!GetOutputRect().contains(GetWindowRect()))
        m_device->Clear(U7ClearMask::Color, kLetterboxGrey);
    m_device->SetViewport(OutputViewport());
    m_device->UseProgram(m_device->GetShaderCatalog().GetVideoProgramVariant({}));
    m_device->SetImageDrawParams({.f = OutputBlitFlipY()});
    m_device->BindTexture2D(0, frame);
    m_device->DrawFullscreenQuad(false);
    // Unbound so that the texture can be drawn into again: Direct3D 11 does not allow a resource
    // to be shader input and render target at once.
    m_device->BindTexture2D(0, {});
}

void U7VideoOutputBase::SwapBuffer()
{
    if (m_device)
        m_device->Present();
}

void U7VideoOutputBase::UpdateOutput(std::int64_t timeMs)
{
    DrawOutput();
    DrawOverlays(timeMs);
    SwapBuffer();
}

void U7VideoOutputBase::DrawOverlays(std::int64_t timeMs)
{
    if (GetOutputRect().isEmpty() || !BeginDrawing())
        return;
    // Held until all overlays are drawn, because they work on the scene's clips. m_mutex is taken
    // inside this lock, so code that holds m_mutex must not wait for the scene.
    const std::lock_guard sceneLock(m_container.Mutex());
    m_device->BindRenderTarget({});
    if (!m_container.GetClips().empty())
        DrawRectangle(*this, OverlayCanvas(*m_device, OutputViewport()));
    if (m_showSelectionRect)
        DrawSelectRect(timeMs);
    DrawPreviewOverlays(*this, OverlayCanvas(*m_device, OutputViewport()));
}

void U7VideoOutputBase::DrawSelectRect(std::int64_t timeMs)
{
    const std::vector<U7TrackClip*> clips = m_container.GetSelectImageClipsOnCurTime();
    // Both calls lock m_mutex themselves, so it must not be held here. The zero reference size
    // leaves the stored one as it is.
    if (clips.empty()) {
        ClearMergedSelectRotationOverlay();
        SetRect(0, 0, 0, 0, 0, 0);
        return;
    }
    // Copied under the lock, so that the GUI thread can update the drag while this frame is being
    // drawn.
    const std::optional<MergedSelectRotation> drag = [this] {
        const std::lock_guard lock(m_mutex);
        return m_mergedSelectRotation;
    }();
    const QSize window = GetWindowRect().size();
    // Spans the whole window rather than the frame's viewport, because the drag's points are
    // window pixels and may lie outside the frame.
    const OverlayCanvas canvas(*m_device, {0, 0, window.width(), window.height()});
    SelectionOverlay(*this, canvas, m_textures->GetRotateTexture()).DrawSelectRect(timeMs, clips, drag);
}

const std::uint8_t* U7VideoOutputBase::MapFrameData()
{
    if (!BeginDrawing())
        return nullptr;
    const GpuTarget& frame = m_composer->Targets().FrameToRead();
    const QSize size = frame.Size();
    // Four bytes a pixel: 1920 x 1080 takes 8,294,400. The buffer is kept between calls, which is
    // why the returned pointer outlives this one.
    m_readback.resize(static_cast<std::size_t>(size.width()) * size.height() * 4);
    if (!m_device->ReadRenderTarget(frame.Target(), 0, 0, size.width(), size.height(), m_readback.data()))
        return nullptr;
    // Far cheaper than a pass that turns the frame over.
    if (!OutputBlitFlipY())
        ReverseRows(m_readback, size.width() * 4);
    return m_readback.data();
}

void U7VideoOutputBase::Flush()
{
    if (BeginDrawing())
        m_device->Flush();
}

void U7VideoOutputBase::Finish()
{
    if (BeginDrawing())
        m_device->Finish();
}

void U7VideoOutputBase::SetFrameAside()
{
    if (BeginDrawing())
        m_composer->Targets().SetFrameAside();
}

bool U7VideoOutputBase::HasFrameAside() const
{
    return m_composer && m_composer->Targets().HasFrameAside();
}

bool U7VideoOutputBase::ReadFrameAside(std::span<std::uint8_t> rgba, const std::optional<QRect>& within)
{
    const GpuTarget* aside = BeginDrawing() ? m_composer->Targets().FrameAside() : nullptr;
    if (!aside)
        return false;
    const QSize size = aside->Size();
    const std::size_t rowBytes = static_cast<std::size_t>(size.width()) * 4;
    // The buffer must hold exactly the whole frame, even when only a part of it is read.
    if (rgba.size() != rowBytes * size.height())
        return false;
    if (!within)
        return m_device->ReadRenderTarget(aside->Target(), 0, 0, size.width(), size.height(), rgba.data());
    // A rectangle that reaches past the frame is cut to it; if nothing is left, there is nothing
    // to read and that counts as success.
    const QRect rect = within->intersected({{}, size});
    if (rect.isEmpty())
        return true;
    // Targets hold the picture's bottom row first where the output does not turn them over.
    const int firstRow = OutputBlitFlipY() ? rect.top() : size.height() - 1 - rect.bottom();
    // In a frame 1080 high, picture rows 100 to 199 start at target row 100 with a flip of 1, and
    // at 1080 - 1 - 199 = 880 with 0.
    const std::size_t rectRowBytes = static_cast<std::size_t>(rect.width()) * 4;
    m_rectReadback.resize(rectRowBytes * rect.height());
    if (!m_device->ReadRenderTarget(aside->Target(), rect.left(), firstRow, rect.width(), rect.height(),
                                    m_rectReadback.data()))
        return false;
    // The rows were read close together and are spread out here to the frame's row length. Their
    // order is kept, so the result matches a read of the whole frame.
    for (int row = 0; row < rect.height(); ++row)
        std::copy_n(m_rectReadback.begin() + static_cast<std::ptrdiff_t>(rectRowBytes) * row, rectRowBytes,
                    rgba.begin() + static_cast<std::ptrdiff_t>(rowBytes * (firstRow + row) + rect.left() * 4));
    return true;
}

std::optional<QRect> U7VideoOutputBase::FrameAsideDrawn() const
{
    if (!m_composer)
        return std::nullopt;
    const U7ContainerRenderResource& targets = m_composer->Targets();
    std::optional<QRect> drawn = targets.FrameAsideDrawn();
    // Unknown and empty are different answers, and both are passed on as they are.
    if (!drawn || drawn->isEmpty())
        return drawn;
    const int height = targets.Size().height();
    // The targets report their own rows, and callers want the top row first. Rows 880 to 979 of
    // 1080, counted from the bottom, become 1080 - 1 - 979 = 100 to 199.
    QRect rows = OutputBlitFlipY()
                     ? *drawn
                     : QRect(drawn->left(), height - 1 - drawn->bottom(), drawn->width(), drawn->height());
    // Whole blocks of 2 x 2, so that every chroma sample has all four of its pixels.
    rows = QRect(QPoint(rows.left() & ~1, rows.top() & ~1), QPoint(rows.right() | 1, rows.bottom() | 1));
    // Columns 3 to 10 have grown to 2 to 11. In a frame of odd width the last block would stick
    // out by one column, which is cut off here.
    return rows.intersected({{}, targets.Size()});
}

void U7VideoOutputBase::TakeFrameAside()
{
    if (m_composer)
        m_composer->Targets().TakeFrameAside();
}

void U7VideoOutputBase::DropFrameAside()
{
    if (m_composer)
        m_composer->Targets().DropFrameAside();
}

QColor U7VideoOutputBase::PickColor(std::int64_t timeMs, U7TrackClip* clip, int x, int y)
{
    const QRect shown = GetOutputRect();
    if (!shown.contains(x, y) || !BeginDrawing())
        return {};
    // This takes the place of the composed frame, which from now on holds the clip alone.
    Compose({.timeMs = timeMs, .pickingColor = true}, {clip});

    const GpuTarget& frame = m_composer->Targets().FrameToRead();
    const int height = frame.Size().height();
    // With 1920 x 1080 shown as 960 x 540 at the origin, the point (480, 100) gives column 1920 *
    // 480 / 960 = 960 and, from the bottom, 1080 * (539 - 100) / 540 = 878, which is row 201 from
    // the top. The 64-bit product cannot overflow.
    const auto column = static_cast<int>(std::int64_t{frame.Size().width()} * (x - shown.left()) / shown.width());
    const auto fromBottom = static_cast<int>(std::int64_t{height} * (shown.bottom() - y) / shown.height());
    const int row = OutputBlitFlipY() ? height - 1 - fromBottom : fromBottom;
    std::array<std::uint8_t, 4> rgba{};
    if (!m_device->ReadRenderTarget(frame.Target(), column, row, 1, 1, rgba.data()))
        return {};
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

void U7VideoOutputBase::ClearClipCache(const U7TrackClip* clip)
{
    // Keeps the id and not the pointer, so Compose never touches a clip that has been deleted
    // since.
    const std::lock_guard lock(m_mutex);
    if (clip)
        m_staleClipIds.insert(clip->GetIDString());
}

platform::WindowHandle U7VideoOutputBase::GetHwnd() const
{
    const std::lock_guard lock(m_mutex);
    return m_window;
}

void U7VideoOutputBase::SetRect(int x1, int x2, int y1, int y2, int referenceWidth, int referenceHeight)
{
    const QSize reference(referenceWidth, referenceHeight);
    const std::lock_guard lock(m_mutex);
    // A size is empty when either side is zero or less, so SetRectOnWindow can pass 0, 0 to keep
    // the reference.
    m_selectionRect = {x1, x2, y1, y2, reference.isEmpty() ? m_selectionRect.referenceSize : reference};
}

void U7VideoOutputBase::SetRectOnWindow(int x1, int x2, int y1, int y2)
{
    // The scaling below divides by this size. Points count from the frame's corner, not the
    // window's: with 1920 pixels shown on 960, x 100 becomes 200.
    const QRect shown = GetOutputRect();
    if (shown.isEmpty())
        return;
    const QSize output = OutputSize();
    const auto toX = [&](int x) { return x * output.width() / shown.width(); };
    const auto toY = [&](int y) { return y * output.height() / shown.height(); };
    SetRect(toX(x1), toX(x2), toY(y1), toY(y2), 0, 0);
}

U7VideoOutputBase::SelectionRect U7VideoOutputBase::GetSelectionRect() const
{
    const std::lock_guard lock(m_mutex);
    return m_selectionRect;
}

void U7VideoOutputBase::BeginMergedSelectRotationOverlay(const QPoint points[5], const QPointF& pivot)
{
    const std::lock_guard lock(m_mutex);
    m_mergedSelectRotation = {{points[0], points[1], points[2], points[3], points[4]}, pivot, 0};
}

void U7VideoOutputBase::UpdateMergedSelectRotationOverlay(float angleDegrees)
{
    const std::lock_guard lock(m_mutex);
    // An update that arrives after the drag has ended is dropped and does not start it again.
    if (m_mergedSelectRotation)
        m_mergedSelectRotation->angle = angleDegrees;
}

void U7VideoOutputBase::ClearMergedSelectRotationOverlay()
{
    const std::lock_guard lock(m_mutex);
    m_mergedSelectRotation.reset();
}

U7VideoOutputBase::CanvasAlignSnapState U7VideoOutputBase::CanvasAlignSnap() const
{
    const std::lock_guard lock(m_mutex);
    return m_canvasAlignSnap;
}

void U7VideoOutputBase::SetCanvasAlignSnap(const CanvasAlignSnapState& state)
{
    const std::lock_guard lock(m_mutex);
    m_canvasAlignSnap = state;
}

void U7VideoOutputBase::ConfigureCanvasAlignSnap(bool enabled, int snapDistance, int releaseDistance)
{
    const std::lock_guard lock(m_mutex);
    // Switching off also clears guides and locks; switching on or changing distances leaves them,
    // so a drag in progress keeps its lock.
    if (!enabled)
        m_canvasAlignSnap = {};
    m_canvasAlignSnap.enabled = enabled;
    m_canvasAlignSnap.snapDistance = snapDistance;
    // Never less than the snap distance, or a clip could be within reach of both snapping and
    // release: 8 and 5 give 8, 8 and 12 give 12.
    m_canvasAlignSnap.releaseDistance = std::max(snapDistance, releaseDistance);
}

void U7VideoOutputBase::ClearCanvasAlignGuides()
{
    const std::lock_guard lock(m_mutex);
    m_canvasAlignSnap.showVerticalGuide = m_canvasAlignSnap.showHorizontalGuide = false;
}

void U7VideoOutputBase::ResetCanvasAlignDrag()
{
    const std::lock_guard lock(m_mutex);
    // Fills the first three members in the order of their declaration and leaves the guides and
    // locks at false, so that order must not change.
    m_canvasAlignSnap = {m_canvasAlignSnap.enabled, m_canvasAlignSnap.snapDistance, m_canvasAlignSnap.releaseDistance};
}
