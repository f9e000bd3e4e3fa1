#pragma once

#include "PlatformWindow.h"

#include <QWidget>

#include <memory>

class CanvasDrag;
class U7TrackClip;

/// The monitor's canvas: a native window that the play thread draws into, and on which the user selects, moves, scales
/// and turns pictures. The engine's output must have let go of it before it is destroyed.
class PreviewWidget : public QWidget {
    Q_OBJECT
public:
    explicit PreviewWidget(QWidget* parent = nullptr);
    ~PreviewWidget() override;

    /// Makes the native window on first use.
    platform::WindowHandle Handle();

    bool showSafetyZone() const { return m_showSafetyZone; }
    void setShowSafetyZone(bool show);
    bool showTransparentGrid() const { return m_showTransparentGrid; }
    void setShowTransparentGrid(bool show);
    bool canvasSnapEnabled() const { return m_snapEnabled; }
    void setCanvasSnapEnabled(bool enabled) { m_snapEnabled = enabled; }
    void syncPreviewSettingsToOutput();

    /// Between these a drag draws the eraser's box instead of moving the clip.
    void onSmartEraserStart();
    void onSmartEraserEnd() { m_eraserMode = false; }

    QPaintEngine* paintEngine() const override { return nullptr; }

Q_SIGNALS:
    void spacePressed();
    void leaveFullScreenPressed();
    void resized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool IsEditable() const;
    QPointF PointerOf(const QMouseEvent& event) const;
    void UpdateNativeSize();
    void UpdateCursor(const QPointF& pointer);
    /// Each selects as the press asks, and returns the clip that a drag would now move.
    U7TrackClip* ToggleClipAt(const QPoint& point);
    U7TrackClip* PickClipAt(const QPoint& point);
    void FinishDrag();

    platform::WindowHandle m_handle;
    std::unique_ptr<CanvasDrag> m_drag;
    QPointF m_pointer;
    /// The press was a plain one on a clip, and the pointer has not moved since.
    bool m_clicking = false;
    bool m_showSafetyZone = false;
    bool m_showTransparentGrid = false;
    bool m_snapEnabled = true;
    bool m_eraserMode = false;
};
