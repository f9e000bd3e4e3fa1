/*
 * Hands a native window to the engine and turns mouse and key input on it into selections and
 * edits. A press picks one CanvasDrag, from a handle, a text path or a clip; moves feed it and
 * FinishDrag releases it, which a new press or a non-modifier key also brings about. Pointer
 * positions are kept in device pixels, the unit in which the native window gets its size.
 */
#include "editor/PreviewWidget.h"

#include "clipmodel/U7TrackClip.h"
#include "compositor/U7VideoOutputBase.h"
#include "editor/EditorServices.h"
#include "editor/monitor/TextPathEditing.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

using namespace editor;

PreviewWidget::PreviewWidget(QWidget* parent) : QWidget(parent)
{
    // The other panels stay plain widgets, which can be translucent and lie over one another.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    setAttribute(Qt::WA_NativeWindow);
    // Together with the null paintEngine() this keeps Qt from painting over what the play thread
    // draws.
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    // Moves must arrive with no button down too, so that UpdateCursor can follow the handles.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The colour pickers know the canvas by this.
    setProperty("output_widget", true);
}

PreviewWidget::~PreviewWidget() = default;

platform::WindowHandle PreviewWidget::Handle()
{
    // The size goes over in device pixels: 800 x 450 at a pixel ratio of 1.5 becomes 1200 x 675.
    // UpdateNativeSize keeps it current from then on.
    if (!m_handle)
        m_handle = std::make_shared<platform::NativeWindow>(winId(), size() * devicePixelRatioF());
    return m_handle;
}

void PreviewWidget::setShowSafetyZone(bool show)
{
    if (std::exchange(m_showSafetyZone, show) != show)
        syncPreviewSettingsToOutput();
}

void PreviewWidget::setShowTransparentGrid(bool show)
{
    if (std::exchange(m_showTransparentGrid, show) != show)
        syncPreviewSettingsToOutput();
}

void PreviewWidget::syncPreviewSettingsToOutput()
{
    // Without an output the settings just stay in the members until a later call finds one.
    if (U7VideoOutputBase* output = Cutter().GetOutput()) {
        output->SetShowSafetyZone(m_showSafetyZone);
        output->SetShowTransparentGrid(m_showTransparentGrid);
        Controller().RePreview();
    }
}

void PreviewWidget::onSmartEraserStart()
{
    if (U7VideoOutputBase* output = Cutter().GetOutput()) {
        const U7PreviewSetting& canvas = Cutter().GetPreviewSettings();
        output->SetRect(0, canvas.width, 0, canvas.height, canvas.width, canvas.height);
        m_eraserMode = true;
    }
}

void PreviewWidget::paintEvent(QPaintEvent* /*event*/)
{
    // Nobody keeps the picture for a window that was covered. The pixel ratio may be another screen's by now, too.
    UpdateNativeSize();
    Controller().RePreview();
}

void PreviewWidget::resizeEvent(QResizeEvent* /*event*/)
{
    UpdateNativeSize();
    Controller().RePreview();
    Q_EMIT resized();
}

void PreviewWidget::mousePressEvent(QMouseEvent* event)
{
    if (!IsEditable() || event->button() == Qt::RightButton)
        return;
    // Another button can go down during a drag. The old drag must be released at its own last
    // position, so this comes before m_pointer changes.
    FinishDrag();
    m_pointer = PointerOf(*event);
    // Handles come before text paths, and both before clips, so a handle can be gripped even where
    // another clip lies under it.
    if (const auto handles = CanvasDrag::SelectionHandles()) {
        if (const int handle = CanvasDrag::HandleAt(*handles, m_pointer); handle >= 0)
            m_drag = CanvasDrag::OfHandle(*handles, handle, m_pointer);
    }
    if (!m_drag)
        m_drag = TryBeginTextPathEdit(m_pointer);
    if (m_drag)
        return;

    const bool toggling = event->modifiers().testFlag(Qt::ControlModifier);
    // Null means that there is nothing to drag: the spot was empty, or Ctrl has just taken the
    // clip out of the selection.
    if (U7TrackClip* clip = toggling ? ToggleClipAt(m_pointer.toPoint()) : PickClipAt(m_pointer.toPoint())) {
        // The pixel ratio is rounded to a whole scale, so 1.25 gives 1 and 1.5 gives 2; with
        // snapping off it is 0.
        const int snapScale = m_snapEnabled ? std::max(1, qRound(devicePixelRatioF())) : 0;
        m_drag = m_eraserMode ? CanvasDrag::OfEraserBox(m_pointer) : CanvasDrag::OfClip(clip, m_pointer, snapScale);
        m_clicking = !toggling;
    }
    Cutter().Repreview();
}

void PreviewWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF pointer = PointerOf(*event);
    if (!m_drag)
        return UpdateCursor(pointer);
    // A move event without a change of position must not clear m_clicking, or a plain click would
    // count as a drag.
    if (pointer == m_pointer)
        return;
    m_pointer = pointer;
    m_clicking = false;
    m_drag->Move(pointer);
}

void PreviewWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_drag || event->button() == Qt::RightButton)
        return;
    m_pointer = PointerOf(*event);
    // Copied first because FinishDrag clears m_clicking.
    const bool clicked = m_clicking;
    FinishDrag();
    // The press preferred a selected clip, so that it can be dragged from under another. A click takes the topmost.
    if (U7TrackClip* top = clicked ? Cutter().HitTest(qRound(m_pointer.x()), qRound(m_pointer.y())).clip : nullptr) {
        Cutter().SelectTrackClipFromPreview(top);
        Cutter().Repreview();
    }
    UpdateCursor(m_pointer);
}

void PreviewWidget::keyPressEvent(QKeyEvent* event)
{
    // A key may edit or undo, and must find the drag in the history.
    const bool isModifier = event->key() >= Qt::Key_Shift && event->key() <= Qt::Key_Alt;
    // Shift, Control, Meta and Alt have consecutive key codes, which the range test above relies
    // on. Pressing one of them leaves the drag running.
    if (!isModifier)
        FinishDrag();
    const bool leaves = event->key() == Qt::Key_Escape ||
                        (event->key() == Qt::Key_F && event->modifiers().testFlag(Qt::ControlModifier));
    const bool removes = event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
    // Escape or Ctrl+F outside full screen, and a delete key that found no text path point, end in
    // ignore(), which lets the parent widget handle them.
    if (leaves && window()->isFullScreen())
        Q_EMIT leaveFullScreenPressed();
    else if (event->key() == Qt::Key_Space)
        Q_EMIT spacePressed();
    else if (!removes || !RemoveSelectedTextPathPoint())
        event->ignore();
}

bool PreviewWidget::IsEditable() const
{
    return Cutter().GetOutput() && !Controller().IsPreviewingMaterial() && !window()->isFullScreen();
}

QPointF PreviewWidget::PointerOf(const QMouseEvent& event) const
{
    // Rounded to a whole logical pixel before scaling: (10.4, 20.6) becomes (10, 21), and at a
    // ratio of 1.5 that gives (15, 31.5).
    return QPointF(event.position().toPoint()) * devicePixelRatioF();
}

void PreviewWidget::UpdateNativeSize()
{
    if (m_handle)
        m_handle->SetSize(size() * devicePixelRatioF());
}

void PreviewWidget::UpdateCursor(const QPointF& pointer)
{
    const auto handles = IsEditable() ? CanvasDrag::SelectionHandles() : std::nullopt;
    const int handle = handles ? CanvasDrag::HandleAt(*handles, pointer) : -1;
    if (handle < 0 || handle == CanvasDrag::kRotationHandle)
        unsetCursor();
    else
        setCursor(handle % 2 == 0 ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
}

U7TrackClip* PreviewWidget::ToggleClipAt(const QPoint& point)
{
    U7TrackClip* clip = Cutter().HitTest(point.x(), point.y()).clip;
    if (!clip)
        return nullptr;
    std::vector<U7TrackClip*> selection = Cutter().GetSelectTrackClips();
    // std::erase returns how many entries it removed, so 0 means that the clip was not selected
    // and has to be added.
    const bool added = std::erase(selection, clip) == 0;
    if (added)
        selection.push_back(clip);
    Cutter().SelectTrackClip(selection);
    return added ? clip : nullptr;
}

U7TrackClip* PreviewWidget::PickClipAt(const QPoint& point)
{
    for (U7TrackClip* selected : Cutter().GetSelectImageClipsOnCurTime()) {
        // The hit may be a different clip from the one asked, which then becomes the selection.
        if (U7TrackClip* clip = selected->HitTest(point.x(), point.y(), Cutter().GetCurTime(), Cutter().GetOutput())) {
            if (clip != selected)
                Cutter().SelectTrackClipFromPreview(clip);
            return clip;
        }
    }
    U7TrackClip* clip = Cutter().HitTest(point.x(), point.y()).clip;
    if (clip)
        Cutter().SelectTrackClipFromPreview(clip);
    else
        Cutter().SelectTrackClip(std::vector<U7TrackClip*>());
    return clip;
}

void PreviewWidget::FinishDrag()
{
    m_clicking = false;
    // Moving the drag into a local empties m_drag before Release runs, so code that Release calls
    // back into finds no drag in progress. The drag object dies at the end of this block.
    if (const auto drag = std::move(m_drag))
        drag->Release(m_pointer);
}
