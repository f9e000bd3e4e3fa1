/*
 * Keeps a window at zero opacity until its canvas has presented a frame of the right size, then
 * makes it opaque and raises it. The running m_limit timer is the pending state: Show starts it,
 * RequestFrame does nothing without it, and a fitting frame or the timeout leads to Finish.
 */
#include "editor/PreviewReveal.h"

#include "editor/EditorServices.h"

#include <QWidget>

using namespace editor;

namespace {

constexpr int kLimitMs = 8000;
constexpr int kRetryMs = 50;

} // namespace

PreviewReveal::PreviewReveal(QWidget* window, const QWidget* canvas)
    : QObject(window), m_window(window), m_canvas(canvas)
{
    connect(&m_limit, &QTimer::timeout, this, &PreviewReveal::Finish);
    connect(&Cutter(), &U7PreviewScene::previewFramePresented, this, &PreviewReveal::OnFramePresented);
}

void PreviewReveal::Show()
{
    if (IsPending())
        return;
    if (m_window->isVisible()) {
        m_window->raise();
        m_window->activateWindow();
        return;
    }
    m_limit.start(kLimitMs);
    m_window->setWindowOpacity(0);
    m_window->show();
}

void PreviewReveal::RequestFrame()
{
    if (!IsPending())
        return;
    // Below 2 pixels the canvas counts as not laid out yet. The retries end by themselves once
    // nothing is pending.
    if (m_canvas->width() < 2 || m_canvas->height() < 2)
        return QTimer::singleShot(kRetryMs, this, &PreviewReveal::RequestFrame);
    m_requestedSize = m_canvas->size();
    Cutter().ArmPreviewPresentedNotify();
    Controller().PreviewCutter(Cutter().GetCurTime());
}

void PreviewReveal::Cancel()
{
    m_limit.stop();
    m_requestedSize = {};
    Cutter().DisarmPreviewPresentedNotify();
    m_window->setWindowOpacity(1);
}

void PreviewReveal::OnFramePresented()
{
    if (!m_requestedSize.isValid())
        return;
    // The canvas may have been resized since the request, so a frame of the old size only leads to
    // another request.
    if (m_canvas->size() == m_requestedSize)
        Finish();
    else
        RequestFrame();
}

void PreviewReveal::Finish()
{
    Cancel();
    m_window->raise();
    m_window->activateWindow();
    Q_EMIT revealed();
}
