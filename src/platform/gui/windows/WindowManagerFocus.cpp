/*
 * Asks the X11 window manager, over Qt's own X connection, which window is active and compares
 * that id with those of this program's top-level windows. A missing connection, atom or property
 * gives an empty result, which callers must keep apart from false: false means that some other
 * window, or none, is named.
 */
#include "platform/gui/windows/WindowManagerFocus.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace platform::gui {
namespace {

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_atom_t activeWindowAtom(xcb_connection_t* connection)
{
  static constexpr const char* kName = "_NET_ACTIVE_WINDOW";
  // The 1 asks for the atom only if it exists already, so the reply holds XCB_ATOM_NONE when no
  // client has named it yet. Replies come from malloc, hence the free deleter.
  const ReplyPtr<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, std::strlen(kName), kName), nullptr),
      &std::free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The active window by the window manager's property on the first screen's
// root window; nothing when unset.
std::optional<xcb_window_t> activeWindow(xcb_connection_t* connection)
{
  const xcb_atom_t atom = activeWindowAtom(connection);
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  if (atom == xcb_atom_t{XCB_ATOM_NONE} || !screen)
    return std::nullopt;
  const ReplyPtr<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(connection, xcb_get_property(connection, 0, screen->root, atom, XCB_ATOM_WINDOW, 0, 1),
                             nullptr),
      &std::free);
  // An unset property comes back as a valid reply of type none, so the type is tested too. The
  // four bytes are what the copy below reads.
  if (!reply || reply->type != xcb_atom_t{XCB_ATOM_WINDOW} || xcb_get_property_value_length(reply.get()) < 4)
    return std::nullopt;
  xcb_window_t window = 0;
  std::memcpy(&window, xcb_get_property_value(reply.get()), sizeof window);
  return window;
}

}  // namespace

std::optional<bool> windowManagerHoldsOurWindowActive()
{
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection)
    return std::nullopt;
  const std::optional<xcb_window_t> active = activeWindow(connection);
  if (!active)
    return std::nullopt;
  // Only windows that have a native window already: asking another for its
  // id would make one.
  for (const QWindow* window : QGuiApplication::topLevelWindows())
    if (window->handle() && window->winId() == *active)
      return true;
  // Also reached when the property holds 0, which matches no window.
  return false;
}

}  // namespace platform::gui
