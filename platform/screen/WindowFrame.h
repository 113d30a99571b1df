#pragma once

#include <QMargins>

#include <optional>

class QWindow;

// The frame a window manager put around a top-level window, as the window manager itself
// states it (the EWMH _NET_FRAME_EXTENTS property on X11). Qt's own frame geometry can miss a
// frame that came after it first asked, so placement reads it here.
namespace WindowFrame {

// The frame's widths, left, top, right and bottom; none when the window is not framed, not yet
// framed, or not on X11.
std::optional<QMargins> extents(const QWindow *window);

} // namespace WindowFrame
