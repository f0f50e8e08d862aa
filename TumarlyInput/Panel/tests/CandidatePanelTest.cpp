/*
 * Tests the candidate panel's layout, input, accessibility and colours, using the bundled fonts
 * and logo from PanelFixture.h. The fixture's `lay` calls `layout` with a fixed code, visible
 * frame and typeface, and records each index that the panel's action reports in `picked`. Most
 * tests lay out one or more times, then read the panel's geometry, its rows from `buttons()`, its
 * surface and its code label. The expected sizes follow one pattern: a stacked panel is 37 plus
 * (row height + 2) per row, and a one-line panel is the row height plus 39.
 */
#include "Panel/CandidatePanel.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>

#include "PanelFixture.h"

namespace tumarly {
namespace {

using testing::GnomeSettings;
using text_core::Script;

// Matches the screenshot tests' 1280x800 frame, so caret positions near 1280 or 0 count as screen
// edges.
const QRect kVisible(0, 0, 1280, 800);
const QStringList kCyrillic = {"сәлем", "қазақ", "кітап", "тіл", "жазу"};
const QStringList kArabic = {"سالەم", "قازاق", "كىتاپ", "ٴتىل", "جازۋ"};

// Sets only the id on a default typeface, so the font comes from that entry of the bundled
// typefaces.
QFont fontOf(std::uint32_t id) {
  CandidateTypeface typeface;
  typeface.id = id;
  return typeface.wordFont(testing::bundleTypefaces());
}

// Indexes the table directly, so `id` must be a valid entry; the tests use 0, 1 and 6.
int rowHeightOf(std::uint32_t id) { return kCandidateTypefaces[id].rowHeight; }

class CandidatePanelTest : public ::testing::Test {
 protected:
  // Every layout shows the code "code" and appends each picked index to `picked`, so tests can
  // check both the order and the count of calls.
  void lay(const QStringList& words, bool rtl, QRect anchor, std::uint32_t typeface,
           AppearanceMode mode = AppearanceMode::light) {
    panel.layout(words, "code", rtl, anchor, kVisible, mode, fontOf(typeface),
                 rowHeightOf(typeface), [this](int index) { picked.push_back(index); });
  }

