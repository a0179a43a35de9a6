/*
 * Asks the X11 window manager to keep a window above the others, and reads that state and the
 * window's size back from the X server. The three public functions share Qt's own connection and
 * give up with false or an empty size when there is no connection or no shown window. Builds
 * without OBZ_HAVE_XCB always answer that way, which makes QtCommandUi::SetStayOnTop fall back to
 * the Qt window flag.
 */
#include "frontend/qt/x11_window_state.h"

#include <QGuiApplication>
#include <QWindow>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#ifdef OBZ_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace frontend::qt {

#ifdef OBZ_HAVE_XCB
namespace {

xcb_connection_t* X11Connection() {
  // On another platform plugin, such as Wayland, there is no X connection to use, and null tells
  // the callers so.
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

// The shown top-level window's X id; 0 when it has none.
xcb_window_t X11Window(QWidget* window) {
  if (!window || !window->isVisible() || !window->windowHandle()) return 0;
  return static_cast<xcb_window_t>(window->windowHandle()->winId());
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  // The 0 lets the server create an unknown name, so XCB_ATOM_NONE comes back only when the
  // request itself fails. Each call waits for the server's answer.
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  // xcb hands over replies allocated with malloc, so they must be released with free and not
  // delete.
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The root window of the screen the window is on.
xcb_window_t RootOf(xcb_connection_t* c, xcb_window_t window) {
  std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
      xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr), &std::free);
  return geometry ? geometry->root : xcb_window_t{XCB_WINDOW_NONE};
}

}  // namespace

bool SetX11StaysAbove(QWidget* window, bool above) {
  xcb_connection_t* c = X11Connection();
  const xcb_window_t id = X11Window(window);
  if (!c || id == 0) return false;
  const xcb_atom_t state = Atom(c, "_NET_WM_STATE");
  const xcb_atom_t above_atom = Atom(c, "_NET_WM_STATE_ABOVE");
  const xcb_window_t root = RootOf(c, id);
  if (state == XCB_ATOM_NONE || above_atom == XCB_ATOM_NONE || root == XCB_WINDOW_NONE)
    return false;
  // Zeroed first, so the fields not set below go out as 0. Format 32 means that the data is read
  // as 32-bit values.
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = id;
  message.type = state;
  message.data.data32[0] = above ? 1 : 0;  // _NET_WM_STATE_ADD or _REMOVE
  message.data.data32[1] = above_atom;
  message.data.data32[2] = 0;
  message.data.data32[3] = 1;  // asked by an application
  // Sent to the root window, where the window manager listens under these two masks;
  // message.window tells it which window is meant.
  xcb_send_event(c, 0, root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
  // Without the flush the request could stay in the output buffer. The true below means that it
  // was sent, not that the window manager complied.
  xcb_flush(c);
  return true;
}

bool X11StaysAbove(QWidget* window) {
  xcb_connection_t* c = X11Connection();
  const xcb_window_t id = X11Window(window);
  if (!c || id == 0) return false;
  const xcb_atom_t state = Atom(c, "_NET_WM_STATE");
  const xcb_atom_t above_atom = Atom(c, "_NET_WM_STATE_ABOVE");
  // Reads at most 64 atoms, as the length is counted in 32-bit units. A window without the
  // property gives a length of 0 and so false.
  std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
      xcb_get_property_reply(c, xcb_get_property(c, 0, id, state, XCB_ATOM_ATOM, 0, 64), nullptr),
      &std::free);
  if (!reply) return false;
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
  // The length is in bytes: 12 bytes are 3 atoms.
  const int count =
      xcb_get_property_value_length(reply.get()) / static_cast<int>(sizeof(xcb_atom_t));
  for (int i = 0; i < count; ++i)
    if (atoms[i] == above_atom) return true;
  return false;
}

QSize X11WindowSize(QWidget* window) {
  xcb_connection_t* c = X11Connection();
  const xcb_window_t id = X11Window(window);
  if (!c || id == 0) return {};
  std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
      xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr), &std::free);
  // These are the X server's pixels, not Qt's logical ones: at a pixel ratio of 2, a window 500
  // wide reports 1000.
  return geometry ? QSize(geometry->width, geometry->height) : QSize();
}

#else

bool SetX11StaysAbove(QWidget*, bool) { return false; }
bool X11StaysAbove(QWidget*) { return false; }
QSize X11WindowSize(QWidget*) { return {}; }

#endif

}  // namespace frontend::qt
