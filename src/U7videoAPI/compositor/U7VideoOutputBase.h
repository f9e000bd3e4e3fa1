#pragma once

#include "PlatformWindow.h"
#include "clipmodel/MonitorGeometry.h"
#include "render/U7GpuTypes.h"

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <vector>

class BuiltinTextures;
class FrameComposer;
class IU7RenderDevice;
class SceneBaseContainer;
class U7TrackClip;
struct FrameRequest;
struct ImageParam;

/// The video output of one scene: composes its frames off screen, shows them in a window or reads them back, and maps
/// between window, output and clip pixels. A subclass supplies the render device.
///
/// The GUI thread creates and initialises it; the play thread then takes it over, draws, and uninitialises it.
/// The sections below say which calls are open to any thread. Before initialisation nothing is drawn.
class U7VideoOutputBase : public MonitorGeometry {
public:
    struct OutputParam {
        int width = 1920;
        int height = 1080;
    };

    enum class DrawCacheFlag {
        /// Playback and export.
        Normal = 0,
        /// A single frame: a scrub, a still or a colour pick.
        SingleFrame = 1,
        /// Pictures that are on the GPU already are drawn as they are.
        Reuse = 2,
    };

    /// Snapping of a dragged clip to the centre of the canvas. Distances are in window pixels.
    struct CanvasAlignSnapState {
        bool enabled = false;
        int snapDistance = 0;
        int releaseDistance = 0;
        bool showVerticalGuide = false;
        bool showHorizontalGuide = false;
        bool lockedX = false;
        bool lockedY = false;
    };

    /// The rectangle that the user drags out, in output pixels.
    struct SelectionRect {
        int x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        QSize referenceSize;
    };

    /// A drag of the rotation handle of several selected clips, in window pixels.
    struct MergedSelectRotation {
        /// Their common frame when the drag began, in the order of GetRectPoints.
        std::array<QPoint, 5> windowPoints;
        QPointF pivot;
        /// Degrees counter-clockwise.
        float angle;
    };

    /// Takes the container's preview resolution. Creates no GPU object.
    explicit U7VideoOutputBase(SceneBaseContainer& container);
    virtual ~U7VideoOutputBase();

    // Lifecycle.

    /// Starts the device on the window (null: off screen, with no display), clears it, and leaves the device free for
    /// whichever thread draws.
    virtual bool Initialize(const platform::WindowHandle& window) = 0;
    /// Takes the output over on the calling thread. False when it is not initialised or another thread holds it.
    bool InitializeSharedContext();
    /// Releases every GPU object and the device. Called on the thread that draws, before that thread ends.
    virtual void Uninitialize();

    virtual bool UsesD3D11Backend() const = 0;
    /// The `f` that draws a render target's texture upright: 1 where the device's targets hold their top row first in
    /// memory, 0 where the bottom one, and 0 before a device is attached.
    int OutputBlitFlipY() const { return m_blitFlipY.load(); }
    /// Null unless initialised.
    IU7RenderDevice* GetRenderDevice() const { return m_device.get(); }
    /// Only while initialised.
    IU7RenderDevice& Device() const { return *m_device; }
    U7RenderBackend GetRenderBackend() const;

    // Drawing: only on the thread that holds the output.

    /// Returns the previous resolution.
    OutputParam SetResolution(int width, int height);
    /// Marks the frames that are drawn for the window: only those show the transparent grid, and their blurs are
    /// coarser.
    void SetPreviewBackgroundActive(bool active) { m_previewBackgroundActive = active; }

