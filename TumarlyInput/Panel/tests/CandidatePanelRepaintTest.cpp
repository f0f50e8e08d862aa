/*
 * Drives a real `CandidatePanel` the way the controller does, through `present()`, and inspects
 * what its window ends up showing. One test compares a panel shown several times with a fresh
 * panel shown once, pixel by pixel. Another records paint events to check that only changed rows
 * and the code label are repainted. A third reads the text cache's layout count to check that a
 * repeated list is not laid out again and that `dismiss()` forgets it. Each comparison first runs
 * `settle()`, since repaints arrive through posted events.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPaintEvent>
#include <QPixmap>
#include <QScreen>
#include <QWindow>
#include <functional>
#include <optional>

#include "Panel/CandidatePanel.h"
#include "PanelFixture.h"

namespace tumarly {
namespace {

using text_core::Script;

const QRect kVisible(0, 0, 1280, 800);
const QRect kCaret(300, 300, 2, 22);
const QStringList kCyrillic = {"сәлеметсіз", "қазақ", "кітап", "тіл", "жазушы"};
const QStringList kShuffled = {"қазақ", "сәлеметсіз", "тілші", "кітап", "жазушы"};
const QStringList kShort = {"сөз", "ал"};
// Arabic words make `present()` lay the panel out right to left.
const QStringList kArabic = {"سالەمەتسىز", "قازاق", "كىتاپ", "ٴتىل", "جازۋشى"};

// One presentation, as the controller makes it: a layout, the panel brought up, the highlight.
struct Presentation {
  QStringList words;
  QString code = "salem";
  int selected = 0;
  AppearanceMode mode = AppearanceMode::light;
};

// `words` must not be empty: the writing direction is taken from the script of the first word's
// first character. No select action is passed, so clicks do nothing here.
void present(CandidatePanel& panel, const Presentation& p) {
  const bool rtl = p.words.first().front().script() == QChar::Script_Arabic;
  const CandidateTypeface typeface(rtl ? Script::arabic : Script::cyrillic, std::nullopt);
  panel.layout(p.words, p.code, rtl, kCaret, kVisible, p.mode,
               typeface.wordFont(testing::bundleTypefaces()), typeface.row().rowHeight, nullptr);
  panel.orderFront();
  panel.markSelected(p.selected);
}

// Lets the panel paint what changed into its window's backing store.
void settle() {
  // Several rounds, so that events posted while handling earlier ones, such as update requests,
  // are also delivered.
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
  }
}

// What the window shows: the backing store as the repaints so far left it.
QImage shown(CandidatePanel& panel) {
  settle();
  // Grabs the window's own backing store, so the image reflects the repaints delivered so far.
  return panel.windowHandle()->screen()->grabWindow(panel.winId()).toImage();
}

// The grab drops the alpha channel, so what the clear corners hold is undefined there.
bool inCorner(QSize size, int x, int y) {
  const int r = int(kSurfaceCornerRadius);
  return (x < r || x >= size.width() - r) && (y < r || y >= size.height() - r);
}

// The screen pixels of every paint event the panel's widgets get, in panel coordinates.
class PaintRecorder : public QObject {
 public:
  // Watches only the buttons existing at construction, so it must be built after the panel has its
  // rows. The filter returns false, so every event still reaches its widget.
  explicit PaintRecorder(CandidatePanel& panel) : panel_(panel) {
    panel.installEventFilter(this);
    const_cast<CandidateSurface&>(panel.surface()).installEventFilter(this);
    for (CandidateButton* button : panel.buttons()) button->installEventFilter(this);
  }
  QRegion painted;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      auto* widget = static_cast<QWidget*>(watched);
      const QRegion region = static_cast<QPaintEvent*>(event)->region();
      // Each widget's region is shifted by its offset within the panel, so regions from the
      // surface, buttons and panel can be compared in one space.
      painted += region.translated(widget->mapTo(&panel_, QPoint()));
    }
    return false;
  }

 private:
  CandidatePanel& panel_;
};

TEST(CandidatePanelRepaint, PanelsShownBeforeDrawTheSamePixelsAsAFreshPanel) {
  const QDir folder(QStringLiteral(TUMARLY_SCREENSHOT_DIR));
  ASSERT_TRUE(folder.mkpath("."));
  struct Case {
    const char* name;
    std::vector<Presentation> before;
    Presentation last;
  } cases[] = {
      {"moved-highlight",
       {{kCyrillic, "salem", 0}, {kCyrillic, "salem", 1}},
       {kCyrillic, "salem", 3}},
      {"same-list-again", {{kCyrillic, "salem", 2}}, {kCyrillic, "salem", 2}},
      {"same-list-highlight-back", {{kCyrillic, "salem", 4}}, {kCyrillic, "salem", 0}},
      {"words-in-other-rows", {{kCyrillic, "salem", 1}}, {kShuffled, "salem", 1}},
      {"same-words-longer-code", {{kCyrillic, "sal", 0}}, {kCyrillic, "salemetsiz", 0}},
      {"stacked-after-one-line", {{kShort, "sal", 1}}, {kCyrillic, "salem", 2}},
      {"one-line-after-stacked", {{kCyrillic, "salem", 2}}, {kShort, "so", 1}},
      {"arabic-after-cyrillic", {{kCyrillic, "salem", 1}}, {kArabic, "salem", 1}},
      {"dark-after-light",
       {{kCyrillic, "salem", 1, AppearanceMode::light}},
       {kCyrillic, "salem", 1, AppearanceMode::dark}},
  };
  for (const Case& c : cases) {
    // The reused panel goes through the earlier presentations before the last one; the fresh panel
    // only sees the last.
    CandidatePanel reused{testing::bundleLogo()};
    for (const Presentation& p : c.before) {
      present(reused, p);
      settle();
    }
    present(reused, c.last);
    const QImage again = shown(reused);

    CandidatePanel fresh{testing::bundleLogo()};
    present(fresh, c.last);
    const QImage first = shown(fresh);

    ASSERT_FALSE(first.isNull()) << c.name;
    // The grab is in device pixels, so it is the panel's size times its pixel ratio.
    EXPECT_EQ(first.size(), fresh.size() * fresh.devicePixelRatio()) << c.name;
    // Both images are saved whether the comparison passes or not, so a failure can be inspected.
    EXPECT_TRUE(again.save(folder.filePath(QStringLiteral("panel-again-%1.png").arg(c.name))));
    EXPECT_TRUE(first.save(folder.filePath(QStringLiteral("panel-fresh-%1.png").arg(c.name))));
    ASSERT_EQ(again.size(), first.size()) << c.name;
    int differing = 0;
    QRect where;
    for (int y = 0; y < first.height(); ++y) {
      for (int x = 0; x < first.width(); ++x) {
        // Differences in the corners are ignored; `where` grows to the bounding box of every other
        // differing pixel.
        if (again.pixel(x, y) == first.pixel(x, y) || inCorner(first.size(), x, y)) continue;
        ++differing;
        where |= QRect(x, y, 1, 1);
      }
    }
    EXPECT_EQ(differing, 0) << c.name << ": pixels unlike a fresh panel's within (" << where.x()
                            << ", " << where.y() << ") " << where.width() << "x" << where.height();
  }
}

TEST(CandidatePanelRepaint, OnlyWhatChangedIsRepainted) {
  struct Case {
    const char* name;
    Presentation before;
    Presentation after;
    // The rows (by index) and header parts whose pixels must be repainted, and nothing outside.
    std::vector<int> rows;
    bool label;
  } cases[] = {
      {"moved highlight: the two rows",
       {kCyrillic, "salem", 1},
       {kCyrillic, "salem", 3},
       {1, 3},
       false},
      {"the same list again: nothing", {kCyrillic, "salem", 2}, {kCyrillic, "salem", 2}, {}, false},
      {"one more letter typed, same words: the code",
       {kCyrillic, "sal", 0},
       {kCyrillic, "sale", 0},
       {},
       true},
      {"two words changed: their rows",
       {kCyrillic, "salem", 0},
       {kShuffled, "salem", 0},
       {0, 1, 2, 3},
       false},
  };
  for (const Case& c : cases) {
    CandidatePanel panel{testing::bundleLogo()};
    present(panel, c.before);
    settle();
    // Built after the first presentation has settled, so only paints caused by the second
    // presentation are recorded.
    PaintRecorder recorder(panel);
    present(panel, c.after);
    settle();

    QRegion allowed;
    for (int row : c.rows) allowed += panel.buttons()[row]->geometry();
    if (c.label) allowed += panel.codeLabel().geometry();
    // Any painted pixel outside the rows and label expected to change fails the case.
    EXPECT_TRUE((recorder.painted - allowed).isEmpty())
        << c.name << ": painted beyond what changed, " << recorder.painted.boundingRect().width()
        << "x" << recorder.painted.boundingRect().height();
    for (int row : c.rows) {
      EXPECT_TRUE(recorder.painted.contains(panel.buttons()[row]->geometry()))
          << c.name << ": row " << row << " not repainted";
    }
    if (c.label) {
      // Only an overlap with the label is required, not its whole rectangle.
      EXPECT_TRUE(recorder.painted.intersects(panel.codeLabel().geometry())) << c.name;
    }
  }
}

TEST(CandidatePanelRepaint, TheSameListAgainLaysOutNoText) {
  CandidatePanel panel{testing::bundleLogo()};
  present(panel, {kCyrillic, "salem", 1});
  settle();
  const int laidOut = panel.texts().layouts();
  EXPECT_GT(laidOut, 0);
  // The highlight moves and then returns to the first row; neither step should measure or lay out
  // any text again.
  present(panel, {kCyrillic, "salem", 3});
  present(panel, {kCyrillic, "salem", 1});
  settle();
  EXPECT_EQ(panel.texts().layouts(), laidOut) << "every text was measured and laid out before";

  // `dismiss()` empties the text cache, so showing the same list afterwards lays it out again.
  panel.dismiss();
  present(panel, {kCyrillic, "salem", 1});
  settle();
  EXPECT_GT(panel.texts().layouts(), laidOut) << "a hidden panel keeps no candidate text";
}

}  // namespace
}  // namespace tumarly
