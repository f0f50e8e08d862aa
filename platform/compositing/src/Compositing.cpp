#include "platform/compositing/Compositing.h"

#include <QGuiApplication>
#include <cstdlib>
#include <string>

// After Qt's headers: Xlib defines macros (Bool, Status, None) that Qt's would trip over.
#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace platform {
namespace {

// The compositing manager's selection for the display's default screen, once some client named
// it; nothing before (then no compositor has run).
xcb_atom_t compositorSelection(xcb_connection_t* connection, Display* display) {
  static xcb_atom_t atom = XCB_ATOM_NONE;
  if (atom != XCB_ATOM_NONE) return atom;
  const std::string name = "_NET_WM_CM_S" + std::to_string(XDefaultScreen(display));
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 1, uint16_t(name.size()), name.data());
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  if (reply != nullptr) atom = reply->atom;
  std::free(reply);
  return atom;
}

}  // namespace

bool translucentWindowsShow() {
  auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (application == nullptr) return true;
  // The offscreen platform answers the X11 interface too, with no connection behind it.
  auto* x11 = application->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || x11->connection() == nullptr || x11->display() == nullptr) return true;
  xcb_connection_t* connection = x11->connection();
  const xcb_atom_t selection = compositorSelection(connection, x11->display());
  if (selection == XCB_ATOM_NONE) return false;
  const xcb_get_selection_owner_cookie_t cookie = xcb_get_selection_owner(connection, selection);
  xcb_get_selection_owner_reply_t* reply =
      xcb_get_selection_owner_reply(connection, cookie, nullptr);
  const bool owned = reply != nullptr && reply->owner != XCB_WINDOW_NONE;
  std::free(reply);
  return owned;
}

}  // namespace platform