    /// Composes one frame: the clips in list order, each over those before. The caller has played them to that time.
    /// False when the frame gave way to a thread waiting for the scene before its end (see `FrameGivesWay`), and is to
    /// be gathered and drawn again. With the `scene` of the clips, held, a frame may pause for such a thread instead,
    /// and draws on without the clips that went meanwhile.
    bool DrawClips(std::int64_t timeMs, const std::vector<U7TrackClip*>& clips,
                   DrawCacheFlag cacheFlag = DrawCacheFlag::Normal, SceneBaseContainer* scene = nullptr);
    /// The same for a file, with clips that are placed on a canvas of another size than the output; a `transparent`
    /// frame starts transparent instead of black, and a `lowestWithin` not empty confines the lowest picture to that
    /// rectangle of the frame, top row first.
    bool DrawClipsOnCanvas(QSize canvas, std::int64_t timeMs, const std::vector<U7TrackClip*>& clips,
                           bool transparent = false, const QRect& lowestWithin = {},
                           SceneBaseContainer* scene = nullptr);
    /// Composes an empty frame.
    void PrepareOutputFramebuffer();
    /// Fills the window's back buffer and the composed frame with a colour.
    void Clear(float r, float g, float b, float a);
    /// Draws the composed frame, letterboxed, into the window's back buffer.
    void DrawOutput();
    void SwapBuffer();
    /// Shows the composed frame: DrawOutput, then whatever the preview draws over it, then SwapBuffer.
    void UpdateOutput(std::int64_t timeMs);
    /// The composed frame as RGBA at the output size, top row first, or null when there is none.
    /// Valid until the next MapFrameData or SetResolution.
    const std::uint8_t* MapFrameData();
    /// Composes the clip alone, without its colour key, and reads the pixel under a window point. Invalid outside
    /// the shown frame.
    QColor PickColor(std::int64_t timeMs, U7TrackClip* clip, int x, int y);

    // Frames for a file are read back one behind, so that software GL draws a frame while the one before it is
    // copied: compose, Flush, read the frame aside, then set the composed one aside in its place.

    /// Has what was drawn carried out, without waiting for it.
    void Flush();
    /// Returns once what was drawn has been carried out.
    void Finish();
    /// Keeps the composed frame aside, in place of the one kept before, which has been read.
    void SetFrameAside();
    /// Also true when a new resolution has lost the frame, which ReadFrameAside then cannot read.
    bool HasFrameAside() const;
    /// RGBA at the output size, bottom row first where targets hold it so (OutputBlitFlipY 0). False when no frame is
    /// aside or `rgba` is of another size. With `within`, a rectangle of the frame (top row first), only that is read,
    /// into its place, and the rest of `rgba` is left as it was.
    bool ReadFrameAside(std::span<std::uint8_t> rgba, const std::optional<QRect>& within = std::nullopt);
    /// Where the frame aside may hold anything but transparent black, in whole blocks of 2 x 2 pixels of the frame
    /// (top row first), so that reading only that rectangle gives the whole frame over transparent black; empty when
    /// nothing was drawn. None when that is not known, or the frame was not drawn over transparent black.
    std::optional<QRect> FrameAsideDrawn() const;
    /// Makes the frame aside the composed frame again.
    void TakeFrameAside();
    void DropFrameAside();

    // Any thread.

    /// Drops what is cached for the clip before the next frame is drawn. The clip may be deleted right after.
    void ClearClipCache(const U7TrackClip* clip);
    OutputParam GetOutputParam() const { return m_outputParam.load(); }
    platform::WindowHandle GetHwnd() const;

    // Preview aids: any thread. A change shows from the next frame.

    void SetShowSafetyZone(bool show) { m_showSafetyZone = show; }
    bool ShowSafetyZone() const { return m_showSafetyZone; }
    void SetShowTransparentGrid(bool show) { m_showTransparentGrid = show; }
    bool ShowTransparentGrid() const { return m_showTransparentGrid; }
    void SetShowSelectionRect(bool show) { m_showSelectionRect = show; }
    bool ShowSelectionRect() const { return m_showSelectionRect; }
    /// Window pixels per output pixel; 0 fits the frame to the window.
    void SetPreviewZoomScale(float scale) { m_previewZoomScale = scale; }
    float PreviewZoomScale() const { return m_previewZoomScale; }

    /// In output pixels. The reference size is kept unless both new values are positive.
    void SetRect(int x1, int x2, int y1, int y2, int referenceWidth, int referenceHeight);
    /// In pixels of the shown frame.
    void SetRectOnWindow(int x1, int x2, int y1, int y2);
    SelectionRect GetSelectionRect() const;

    /// From Begin to Clear the common frame of a selection is drawn as those points turned about the pivot, rather
    /// than around the clips. A frame with nothing selected also ends that.
    void BeginMergedSelectRotationOverlay(const QPoint points[5], const QPointF& pivot);
    void UpdateMergedSelectRotationOverlay(float angleDegrees);
    void ClearMergedSelectRotationOverlay();