  CandidatePanel panel{testing::bundleLogo()};
  std::vector<int> picked;
};

// Worked: 5 rows of 34 + 2 plus 37 gives 217, and 5 rows of 42 + 2 plus 37 gives 257.
TEST_F(CandidatePanelTest, FiveStackedRowsAreAsHighAsTheTypefaceRowsMake) {
  struct Case {
    QStringList words;
    bool rtl;
    std::uint32_t typeface;
    int height;
    const char* why;
  } cases[] = {
      {kCyrillic, false, 0, 217, "the system typeface, row height 34"},
      {kArabic, true, 1, 257, "Scheherazade, row height 42"},
  };
  for (const Case& c : cases) {
    // Near the screen's leading edge, so five words cannot stand in one line beside the caret.
    lay(c.words, c.rtl, c.rtl ? QRect(100, 100, 2, 20) : QRect(1200, 100, 2, 20), c.typeface);
    EXPECT_FALSE(panel.horizontal()) << c.why;
    EXPECT_EQ(panel.geometry().height(), c.height) << c.why;
    EXPECT_EQ(panel.candidateCount(), 5) << c.why;
  }
}

TEST_F(CandidatePanelTest, ShortWordsStandInOneLineUnlessTheCaretIsNearTheEdge) {
  const QStringList three = {"ал", "ол", "іс"};
  lay(three, false, QRect(100, 100, 2, 20), 0);
  EXPECT_TRUE(panel.horizontal());
  // One line: row height 34 plus 39. The top left is (100, 124), which is the caret's bottom at
  // 120 plus a 4-pixel gap.
  EXPECT_EQ(panel.geometry().height(), 34 + 39);
  EXPECT_EQ(panel.geometry().topLeft(), QPoint(100, 124));
  // A caret at 1270 leaves no room to the right, so the three words stack: 3 rows of 36 plus 37
  // gives 145.
  lay(three, false, QRect(1270, 100, 2, 20), 0);
  EXPECT_FALSE(panel.horizontal());
  EXPECT_EQ(panel.geometry().height(), 3 * 36 + 37);
  // The right edge is pulled back to the frame's edge at 1280 instead of following the caret.
  EXPECT_EQ(panel.geometry().x() + panel.geometry().width(), 1280) << "kept on the screen";
}

TEST_F(CandidatePanelTest, ArabicRowsAlignWithTheCaretsRightEdgeAndRankAtTheRight) {
  lay(kArabic, true, QRect(900, 700, 2, 24), 1);
  const QRect frame = panel.geometry();
  // Right to left, the panel's right edge meets the caret's right edge, 900 + 2.
  EXPECT_EQ(frame.x() + frame.width(), 902);
  // A caret at y 700 of 800 leaves no room below, so the panel's bottom sits 4 pixels above the
  // caret's top.
  EXPECT_EQ(frame.y() + frame.height(), 700 - 4) << "near the bottom: above the line";
  for (const CandidateButton* button : panel.buttons()) {
    EXPECT_TRUE(button->rtl);
    // The rank column is 19 wide with an 8-pixel inset; in right-to-left rows it sits at the right
    // end and the word starts at 8.
    EXPECT_EQ(button->rankRect().x(), button->width() - 8 - 19);
    EXPECT_EQ(button->wordRect().x(), 8);
  }
  lay(kCyrillic, false, QRect(100, 100, 2, 24), 6);
  // Left to right the order flips: the rank sits at 8 and the word at 8 + 19 = 27.
  EXPECT_EQ(panel.buttons()[0]->rankRect().x(), 8);
  EXPECT_EQ(panel.buttons()[0]->wordRect().x(), 27);
}

TEST_F(CandidatePanelTest, ClickingARowCallsTheActionUntilThePanelIsDismissed) {
  lay(kCyrillic, false, QRect(100, 100, 2, 20), 0);
  // `click()` goes through the button's own click path; the press and release below go through
  // mouse events instead.
  panel.buttons()[1]->click();
  panel.buttons()[4]->click();
  EXPECT_EQ(picked, (std::vector<int>{1, 4}));

  // A real press and release of the mouse on the third row.
  CandidateButton* third = panel.buttons()[2];
  const QPointF inside(third->width() / 2.0, third->height() / 2.0);
  const QPointF global = third->mapToGlobal(inside);
  QMouseEvent press(QEvent::MouseButtonPress, inside, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, inside, global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(third, &press);
  QApplication::sendEvent(third, &release);
  EXPECT_EQ(picked, (std::vector<int>{1, 4, 2}));
  EXPECT_EQ(QApplication::focusWidget(), nullptr) << "a click takes no focus";
  panel.orderFront();
  EXPECT_TRUE(panel.shown());
  // After dismissal, clicks no longer reach the action, and the panel reports itself neither shown
  // nor in one line.
  panel.dismiss();
  panel.buttons()[0]->click();
  EXPECT_EQ(picked.size(), 3u) << "a dismissed panel has no action";
  EXPECT_FALSE(panel.shown());
  EXPECT_FALSE(panel.horizontal());
}

TEST_F(CandidatePanelTest, ADismissedPanelKeepsNoTypedText) {
  lay(kCyrillic, false, QRect(100, 100, 2, 20), 0);
  panel.orderFront();
  const CandidateButton* first = panel.buttons()[0];
  panel.dismiss();
  // Dismissal clears the visible text and the accessible names of the code label and of every row.
  EXPECT_TRUE(panel.codeLabel().text().isEmpty());
  EXPECT_TRUE(panel.codeLabel().accessibleName().isEmpty());
  for (const CandidateButton* button : panel.buttons()) {
    EXPECT_TRUE(button->text().isEmpty()) << button->rank;
    EXPECT_TRUE(button->accessibleName().isEmpty()) << button->rank;
  }
  lay(kCyrillic, false, QRect(100, 100, 2, 20), 0);
  // A new layout fills the same button objects again rather than making new ones.
  EXPECT_EQ(panel.buttons()[0], first) << "the rows are still reused";
  EXPECT_EQ(panel.buttons()[4]->text(), kCyrillic[4]);
  EXPECT_EQ(panel.codeLabel().text(), "code");
}

TEST_F(CandidatePanelTest, TheActionMayHideOrRefillThePanelThatCalledIt) {
  // A click commits the word, and the commit hides the panel or shows fewer words: the action
  // and the clicked row must outlive that.
  const std::string captured(64, 'x');
  struct Case {
    int row;
    std::function<void()> reaction;
    const char* why;
  } cases[] = {
      {1, [this] { panel.dismiss(); }, "the commit hides the panel"},
      {4, [this] { lay(kCyrillic.mid(0, 2), false, QRect(100, 100, 2, 20), 0); },
       "the next display has fewer rows than the clicked one"},
  };
  for (const Case& c : cases) {
    // Starts from five rows, so row 4 exists before the action is replaced by the one that reacts.
    lay(kCyrillic, false, QRect(100, 100, 2, 20), 0);
    std::size_t seen = 0;
    panel.layout(kCyrillic, "code", false, QRect(100, 100, 2, 20), kVisible, AppearanceMode::light,
                 fontOf(0), 34, [&, captured](int) {
                   c.reaction();
                   seen = captured.size();
                 });
    CandidateButton* row = panel.buttons()[c.row];
    const QPointF inside(row->width() / 2.0, row->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, inside, row->mapToGlobal(inside), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, inside, row->mapToGlobal(inside),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(row, &press);
    QApplication::sendEvent(row, &release);
    // Runs any deferred work, such as deletion of surplus rows, before the check.
    QApplication::processEvents();
    EXPECT_EQ(seen, captured.size()) << c.why;
  }
}

TEST_F(CandidatePanelTest, RowsAreReusedAndSurplusOnesRemoved) {
  lay(kCyrillic, false, QRect(100, 100, 2, 20), 0);
  const CandidateButton* first = panel.buttons()[0];
  lay(kCyrillic.mid(0, 2), false, QRect(100, 100, 2, 20), 0);
  EXPECT_EQ(panel.candidateCount(), 2);
  // Shrinking to two rows keeps the first button object and leaves exactly two CandidateButton
  // children on the surface.
  EXPECT_EQ(panel.buttons()[0], first);
  EXPECT_EQ(panel.surface().findChildren<CandidateButton*>().size(), 2);
  lay(kCyrillic, false, QRect(100, 100, 2, 20), 0);
  // Row 3 was removed while the panel had two rows and added again; clicking it must report 3.
  panel.buttons()[3]->click();
  EXPECT_EQ(picked, (std::vector<int>{3})) << "a row added again reports its own index";
}

TEST_F(CandidatePanelTest, NeverTakesFocusNorActivates) {
  const Qt::WindowFlags flags = panel.windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
  EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
  EXPECT_EQ(panel.windowType(), Qt::ToolTip);
  EXPECT_TRUE(panel.testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_TRUE(panel.testAttribute(Qt::WA_TranslucentBackground));
  // The window is a frameless tool tip that shows without activating and declines focus, so the
  // client it covers keeps the keyboard.
  EXPECT_EQ(panel.windowTitle(), "Tumarly Candidates");
  lay(kCyrillic, false, QRect(100, 100, 2, 20), 0);
  panel.orderFront();
  QApplication::processEvents();
  EXPECT_EQ(QApplication::activeWindow(), nullptr);
  EXPECT_EQ(QApplication::focusWidget(), nullptr);
  for (const CandidateButton* button : panel.buttons())
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
  panel.dismiss();
}

TEST_F(CandidatePanelTest, AccessibilityReadsNumberedWordsAndTheSelection) {
  lay(kCyrillic, false, QRect(100, 100, 2, 20), 0);
  panel.markSelected(2);
  for (int i = 0; i < 5; ++i) {
    QAccessibleInterface* row = QAccessible::queryAccessibleInterface(panel.buttons()[i]);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->role(), QAccessible::Button);
    // Names are numbered from 1, so row 0 reads as "1. сәлем".
    EXPECT_EQ(row->text(QAccessible::Name), QString("%1. %2").arg(i + 1).arg(kCyrillic[i]));
    EXPECT_EQ(bool(row->state().selected), i == 2) << i;
    EXPECT_TRUE(row->state().selectable);
  }
  QAccessibleInterface* surface =
      QAccessible::queryAccessibleInterface(const_cast<CandidateSurface*>(&panel.surface()));
  ASSERT_NE(surface, nullptr);
  // One child for the code label plus five rows; the logo adds none.
  EXPECT_EQ(surface->childCount(), 1 + 5) << "the code label and the rows; the logo is decoration";
}

TEST_F(CandidatePanelTest, PalettesFollowTheSettingAndTheDesktop) {
  struct Case {
    AppearanceMode mode;
    bool desktopDark;
    const TumarlyDesktopPalette& palette;
    std::uint32_t background;
    const char* why;
  } cases[] = {
      {AppearanceMode::light, true, TumarlyDesktopPalette::light, 0xF2F7FA,
       "light over a dark desktop"},
      {AppearanceMode::dark, false, TumarlyDesktopPalette::dark, 0x172737,
       "dark over a light desktop"},
      {AppearanceMode::system, true, TumarlyDesktopPalette::dark, 0x172737, "system, dark desktop"},
      {AppearanceMode::system, false, TumarlyDesktopPalette::light, 0xF2F7FA,
       "system, light desktop"},
  };
  for (const Case& c : cases) {
    GnomeSettings desktop;
    if (c.desktopDark) desktop.colorScheme("prefer-dark");
    // Typeface 6 is used here; the colours do not depend on it.
    lay(kCyrillic, false, QRect(100, 100, 2, 20), 6, c.mode);
    EXPECT_EQ(panel.surface().background, paletteColor(c.background)) << c.why;
    EXPECT_EQ(panel.surface().border, paletteColor(c.palette.line)) << c.why;
    EXPECT_EQ(panel.codeLabel().palette().color(QPalette::WindowText),
              paletteColor(c.palette.muted))
        << c.why;
    const CandidateButton& first = *panel.buttons()[0];
    const CandidateButton& second = *panel.buttons()[1];
    // The first row starts selected, so it is drawn in the accent colour on the selection fill,
    // while the others use ink, with muted ranks.
    EXPECT_TRUE(first.selected()) << "the first row starts selected";
    EXPECT_EQ(first.textColor(), paletteColor(c.palette.accent)) << c.why;
    EXPECT_EQ(second.textColor(), paletteColor(c.palette.ink)) << c.why;
    EXPECT_EQ(first.selectionFill(), paletteColor(c.palette.selection)) << c.why;
    EXPECT_EQ(second.rankColor(), paletteColor(c.palette.muted)) << c.why;
  }
}

TEST_F(CandidatePanelTest, IncreasedContrastDrawsInTheSystemColours) {
  // Gives each system role a distinct colour, so every check below shows which role the panel
  // took.
  QPalette system = QGuiApplication::palette();
  system.setColor(QPalette::Highlight, QColor(0xFF00FF));
  system.setColor(QPalette::HighlightedText, QColor(0x00FF00));
  system.setColor(QPalette::WindowText, QColor(0x000001));
  system.setColor(QPalette::Window, QColor(0xFFFFFE));
  const QPalette original = QGuiApplication::palette();
  QGuiApplication::setPalette(system);
  {
    GnomeSettings desktop;
    desktop.highContrast(true);
    lay(kCyrillic, false, QRect(100, 100, 2, 20), 0, AppearanceMode::dark);
  }
  EXPECT_TRUE(panel.highContrast());
  EXPECT_EQ(panel.surface().background, QColor(0xFFFFFE));
  EXPECT_EQ(panel.surface().border, QColor(0x000001));
  const CandidateButton& selected = *panel.buttons()[0];
  const CandidateButton& other = *panel.buttons()[1];
  EXPECT_EQ(selected.selectionFill(), QColor(0xFF00FF));
  EXPECT_EQ(selected.textColor(), QColor(0x00FF00));
  EXPECT_EQ(selected.rankColor(), QColor(0x00FF00)) << "the rank takes the text colour";
  EXPECT_EQ(other.textColor(), QColor(0x000001));

  // The drawn row shows the system selection fill.
  const QImage row = panel.buttons()[0]->grab().toImage();
  // Reads the row's own grab at y 3, halfway across, which falls inside the selection fill.
  EXPECT_EQ(row.pixelColor(row.width() / 2, 3).rgb(), QColor(0xFF00FF).rgb());

  lay(kCyrillic, false, QRect(100, 100, 2, 20), 0, AppearanceMode::dark);
  EXPECT_FALSE(panel.highContrast()) << "read afresh at each layout";
  // The application palette is put back so later tests see the original colours.
  QGuiApplication::setPalette(original);
}

TEST_F(CandidatePanelTest, TheCodeLabelIsPlainTextCutAtItsTail) {
  // The leading tag and the 200 letters test two things: the label does not read markup, and a
  // long code is cut.
  const QString code = "<b>" + QString(200, 'q');
  lay(kCyrillic, false, QRect(100, 100, 2, 20), 0);
  panel.layout(kCyrillic, code, false, QRect(100, 100, 2, 20), kVisible, AppearanceMode::light,
               fontOf(0), 34, nullptr);
  // Plain text, so "<b>" is shown as typed; the shown text ends in an ellipsis while the
  // accessible name keeps the whole code.
  EXPECT_EQ(panel.codeLabel().textFormat(), Qt::PlainText);
  EXPECT_TRUE(panel.codeLabel().text().startsWith("<b>"));
  EXPECT_TRUE(panel.codeLabel().text().endsWith(QChar(0x2026)));
  EXPECT_EQ(panel.codeLabel().accessibleName(), code);
  // The long code drives the panel to its widest, 440.
  EXPECT_EQ(panel.geometry().width(), 440);
}

TEST_F(CandidatePanelTest, WithoutAnIconTheCodeStartsAtTheEdge) {
  CandidatePanel bare{QImage()};
  bare.layout(kCyrillic, "salem", false, QRect(100, 100, 2, 20), kVisible, AppearanceMode::light,
              fontOf(0), 34, nullptr);
  // With no logo image the label starts at 9; with the logo, which ends at 11 + 18 = 29, it starts
  // at 34.
  EXPECT_EQ(bare.codeLabel().geometry().x(), 9);
  lay(kCyrillic, false, QRect(100, 100, 2, 20), 0);
  EXPECT_EQ(panel.codeLabel().geometry().x(), 34);
  EXPECT_EQ(panel.surface().logoFrame, QRect(11, 8, 18, 18));
}

TEST_F(CandidatePanelTest, WithoutACompositorAMaskCutsTheCorners) {
  lay(kCyrillic, false, QRect(100, 100, 2, 20), 0);
  // Under the default check the offscreen platform counts as showing translucency, so no mask is
  // set.
  EXPECT_TRUE(panel.mask().isEmpty()) << "offscreen windows blend their clear pixels";
  panel.translucentWindowsShow = [] { return false; };
  lay(kCyrillic, false, QRect(100, 100, 2, 20), 0);
  const QRegion mask = panel.mask();
  EXPECT_FALSE(mask.contains(QPoint(0, 0)));
  EXPECT_FALSE(mask.contains(QPoint(panel.width() - 1, panel.height() - 1)));
  // The mask leaves out the corner pixels but keeps the top edge from x 14 and the middle.
  EXPECT_TRUE(mask.contains(QPoint(14, 0)));
  EXPECT_TRUE(mask.contains(QPoint(panel.width() / 2, panel.height() / 2)));
  panel.translucentWindowsShow = [] { return true; };
  lay(kCyrillic, false, QRect(100, 100, 2, 20), 0);
  // Each layout asks again, so the mask is dropped once translucent windows show.
  EXPECT_TRUE(panel.mask().isEmpty()) << "a compositor that starts later gets the soft corners";
}

TEST_F(CandidatePanelTest, TheCompositorIsAskedOnlyWhenThePanelComesUp) {
  int asked = 0;
  bool compositing = false;
  panel.translucentWindowsShow = [&] {
    ++asked;
    return compositing;
  };
  // The panel is not yet shown, so this layout asks once; layouts while it stays shown reuse that
  // answer.
  lay(kCyrillic, false, QRect(100, 100, 2, 20), 0);
  panel.orderFront();
  EXPECT_EQ(asked, 1);
  compositing = true;
  for (int i = 0; i < 3; ++i)
    lay(i % 2 ? kCyrillic : kArabic, i % 2 == 0, QRect(100, 100, 2, 20), 0);
  EXPECT_EQ(asked, 1) << "not again while the panel stays up";
  // The answer "no compositor" taken when the panel came up still holds, even though compositing
  // now reports true.
  EXPECT_FALSE(panel.mask().isEmpty()) << "the corners stay cut as the panel came up";
  panel.dismiss();
  lay(kCyrillic, false, QRect(100, 100, 2, 20), 0);
  // After dismissal, the next layout asks again, and the new answer removes the mask.
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(panel.mask().isEmpty()) << "shown again, with the compositor of now";
}

TEST(CandidatePanelScreens, TheCaretsScreenBoundsThePanel) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  const QRect inside(screen->geometry().center(), QSize(0, 18));
  // A caret of zero width at the screen's centre still maps to that screen's available geometry.
  EXPECT_EQ(CandidatePanel::visibleFrameFor(inside), screen->availableGeometry())
      << "a caret of no width still meets its screen";
  // A caret far outside every screen gives no frame.
  EXPECT_EQ(CandidatePanel::visibleFrameFor(QRect(-5000, -5000, 2, 18)), std::nullopt);
}

}  // namespace
}  // namespace tumarly
