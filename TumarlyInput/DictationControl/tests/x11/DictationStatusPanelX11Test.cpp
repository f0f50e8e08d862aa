// The status panel on a real X server of the test's own: it stands near the bottom of the
// screen and never takes the keyboard from the field being dictated into (on IBus a focus
// change would end the dictation).
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScreen>
#include <QWindow>
#include <cstdlib>
#include <string>

#include "DictationControl/DictationStatusPanel.h"

// After Qt's headers: Xlib's macros trip Qt's.
#include <xcb/xcb.h>

namespace tumarly {
namespace {

xcb_connection_t* connection() {
  return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// Runs the event loop until the condition holds or two seconds pass.
template <typename Condition>
bool waitFor(Condition condition) {
  QElapsedTimer timer;
  timer.start();
  while (!condition() && timer.elapsed() < 2000)
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  return condition();
}

xcb_window_t inputFocus() {
  xcb_connection_t* c = connection();
  xcb_get_input_focus_reply_t* reply =
      xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
  const xcb_window_t focus = reply ? reply->focus : xcb_window_t(XCB_WINDOW_NONE);
  std::free(reply);
  return focus;
}

bool overrideRedirect(xcb_window_t window) {
  xcb_connection_t* c = connection();
  xcb_get_window_attributes_reply_t* reply =
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
  const bool result = reply != nullptr && reply->override_redirect;
  std::free(reply);
  return result;
}

// Counts the focus-out events the field gets.
class Field final : public QLineEdit {
 public:
  int focusOuts = 0;

 protected:
  void focusOutEvent(QFocusEvent* event) override {
    ++focusOuts;
    QLineEdit::focusOutEvent(event);
  }
};

TEST(DictationStatusPanelX11, EveryStateLeavesTheKeyboardWithTheField) {
  Field field;
  field.setGeometry(100, 100, 400, 60);
  field.show();
  field.activateWindow();
  field.setFocus();
  ASSERT_TRUE(waitFor([&] { return field.hasFocus(); })) << "the field has the keyboard";
  const xcb_window_t focus = inputFocus();

  DictationStatusPanel panel(QStringLiteral(TUMARLY_SHARE_DIR "/Images"));
  panel.showRecording("F8", [] { return 0.05f; });
  ASSERT_TRUE(waitFor([&] { return panel.isVisible() && panel.windowHandle()->isExposed(); }));
  QApplication::sync();
  EXPECT_TRUE(overrideRedirect(xcb_window_t(panel.winId())))
      << "no window manager places, frames or focuses it";
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_EQ(panel.frameGeometry().bottom() + 1, screen.bottom() + 1 - 36);
  EXPECT_EQ(panel.frameGeometry().center().x(), screen.center().x());

  // A click on the panel goes to what lies beneath, not to the panel.
  const QPoint middle = panel.frameGeometry().center();
  const std::string click = "xdotool mousemove " + std::to_string(middle.x()) + " " +
                            std::to_string(middle.y()) + " click 1";
  ASSERT_EQ(std::system(click.c_str()), 0) << "xdotool is installed by scripts/setup";
  QApplication::processEvents(QEventLoop::AllEvents, 100);

  panel.showMessage("Transcribing locally…", "waveform", true);
  waitFor([] { return false; });  // the spinner turns for a while
  panel.showBriefly("Dictation cancelled. The insertion point moved.", "exclamationmark.circle");
  QApplication::processEvents(QEventLoop::AllEvents, 100);
  QApplication::sync();

  EXPECT_TRUE(field.hasFocus());
  EXPECT_EQ(QApplication::activeWindow(), &field);
  EXPECT_EQ(inputFocus(), focus) << "the X input focus never moved to the panel";
  EXPECT_EQ(field.focusOuts, 0) << "the field never lost focus";
}

}  // namespace
}  // namespace tumarly
