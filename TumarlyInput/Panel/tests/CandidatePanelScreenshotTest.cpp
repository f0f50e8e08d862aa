/*
 * Renders the candidate panel in each of three scripts, in light and dark, stacked and in one
 * line, plus a high-contrast case and two long-word cases, and saves each picture as a PNG in the
 * screenshot folder for people to look at. Every case lays the panel out against a fixed 1280x800
 * visible frame, then draws it with `shot` over a flat backdrop at twice the pixel density. The
 * first test also grabs the panel alone and checks two of its pixels: a see-through corner and the
 * header's card colour.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>

#include "Panel/CandidatePanel.h"
#include "PanelFixture.h"

namespace tumarly {
namespace {

using text_core::Script;

// Images hold kScale times as many pixels per side as the panel's logical size, while the device
// pixel ratio set in `shot` lets painting still use logical coordinates.
constexpr qreal kScale = 2;  // drawn as on a dense screen, to be looked at

// `words` are long enough that five of them must stack, `shortWords` are short enough for one
// line, and `code` fills the panel's code label.
struct ScriptSample {
  const char* name;
  Script script;
  QStringList words;
  QStringList shortWords;
  QString code;
};

const ScriptSample kSamples[] = {
    {"arabic",
     Script::arabic,
     {"سالەمەتسىز", "قازاق", "كىتاپ", "ٴتىل", "جازۋشى"},
     {"ٴسوز", "ال", "ول"},
     "salemetsiz"},
    {"cyrillic",
     Script::cyrillic,
     {"сәлеметсіз", "қазақ", "кітап", "тіл", "жазушы"},
     {"сөз", "ал", "ол"},
     "salemetsiz"},
    {"latin",
     Script::latin,
     {"sälemetsız", "qazaq", "kıtap", "tıl", "jazuşy"},
     {"söz", "al", "ol"},
     "salemetsiz"},
};

// The panel as it would sit over a page: its own pixels over a plain backdrop.
QImage shot(CandidatePanel& panel, QColor backdrop) {
  // A 12-pixel margin on every side: the panel is drawn at (12, 12), so a 440x217 panel gives a
  // 464x241 logical image, which is 928x482 pixels at kScale 2.
  const QSize size = panel.size() + QSize(24, 24);
  QImage image(size * kScale, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(kScale);
  image.fill(backdrop);
  QPainter painter(&image);
  // An empty region draws the whole widget, and passing only DrawChildren leaves out the window
  // background, so the backdrop stays visible where the panel's own pixels are clear.
  panel.render(&painter, QPoint(12, 12), QRegion(), QWidget::DrawChildren);
  return image;
}

TEST(CandidatePanelScreenshots, EveryScriptLightAndDarkStackedAndInOneLine) {
  const QDir folder(QStringLiteral(TUMARLY_SCREENSHOT_DIR));
  ASSERT_TRUE(folder.mkpath("."));
  const QRect visible(0, 0, 1280, 800);
  for (const ScriptSample& sample : kSamples) {
    const CandidateTypeface typeface(sample.script, std::nullopt);
    const QFont font = typeface.wordFont(testing::bundleTypefaces());
    // Only the Arabic sample is laid out right to left.
    const bool rtl = sample.script == Script::arabic;
    for (AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
      for (bool oneLine : {false, true}) {
        // Stacked: the caret near the screen's leading edge leaves no room for one line.
        const int caretX = rtl ? (oneLine ? 1000 : 100) : (oneLine ? 200 : 1200);
        CandidatePanel panel{testing::bundleLogo()};
        panel.layout(oneLine ? sample.shortWords : sample.words, sample.code, rtl,
                     QRect(caretX, 300, 2, 22), visible, mode, font, typeface.row().rowHeight,
                     nullptr);
        // Stops the test if the caret position did not give the expected arrangement, so a stacked
        // picture never gets a "line" name.
        ASSERT_EQ(panel.horizontal(), oneLine) << sample.name;
        // Moves the selection to the second row, so the picture shows a selected row and an
        // unselected first row.
        panel.markSelected(1);
        const QImage image = shot(panel, mode == AppearanceMode::dark ? QColor(0x33, 0x33, 0x33)
                                                                      : QColor(0xFF, 0xFF, 0xFF));
        // Each of the 3 scripts times 2 modes times 2 arrangements, 12 in all, gets its own file
        // name.
        const QString name = QStringLiteral("panel-%1-%2-%3.png")
                                 .arg(sample.name)
                                 .arg(QString::fromUtf8(rawValue(mode).data()))
                                 .arg(oneLine ? "line" : "stacked");
        EXPECT_TRUE(image.save(folder.filePath(name))) << name.toStdString();

        // The rounded corner lets the page show through; the middle of the header is the card.
        const QImage own = panel.grab().toImage();
        // Reads the panel's own grab rather than the composite, so a clear corner shows up as
        // alpha 0 instead of the backdrop.
        EXPECT_EQ(qAlpha(own.pixel(0, 0)), 0) << "translucent corner, " << name.toStdString();
        // At y 4, halfway across, the grab shows the header; its colour must match the card
        // background for the mode.
        EXPECT_EQ(own.pixelColor(own.width() / 2, 4).rgb(),
                  paletteColor(mode == AppearanceMode::dark ? 0x172737 : 0xF2F7FA).rgb())
            << name.toStdString();
      }
    }
  }
}

TEST(CandidatePanelScreenshots, IncreasedContrastAndWordsCutAtTheirTail) {
  const QDir folder(QStringLiteral(TUMARLY_SCREENSHOT_DIR));
  ASSERT_TRUE(folder.mkpath("."));
  const QRect visible(0, 0, 1280, 800);
  // Repeated until the first word is wider than any panel, so it has to be cut at its tail.
  const QString longArabic = QString("قازاقستاننىڭ ").repeated(8);
  const QString longCyrillic = QString("қазақстандықтардың").repeated(3);
  struct Case {
    Script script;
    QStringList words;
    bool highContrast;
    const char* name;
  } cases[] = {
      {Script::cyrillic, {"сәлем", "қазақ", "кітап"}, true, "panel-cyrillic-contrast.png"},
      {Script::arabic, {longArabic, "قازاق"}, false, "panel-arabic-cut.png"},
      {Script::cyrillic, {longCyrillic, "қазақ"}, false, "panel-cyrillic-cut.png"},
  };
  for (const Case& c : cases) {
    // Each case gets its own GnomeSettings, and only the first case turns high contrast on.
    testing::GnomeSettings desktop;
    if (c.highContrast) desktop.highContrast(true);
    const CandidateTypeface typeface(c.script, std::nullopt);
    const bool rtl = c.script == Script::arabic;
    CandidatePanel panel{testing::bundleLogo()};
    panel.layout(c.words, "qazaqstan", rtl, QRect(640, 300, 2, 22), visible, AppearanceMode::light,
                 typeface.wordFont(testing::bundleTypefaces()), typeface.row().rowHeight, nullptr);
    EXPECT_EQ(panel.highContrast(), c.highContrast) << c.name;
    if (!c.highContrast) {
      // Only the cut cases are checked for width: a word too long for the panel drives it to its
      // widest, 440.
      EXPECT_EQ(panel.width(), 440) << "long words: the widest panel, " << c.name;
    }
    // Every case here is laid out in light mode, so white is the backdrop.
    EXPECT_TRUE(shot(panel, Qt::white).save(folder.filePath(c.name))) << c.name;
  }
}

}  // namespace
}  // namespace tumarly