    CanvasAlignSnapState CanvasAlignSnap() const;
    void SetCanvasAlignSnap(const CanvasAlignSnapState& state);
    void ConfigureCanvasAlignSnap(bool enabled, int snapDistance, int releaseDistance);
    void ClearCanvasAlignGuides();
    /// Clears the guides and the locks.
    void ResetCanvasAlignDrag();

    // Geometry: any thread. Window, output and clip image pixels all count from the top left.

    virtual QRect GetWindowRect() const;
    /// Where the frame is shown in the window; null for an empty window.
    virtual QRect GetOutputRect() const;

    void GetRectPoints(QPoint points[5], const ImageParam& param, const QRect& part = {}) const override;
    void GetExactRectPoints(QPointF points[5], const ImageParam& param, const QRect& part = {}) const override;
    QPoint ClipImageToWindow(const ImageParam& param, const QPointF& imagePoint) const;
    /// (0, 0) for a picture without area.
    QPointF WindowToClipImage(const ImageParam& param, const QPointF& windowPoint) const;
    /// Window pixels to output pixels.
    QPoint ConvertToClipPos(const QPoint& windowPoint) const;
    QSize ConverToClipLength(const QSize& windowLength) const;
    /// Output pixels to normalised window coordinates (-1..1, y down).
    QPointF ConverToOpenGLPointNormalize(const QPoint& outputPoint) const;
    /// Output pixels to device coordinates (-1..1, y up).
    QPointF ConvertToNormalizePoint(const QPointF& outputPoint) const;
    /// Scales and turns a point about a centre, both in normalised window coordinates.
    QPointF OutputRotateNormalize(const QPointF& point, const QPointF& centre, int angle, float scaleX,
                                  float scaleY) const;
    /// The same from output pixels to window pixels.
    QPoint GetRotatePoint(const QPoint& point, const QPoint& centre, int angle, float scaleX, float scaleY) const;
    /// A size as a share of the output.
    QSizeF GetScaleRate(const QSizeF& size) const;
    /// Where `size` starts within `total`: 1 centres it, 2 puts it at the end, anything else at the start.
    static int GetAlignPos(int alignType, int total, int size);

protected:
    /// Completes Initialize with a device that is current on the calling thread.
    void AttachRenderDevice(std::unique_ptr<IU7RenderDevice> device, const platform::WindowHandle& window);

private:
    /// False when there is no device to draw with on this thread.
    bool BeginDrawing();
    QSize OutputSize() const;
    bool Compose(FrameRequest request, const std::vector<U7TrackClip*>& clips);
    /// Into the window's back buffer, so that the composed frame never holds them.
    void DrawOverlays(std::int64_t timeMs);
    void DrawSelectRect(std::int64_t timeMs);
    /// The output rectangle as the device counts it.
    U7Viewport OutputViewport() const;
    QPoint NormalizedToWindow(const QPointF& point) const;
    QPointF NormalizedToExactWindow(const QPointF& point) const;

    SceneBaseContainer& m_container;
    std::unique_ptr<IU7RenderDevice> m_device;
    std::unique_ptr<BuiltinTextures> m_textures;
    std::unique_ptr<FrameComposer> m_composer;
    std::vector<std::uint8_t> m_readback;
    /// A rectangle of the frame aside as ReadFrameAside reads it, before its rows go to their places.
    std::vector<std::uint8_t> m_rectReadback;
    bool m_previewBackgroundActive = false;

    std::atomic<OutputParam> m_outputParam;
    /// Of the device attached last, so that any thread may ask.
    std::atomic<int> m_blitFlipY = 0;
    std::atomic<bool> m_showSafetyZone = false;
    std::atomic<bool> m_showTransparentGrid = false;
    std::atomic<bool> m_showSelectionRect = true;
    std::atomic<float> m_previewZoomScale = 0;

    /// Guards the members below.
    mutable std::mutex m_mutex;
    platform::WindowHandle m_window;
    SelectionRect m_selectionRect;
    std::optional<MergedSelectRotation> m_mergedSelectRotation;
    CanvasAlignSnapState m_canvasAlignSnap;
    std::set<QString> m_staleClipIds;
};
