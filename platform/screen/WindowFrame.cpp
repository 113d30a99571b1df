/*
 * Asks the X server for the frame property of a window over Qt's own xcb connection. Each request
 * waits for its reply, and whatever is missing on the way ends in an empty result.
 */
#include "WindowFrame.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace WindowFrame {

namespace {

xcb_connection_t *connection()
{
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(strlen(name)), name), nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

std::optional<QMargins> extents(const QWindow *window)
{
    xcb_connection_t *c = connection();
    // The handle check comes before winId(), which would otherwise create the native window.
    if (!c || !window || !window->handle())
        return std::nullopt;
    const xcb_atom_t frameExtents = atom(c, "_NET_FRAME_EXTENTS");
    if (frameExtents == XCB_ATOM_NONE)
        return std::nullopt;
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, xcb_window_t(window->winId()), frameExtents,
                                                   XCB_ATOM_CARDINAL, 0, 4),
                               nullptr),
        &std::free);
    // A window without the property answers with type None. Four 32-bit values make the 16 bytes
    // read below.
    if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
        return std::nullopt;
    // QMargins takes left, top, right, bottom, so values 1, 2, 30, 4 become QMargins(1, 30, 2, 4).
    const auto *v = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    // left, right, top, bottom
    const QMargins margins(static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]),
                           static_cast<int>(v[3]));
    if (margins.isNull())
        return std::nullopt;
    return margins;
}

} // namespace WindowFrame
