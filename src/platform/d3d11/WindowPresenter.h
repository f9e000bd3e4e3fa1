#pragma once

#include <cstdint>

namespace d3d11_detail {

/// Shows rows of pixels (top first, blue, green, red, alpha) in a native X11 window, at its top left, through a
/// connection to the display of its own, so that any one thread may present. Used by a swap chain whose window has no
/// present sink.
class WindowPresenter {
public:
    explicit WindowPresenter(std::uintptr_t window) : m_window(window) {}
    ~WindowPresenter();
    WindowPresenter(const WindowPresenter&) = delete;
    WindowPresenter& operator=(const WindowPresenter&) = delete;

    /// False when the display cannot be reached or the window no longer exists; nothing is shown then.
    bool Show(const std::uint8_t* bgra, int width, int height, int stride);

private:
    bool Connect();

    std::uintptr_t m_window;
    // xcb's handles, as what they are, to keep its header out of this one.
    void* m_connection = nullptr;
    std::uint32_t m_context = 0;
    std::uint8_t m_depth = 0;
};

} // namespace d3d11_detail
