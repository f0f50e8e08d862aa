/*
 * Checks the panel on a real X server with no window manager or compositor. The fixture shows a
 * line edit as the client, waits until it holds the keyboard and records the X input focus. It
 * then lays the panel out under a caret inside the client, shows it and waits until it is exposed.
 * Each test then queries the X server directly through XCB: override-redirect, root position and
 * input focus. One test also clicks a row with xdotool, and another checks the corner mask.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScreen>
#include <QWindow>
#include <cstdlib>
#include <string>

#include "Appearance/CandidateTypeface.h"
#include "Panel/CandidatePanel.h"

// After Qt's headers: Xlib's macros trip Qt's.
#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace tumarly {
namespace {

const QStringList kWords = {"сәлем", "қазақ", "кітап", "тіл", "жазу"};

xcb_connection_t* connection() {
  return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// Runs the event loop until the condition holds or two seconds pass.
template <typename Condition>
bool waitFor(Condition condition) {
  QElapsedTimer timer;
  timer.start();
  // Processes events in slices of up to 20 ms, so each condition check sees fresh window state.
  while (!condition() && timer.elapsed() < 2000) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  // Checks once more, so a condition that turns true right at the deadline still counts.
  return condition();
}

QPoint rootPosition(xcb_window_t window) {
  xcb_connection_t* c = connection();
  // Uses the root window of the first screen in the server's setup.
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  xcb_translate_coordinates_reply_t* reply =
      xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr);
  // (-1, -1) marks a failed reply.
  const QPoint position = reply ? QPoint(reply->dst_x, reply->dst_y) : QPoint(-1, -1);
  // XCB replies are allocated for the caller to free; freeing a null reply does nothing.
  std::free(reply);
  return position;
}

bool overrideRedirect(xcb_window_t window) {
  xcb_connection_t* c = connection();
  xcb_get_window_attributes_reply_t* reply =
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
  const bool result = reply != nullptr && reply->override_redirect;
  std::free(reply);
  return result;
}

xcb_window_t inputFocus() {
  xcb_connection_t* c = connection();
  xcb_get_input_focus_reply_t* reply =
      xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
  const xcb_window_t focus = reply ? reply->focus : xcb_window_t(XCB_WINDOW_NONE);
  std::free(reply);
  return focus;
}

class CandidatePanelX11Test : public ::testing::Test {
 protected:
  // The client must hold the focus before the panel appears, so that `clientFocus` records the
  // focus the panel must not take.
  void SetUp() override {
    client.setWindowTitle("client");
    client.setGeometry(100, 100, 400, 60);
    client.show();
    client.activateWindow();
    client.setFocus();
    ASSERT_TRUE(waitFor([this] { return client.hasFocus(); })) << "the client has the keyboard";
    clientFocus = inputFocus();

    // The fonts are registered before `wordFont` looks them up.
    typefaces = registerCandidateFonts(QStringLiteral(TUMARLY_SHARE_DIR "/Fonts"));
    const QRect caret(140, 130, 2, 22);
    // The caret lies inside the client at (100, 100, 400, 60), so it falls on a screen and the
    // frame can be dereferenced.
    const QRect visible = *CandidatePanel::visibleFrameFor(caret);
    panel.layout(kWords, "salem", false, caret, visible, AppearanceMode::light,
                 CandidateTypeface().wordFont(typefaces), 34,
                 [this](int i) { picked.push_back(i); });
    panel.orderFront();
    // Waits for exposure, so the panel's window exists on the server before it is queried.
    ASSERT_TRUE(waitFor([this] { return panel.isVisible() && panel.windowHandle()->isExposed(); }));
    // Flushes Qt's requests to the server, so the XCB queries that follow see the panel as placed.
    QApplication::sync();
  }

  QLineEdit client;
  RegisteredTypefaces typefaces;
  CandidatePanel panel{
      QImage(QStringLiteral(TUMARLY_SHARE_DIR "/Images/TumarlyCandidateIcon.png"))};
  std::vector<int> picked;
  xcb_window_t clientFocus = XCB_WINDOW_NONE;
};

TEST_F(CandidatePanelX11Test, StandsBelowTheCaretOutsideTheWindowManagersCare) {
  const auto window = xcb_window_t(panel.winId());
  EXPECT_TRUE(overrideRedirect(window)) << "no window manager places, frames or focuses it";
  // Worked: the caret's top 130 plus its height 22 plus a 4-pixel gap gives 156; x is the caret's
  // 140.
  EXPECT_EQ(rootPosition(window), QPoint(140, 156)) << "4 pixels below the caret's bottom";
}

TEST_F(CandidatePanelX11Test, LeavesTheKeyboardWithTheClient) {
  EXPECT_TRUE(client.hasFocus());
  EXPECT_EQ(QApplication::activeWindow(), &client);
  EXPECT_EQ(inputFocus(), clientFocus) << "the X input focus did not move to the panel";
}

TEST_F(CandidatePanelX11Test, AClickOnARowPicksItAndKeepsTheFocus) {
  const CandidateButton* third = panel.buttons()[2];
  // The third row's centre in screen coordinates, where xdotool moves the real pointer before
  // clicking.
  const QPoint target = third->mapToGlobal(third->rect().center());
  const std::string command = "xdotool mousemove " + std::to_string(target.x()) + " " +
                              std::to_string(target.y()) + " click 1";
  ASSERT_EQ(std::system(command.c_str()), 0) << "xdotool is installed by scripts/setup";
  EXPECT_TRUE(waitFor([this] { return !picked.empty(); }));
  EXPECT_EQ(picked, (std::vector<int>{2}));
  EXPECT_TRUE(client.hasFocus());
  EXPECT_EQ(inputFocus(), clientFocus);
}

TEST_F(CandidatePanelX11Test, WithoutACompositorTheCornersAreCut) {
  // The private server runs no compositor, so the mask must cut the corners, starting at (0, 0).
  EXPECT_FALSE(panel.mask().isEmpty());
  EXPECT_FALSE(panel.mask().contains(QPoint(0, 0)));
}

}  // namespace
}  // namespace tumarly
