/*
 * Checks translucentWindowsShow against a real X server. It must answer false while nobody owns
 * the screen's _NET_WM_CM_S<n> selection, true while a window of the test owns it, and false again
 * once that window is destroyed and its ownership ends.
 */
#include "platform/compositing/Compositing.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstdlib>
#include <string>

#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace {

// Plays a compositing manager: a window of ours owns the screen's selection while it lives.
class FakeCompositor {
 public:
  FakeCompositor() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    connection_ = x11->connection();
    const int screenNumber = XDefaultScreen(x11->display());
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    // The setup's root iterator starts at screen 0, so it is stepped forward to the display's
    // default screen to reach that screen's root window.
    for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&screens);
    window_ = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screens.data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const std::string name = "_NET_WM_CM_S" + std::to_string(screenNumber);
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, uint16_t(name.size()), name.data()), nullptr);
    xcb_set_selection_owner(connection_, window_, atom->atom, XCB_CURRENT_TIME);
    std::free(atom);
    xcb_flush(connection_);
  }
  ~FakeCompositor() {
    // Destroying the owner window ends its ownership of the selection on the server, which the
    // final check relies on.
    xcb_destroy_window(connection_, window_);
    xcb_flush(connection_);
  }

 private:
  xcb_connection_t* connection_;
  xcb_window_t window_;
};

TEST(Compositing, TranslucencyShowsOnlyWhileACompositorOwnsTheScreen) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  EXPECT_FALSE(platform::translucentWindowsShow()) << "a bare X server blends nothing";
  {
    FakeCompositor compositor;
    EXPECT_TRUE(platform::translucentWindowsShow());
  }
  EXPECT_FALSE(platform::translucentWindowsShow()) << "the compositor went away";
}

}  // namespace
