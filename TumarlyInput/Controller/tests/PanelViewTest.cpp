// The X11 road: the controller's candidates in our own panel, clicked with the mouse.
#include "Panel/CandidateButton.h"

#include "Controller/CandidatePanelView.h"
#include "ControllerHarness.h"
#include "Panel/CandidatePanel.h"

namespace tumarly::testing {
namespace {

// The fixture swaps in a factory for the real panel view and the desktop's own screens, and moves
// the caret line to 100, 100 with a height of 20.
class PanelViewTest : public ControllerHarness {
 protected:
  PanelViewTest() {
    TumarlyInputController::Environment qt = environment();
    qt.makeCandidateView = [this]() -> std::unique_ptr<CandidateView> {
      auto made = std::make_unique<CandidatePanelView>();
      panel = made.get();
      return made;
    };
    qt.screens = desktopScreens;
    makeController(std::move(qt));
    client.setLineRect(platform::Rect{100, 100, 2, 20});
  }

  CandidatePanelView* panel = nullptr;
};

TEST_F(PanelViewTest, ThePanelShowsTheCandidatesBelowTheCaretAndAClickCommitsOne) {
  ASSERT_FALSE(desktopScreens().empty());
  typeAndWait("qaz");
  ASSERT_NE(panel, nullptr);
  const std::vector<std::string> shown = candidates();
  ASSERT_GE(shown.size(), 2u);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(panel->count(), shown.size());
  // The caret line starts at 100 and is 20 high, so its bottom is at 120 and the panel's top must
  // be there or lower.
  EXPECT_GE(panel->panel().geometry().top(), 120) << "below the caret's line";
  type("<Down>");
  EXPECT_TRUE(panel->panel().buttons()[1]->selected()) << "the highlight marks its row";
  EXPECT_FALSE(panel->panel().buttons()[0]->selected());
  // Clicking the second button commits that candidate with a space and hides the panel.
  panel->panel().buttons()[1]->click();
  EXPECT_EQ(document(), shown[1] + " ");
  EXPECT_FALSE(panel->isVisible());
}

TEST_F(PanelViewTest, EscapeHidesThePanelAndKeepsTheWord) {
  typeAndWait("qaz");
  ASSERT_TRUE(panel->isVisible());
  type("<Esc>");
  EXPECT_FALSE(panel->isVisible());
  EXPECT_EQ(marked(), "қаз");
}

}  // namespace
}  // namespace tumarly::testing
