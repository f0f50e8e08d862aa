#pragma once

namespace platform {

// Whether clear pixels of a window show what lies beneath it. Under X11 only while a compositing
// manager owns the screen's _NET_WM_CM_S<n> selection; other platforms (Wayland, offscreen)
// always blend. Asks the X server on each call, as a compositor may start or stop at any time.
bool translucentWindowsShow();

}  // namespace platform
