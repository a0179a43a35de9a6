// The window manager's "above" state of a top-level window on X11, changed the way X11
// window managers expect it (a _NET_WM_STATE message to the root window), so the
// native window stays the same: setting Qt::WindowStaysOnTopHint on a shown window would
// destroy and create it again, flashing it and losing its focus.
#pragma once

#include <QWidget>

namespace frontend::qt {

/// Asks the window manager to keep the shown window above others (or no longer). False when
/// the windows are not on X11 or the window is not shown; the caller then uses the flag.
bool SetX11StaysAbove(QWidget* window, bool above);

/// Whether the window manager has the window in the "above" state (_NET_WM_STATE holds
/// _NET_WM_STATE_ABOVE); false off X11.
bool X11StaysAbove(QWidget* window);

/// The size the X server has for the shown window, in its pixels: the window manager's
/// answer to a resize, which the window takes only with a later round of messages. Empty
/// off X11.
QSize X11WindowSize(QWidget* window);

}  // namespace frontend::qt
