/*
 * Checks `candidatePanelGeometry` and `logicalFromDevicePixels` against numbers worked out by
 * hand. `measures()` builds inputs on a 1440x900 screen, with a logo, a code advance of 30 and
 * rows 34 high unless a case says otherwise. Each table-driven test runs all of its cases and
 * names the failing one through `why`. The tests cover the choice between one line and stacked
 * rows and the sizes that follow, the header width, placement around the caret, row rectangles in
 * both writing directions, and the conversion of device pixels to logical ones.
 */
#include "Panel/CandidatePanelGeometry.h"

#include <gtest/gtest.h>

namespace tumarly {
namespace {

const QRect kScreen(0, 0, 1440, 900);

// A caret 2 points wide and 20 high with its top-left corner at (x, y).
QRect caret(int x, int y) { return QRect(x, y, 2, 20); }

// The logo and code advance are fixed here. Each case varies the word advances, the caret, and
// optionally the row height, direction and visible area.
CandidatePanelMeasures measures(std::vector<qreal> words, QRect anchor, int rowHeight = 34,
                                bool rtl = false, QRect visible = kScreen) {
  CandidatePanelMeasures m;
  m.hasLogo = true;
  m.codeAdvance = 30;
  m.wordAdvances = std::move(words);
  m.rtl = rtl;
  m.anchor = anchor;
  m.visible = visible;
  m.rowHeight = rowHeight;
  return m;
}

int bottom(const QRect& r) { return r.y() + r.height(); }
int right(const QRect& r) { return r.x() + r.width(); }

// The sums trace the formula. A word advance of 40 makes a row 77 wide, three rows with two gaps
// of 2 and an inset of 7 on each side give 279, and one line is row height plus 39. From 73 for
// one row and 145 for three rows of 34, a row gap of 2 and chrome of 37 follow. Stacked, 238
// exceeds both the header (75) and the widest row plus insets (111).
TEST(CandidatePanelGeometry, SizesFromTheRowsTheirCountAndTheRoom) {
  const std::vector<qreal> three = {40, 50, 60};
  const std::vector<qreal> five = {40, 50, 60, 70, 80};
  struct Case {
    CandidatePanelMeasures measures;
    bool horizontal;
    int width;
    int height;
    const char* why;
  } cases[] = {
      {measures(three, caret(100, 100)), true, 14 + 77 + 87 + 97 + 4, 34 + 39,
       "three short words fit beside the caret: one line, row height + 39"},
      {measures(three, caret(1300, 100)), false, 238, 3 * 36 + 37,
       "the same words near the right edge are stacked"},
      {measures(five, caret(1300, 100)), false, 238, 217, "five stacked rows of the system font"},
      {measures(five, caret(1300, 100), 42), false, 238, 257, "five stacked rows of Scheherazade"},
      {measures({1000}, caret(100, 100)), false, 440, 36 + 37, "never wider than 440"},
      {measures({250}, caret(0, 100), 34, false, QRect(0, 0, 300, 900)), false, 300, 36 + 37,
       "never wider than the screen"},
      {measures({4}, caret(100, 100)), true, 148, 73, "one line is at least 148 wide"},
      {measures(three, caret(1300, 100), 34, true), true, 14 + 77 + 87 + 97 + 4, 73,
       "right to left the room lies left of the caret"},
      {measures(three, caret(100, 100), 34, true), false, 238, 145,
       "right to left with no room on the left"},
  };
  // The caret at 1300 leaves 140 of room to the right, less than the 279 one line needs, so those
  // rows stack. Right to left, the room runs from the screen's left edge to the caret's right edge
  // instead.
  for (const Case& c : cases) {
    const CandidatePanelGeometry g = candidatePanelGeometry(c.measures);
    EXPECT_EQ(g.horizontal, c.horizontal) << c.why;
    EXPECT_EQ(g.frame.width(), c.width) << c.why;
    EXPECT_EQ(g.frame.height(), c.height) << c.why;
  }
}

// The header is the label start, the ceiling of the code advance, and 18 trailing. With a logo the
// label starts at 27, so 300.2 gives 27 + 301 + 18; without one it starts at 2, and the label
// rectangle moves 7 further right to 9.
TEST(CandidatePanelGeometry, HeaderWidthCountsTheLogoAndTheCode) {
  CandidatePanelMeasures m = measures({10}, caret(100, 100));
  m.codeAdvance = 300.2;
  EXPECT_EQ(candidatePanelGeometry(m).frame.width(), 27 + 301 + 18) << "ceiling of 27 + 300.2 + 18";
  m.hasLogo = false;
  const CandidatePanelGeometry bare = candidatePanelGeometry(m);
  EXPECT_EQ(bare.frame.width(), 2 + 301 + 18);
  EXPECT_EQ(bare.logo.size(), QSize(0, 0));
  EXPECT_EQ(bare.label, QRect(9, 8, bare.frame.width() - 14 - 2, 19));
}

// Worked case for the short screen: below the caret would put the top at 214 and the bottom at
// 431, past 300. Above, the top would be -31, raised to the screen top 100, then lowered to 300 -
// 217 = 83 so the bottom stays on the screen.
TEST(CandidatePanelGeometry, PlacedBelowTheCaretOrAboveTheLineAndKeptOnScreen) {
  const std::vector<qreal> five = {40, 50, 60, 70, 80};
  struct Case {
    CandidatePanelMeasures measures;
    QPoint topLeft;
    const char* why;
  } cases[] = {
      {measures(five, caret(100, 100)), {100, 124}, "4 points below the caret, at its left edge"},
      {measures(five, caret(100, 800)),
       {100, 800 - 4 - 217},
       "near the bottom: the bottom 4 points above the caret top"},
      {measures(five, caret(100, 150), 34, false, QRect(0, 0, 1440, 300)),
       {100, 0},
       "no room above or below: held at the top of the screen"},
      {measures(five, caret(100, 190), 34, false, QRect(0, 100, 1440, 200)),
       {100, 83},
       "a screen shorter than the panel: its bottom edge wins over its top"},
      {measures(five, caret(600, 100), 34, true),
       {602 - 238, 124},
       "right to left: the right edges line up"},
      {measures(five, caret(-50, 100)), {0, 124}, "a caret left of the screen: the left edge"},
      {measures(five, caret(1439, 100), 34), {1440 - 238, 124}, "never past the right edge"},
      {measures(five, caret(20, 100), 34, true), {0, 124}, "right to left, kept on the screen"},
      {measures(five, caret(2000, 300), 34, false, QRect(1440, 0, 1920, 1080)),
       {2000, 324},
       "a second screen to the right"},
  };
  for (const Case& c : cases) {
    const CandidatePanelGeometry g = candidatePanelGeometry(c.measures);
    EXPECT_EQ(g.frame.topLeft(), c.topLeft) << c.why;
    const QRect& visible = c.measures.visible;
    EXPECT_GE(g.frame.x(), visible.x()) << c.why;
    EXPECT_LE(right(g.frame), right(visible)) << c.why;
    // The bottom is checked only when the panel fits the screen's height; otherwise the panel
    // keeps its bottom on the screen and its top goes above.
    if (g.frame.height() <= visible.height()) {
      EXPECT_LE(bottom(g.frame), bottom(visible)) << c.why;
    }
  }
}

// Left to right, rows start at the inset 7 and each next one follows after a gap of 2. Right to
// left, the first row ends 7 from the right edge and the rest run leftwards, so the last stands at
// 7.
TEST(CandidatePanelGeometry, RowsFollowTheWritingDirection) {
  const std::vector<qreal> three = {40, 50, 60};
  const CandidatePanelGeometry ltr = candidatePanelGeometry(measures(three, caret(100, 100)));
  ASSERT_TRUE(ltr.horizontal);
  EXPECT_EQ(ltr.rows, (std::vector<QRect>{{7, 32, 77, 34}, {86, 32, 87, 34}, {175, 32, 97, 34}}));

  const CandidatePanelGeometry rtl =
      candidatePanelGeometry(measures(three, caret(1300, 100), 34, true));
  ASSERT_TRUE(rtl.horizontal);
  const int w = rtl.frame.width();
  EXPECT_EQ(rtl.rows,
            (std::vector<QRect>{
                {w - 7 - 77, 32, 77, 34}, {w - 7 - 77 - 2 - 87, 32, 87, 34}, {7, 32, 97, 34}}))
      << "the first word stands at the right";

  // Stacked rows take the full width less the insets (238 - 14 = 224) and step down by row height
  // plus gap, here 44.
  const CandidatePanelGeometry stacked =
      candidatePanelGeometry(measures(three, caret(1300, 100), 42));
  EXPECT_EQ(stacked.rows,
            (std::vector<QRect>{{7, 32, 224, 42}, {7, 76, 224, 42}, {7, 120, 224, 42}}));
}

// Coordinates are divided by the ratio relative to the screen's origin, and the result is rounded
// outwards. In the last case `y` runs from 100.5 to 121 and becomes 100 to 121, and `x` runs from
// 150 to 151.5 and becomes width 2.
TEST(CandidatePanelGeometry, RootWindowPixelsBecomeQtCoordinates) {
  struct Case {
    QRect device;
    QPoint origin;
    qreal ratio;
    QRect expected;
    const char* why;
  } cases[] = {
      {{300, 200, 2, 40}, {0, 0}, 1, {300, 200, 2, 40}, "an unscaled screen: the same"},
      {{300, 200, 2, 40}, {0, 0}, 2, {150, 100, 1, 20}, "a dense screen scaled by two"},
      {{2220, 100, 4, 40}, {1920, 0}, 2, {2070, 50, 2, 20}, "a second screen keeps its origin"},
      {{300, 201, 3, 41}, {0, 0}, 2, {150, 100, 2, 21}, "half pixels grow to cover the caret"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(logicalFromDevicePixels(c.device, c.origin, c.ratio), c.expected) << c.why;
  }
}

}  // namespace
}  // namespace tumarly
