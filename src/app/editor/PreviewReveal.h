#pragma once

#include <QObject>
#include <QSize>
#include <QTimer>

class QWidget;

/// Shows a window but keeps it invisible until its canvas has presented a frame at its final size, or for some seconds
/// if that never happens. A child of that window.
class PreviewReveal : public QObject {
    Q_OBJECT
public:
    PreviewReveal(QWidget* window, const QWidget* canvas);

    /// A window that is on show already is only raised.
    void Show();
    /// Asks for the frame, once the window's layout has settled.
    void RequestFrame();
    /// For a window that is hidden before it was revealed.
    void Cancel();

Q_SIGNALS:
    void revealed();

private:
    bool IsPending() const { return m_limit.isActive(); }
    void OnFramePresented();
    void Finish();

    QWidget* m_window;
    const QWidget* m_canvas;
    QTimer m_limit;
    /// Of the canvas when the frame was asked for; invalid before.
    QSize m_requestedSize;
};
