#include "WindowPresenter.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace d3d11_detail {
namespace {

xcb_connection_t* Connection(void* handle)
{
    return static_cast<xcb_connection_t*>(handle);
}

} // namespace

WindowPresenter::~WindowPresenter()
{
    if (!m_connection)
        return;
    if (m_context)
        xcb_free_gc(Connection(m_connection), m_context);
    xcb_disconnect(Connection(m_connection));
}

bool WindowPresenter::Connect()
{
    if (m_connection)
        return m_context != 0;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    m_connection = connection;
    if (xcb_connection_has_error(connection))
        return false;
    // The window's depth decides the image's; a window that is gone answers with an error, and is not drawn into.
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, xcb_drawable_t(m_window)), nullptr);
    if (!geometry)
        return false;
    m_depth = geometry->depth;
    std::free(geometry);
    if (m_depth != 24 && m_depth != 32)
        return false;
    const xcb_gcontext_t context = xcb_generate_id(connection);
    xcb_void_cookie_t made = xcb_create_gc_checked(connection, context, xcb_drawable_t(m_window), 0, nullptr);
    if (xcb_generic_error_t* error = xcb_request_check(connection, made)) {
        std::free(error);
        return false;
    }
    m_context = context;
    return true;
}

bool WindowPresenter::Show(const std::uint8_t* bgra, int width, int height, int stride)
{
    if (!Connect() || width <= 0 || height <= 0)
        return false;
    xcb_connection_t* connection = Connection(m_connection);
    // On a little-endian server a 24- or 32-bit pixel of a Z image is stored blue, green, red, pad: the rows go as they
    // are, in bands that fit the server's largest request.
    const std::size_t rowBytes = std::size_t(width) * 4;
    const std::size_t largest = std::size_t(xcb_get_maximum_request_length(connection)) * 4;
    const int bandRows = std::max(1, int((largest - 64) / rowBytes));
    std::vector<std::uint8_t> band;
    xcb_void_cookie_t last{};
    for (int top = 0; top < height; top += bandRows) {
        const int rows = std::min(bandRows, height - top);
        band.resize(rowBytes * rows);
        for (int row = 0; row < rows; ++row)
            std::copy_n(bgra + std::size_t(top + row) * stride, rowBytes, band.data() + rowBytes * row);
        last = xcb_put_image_checked(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, xcb_drawable_t(m_window), m_context,
                                     std::uint16_t(width), std::uint16_t(rows), 0, std::int16_t(top), 0, m_depth,
                                     std::uint32_t(band.size()), band.data());
    }
    // Waits for the server, which also paces presenting to what it can show.
    xcb_generic_error_t* error = xcb_request_check(connection, last);
    // Errors of the earlier bands, and events, which nobody here asked for.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection))
        std::free(event);
    std::free(error);
    return error == nullptr;
}

} // namespace d3d11_detail
