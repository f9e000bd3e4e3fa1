#pragma once

#include <QSize>

#include <atomic>
#include <cstdint>
#include <memory>

namespace platform {

/// A native window that another thread draws into: its handle, and its size as the GUI thread last wrote it.
class NativeWindow {
public:
    /// `id` is QWidget::winId(). With an id of 0 the window exists only off screen.
    NativeWindow(std::uintptr_t id, QSize size) : m_id(id), m_size(size) {}

    std::uintptr_t Id() const { return m_id; }
    /// The client area in device pixels.
    QSize Size() const { return m_size.load(); }
    void SetSize(QSize size) { m_size.store(size); }

private:
    const std::uintptr_t m_id;
    std::atomic<QSize> m_size;
};

/// Shared by the widget and the video output. Null stands for no window at all.
using WindowHandle = std::shared_ptr<NativeWindow>;

} // namespace platform
