/*
 * Tests the dictation status panel, a frameless, non-activating widget that shows recording,
 * working and brief messages near the bottom of the screen. The fixture replaces the panel's
 * screen, motion, contrast and translucency queries with lambdas. Each test sets the fixture's
 * flags, calls showRecording, showMessage or showBriefly, and then reads back the geometry,
 * keycap, waveform, timers and colours. The level-to-bar maths (waveformLevel and
 * DictationWaveformView) is checked on its own. One test renders every language and look to PNG
 * files for people to inspect.
 */
#include "DictationControl/DictationStatusPanel.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QtGlobal>
#include <cmath>

#include "tumarly_testing/PrivateDesktop.h"

namespace tumarly {
namespace {

// The panel is built with this folder; the symbol names passed to showMessage and showBriefly,
// such as "waveform", are looked up there.
const QString kSymbols = QStringLiteral(TUMARLY_SHARE_DIR "/Images");
constexpr qreal kScale = 2;  // drawn as on a dense screen, to be looked at

class StatusPanel : public ::testing::Test {
 protected:
  StatusPanel() {
    // The panel member is already built when this runs, so the language only affects text produced
    // by later show calls, which the tests compare against English strings.
    qputenv("LANGUAGE", "en");
    // A 1280 by 773 frame below a 27-pixel strip: every position the tests expect is worked out
    // from this rectangle.
    panel.visibleFrame = [] { return std::optional<QRect>(QRect(0, 27, 1280, 773)); };
    // These lambdas capture the fixture rather than copy the flags, so changing stillMotion or
    // contrast takes effect on the next show call.
    panel.reducesMotion = [this] { return stillMotion; };
    panel.increasesContrast = [this] { return contrast; };
    panel.translucentWindowsShow = [] { return true; };
  }
  DictationStatusPanel panel{kSymbols};
  bool stillMotion = false;
  bool contrast = false;
};

TEST_F(StatusPanel, StandsCentredNearTheBottomOfTheScreen) {
  panel.showRecording("F8", [] { return 0.1f; });
  // Width 192, height 48, so x = (1280 - 192) / 2 = 544 and y = 27 + 773 - 36 - 48 = 716: the
  // bottom edge stays 36 pixels above the frame's bottom.
  EXPECT_EQ(panel.geometry(), QRect(544, 27 + 773 - 36 - 48, 192, 48));
  EXPECT_TRUE(panel.isVisible());
  EXPECT_TRUE(panel.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
  EXPECT_TRUE(panel.windowFlags().testFlag(Qt::WindowTransparentForInput));
  EXPECT_TRUE(panel.testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_EQ(panel.windowTitle(), "Tumarly Dictation");
}

TEST_F(StatusPanel, TheKeycapGrowsForLongerTitles) {
  const struct {
    const char* title;
    int width;
    const char* why;
  } rows[] = {
      {"F8", 33, "two characters"},
      {"F10", 39, "three characters"},
      {"Alt+F12", 0, "a shortcut with Alt: as wide as its title needs"},
  };
  // Each keycap ends 12 pixels from the panel's right edge, at y 13 with height 22; for F8, x =
  // 192 - 33 - 12 = 147. A width of 0 means only the lower bound and the right edge are checked.
  for (const auto& row : rows) {
    panel.showRecording(row.title, nullptr);
    const QRect keycap = panel.keycapGeometry();
    if (row.width > 0) {
      EXPECT_EQ(keycap, QRect(192 - row.width - 12, 13, row.width, 22)) << row.why;
    } else {
      EXPECT_GT(keycap.width(), 39) << row.why;
      EXPECT_EQ(keycap.right() + 1, 192 - 12) << row.why;
      // The waveform must still have room for 15 bars at 2 pixels each after the wide keycap takes
      // its share.
      EXPECT_GE(panel.waveform().width(), 15 * 2) << row.why << ": the meter keeps its bars";
    }
    EXPECT_EQ(panel.keycapText(), row.title) << row.why;
    EXPECT_EQ(panel.accessibleText(), QString("Recording. Press %1 to finish.").arg(row.title))
        << row.why;
  }
}

TEST_F(StatusPanel, ReducedMotionShowsTheStillPatternAndNoSpinner) {
  stillMotion = true;
  panel.showRecording("F8", [] { return 0.5f; });
  // With reduced motion there is no meter timer, so the bars show the fixed still pattern instead
  // of the 0.5 level.
  EXPECT_FALSE(panel.meterRunning()) << "no meter timer";
  const auto& levels = panel.waveform().levels();
  EXPECT_EQ(std::vector<double>(levels.begin(), levels.end()),
            std::vector<double>(DictationWaveformView::kStillPattern.begin(),
                                DictationWaveformView::kStillPattern.end()));
  panel.showMessage("Transcribing locally…", "waveform", true);
  EXPECT_FALSE(panel.spinnerShown());
  EXPECT_EQ(panel.symbolShown(), "waveform") << "the symbol instead of the spinner";

  stillMotion = false;
  panel.showRecording("F8", [] { return 0.5f; });
  EXPECT_TRUE(panel.meterRunning());
  panel.showMessage("Transcribing locally…", "waveform", true);
  EXPECT_TRUE(panel.spinnerShown());
  // showMessage stops the meter timer that the previous showRecording started.
  EXPECT_FALSE(panel.meterRunning()) << "every state starts afresh";
}

TEST(DictationWaveform, TheMeterFollowsTheLevelInDecibels) {
  const struct {
    float rms;
    double level;
    const char* why;
  } rows[] = {
      {0.0001f, 0.0, "-80 dB is below the scale"},
      {0.0f, 0.0, "silence"},
      {std::nanf(""), 0.0, "a reading that is not finite"},
      {1.0f, 1.0, "full scale is the top"},
      {0.01f, 25.0 / 43.0, "-40 dB"},
  };
  // The expected levels are 0 below the scale, for silence and for NaN, 1 at full scale, and 25/43
  // at -40 dB.
  for (const auto& row : rows) EXPECT_NEAR(waveformLevel(row.rms), row.level, 1e-6) << row.why;

  DictationWaveformView view;
  view.append(1.0f);
  // From an empty envelope, a full-scale reading rises 0.74 of the gap: 0 + 0.74 × (1 - 0) = 0.74;
  // the quiet reading after it falls to 0.74 × 0.6 = 0.444.
  EXPECT_NEAR(view.envelope(), 0.74, 1e-9) << "rising: 0.74 of the gap";
  view.append(0.0001f);
  EXPECT_NEAR(view.envelope(), 0.74 * 0.6, 1e-9) << "falling: 0.4 of its value";
  // The view keeps a window of 15 bars, and the newest level is appended at the back.
  EXPECT_EQ(view.levels().size(), 15u);
  EXPECT_NEAR(view.levels().back(), 0.74 * 0.6, 1e-9) << "the newest bar is at the right";
}

TEST_F(StatusPanel, ALongMessageWidensThePanelUpToTheScreen) {
  const std::string kazakh =
      "Құпиялық және қауіпсіздік → Микрофон бөлімінде Tumarly қолданбасына рұқсат беріңіз.";
  panel.showMessage(kazakh, "exclamationmark.circle", false);
  EXPECT_GT(panel.width(), 192);
  EXPECT_LE(panel.width(), 1280);
  EXPECT_EQ(panel.messageText().toStdString(), kazakh) << "it fits: nothing cut";

  // A 320-wide frame is narrower than the message needs, so the panel is clamped to the frame and
  // the text is elided with U+2026.
  panel.visibleFrame = [] { return std::optional<QRect>(QRect(0, 0, 320, 600)); };
  panel.showMessage(kazakh, "exclamationmark.circle", false);
  EXPECT_EQ(panel.width(), 320) << "never wider than the visible screen";
  EXPECT_TRUE(panel.messageText().endsWith(QChar(0x2026))) << "cut at its tail";
}

// A second showBriefly replaces the text and keeps a dismissal pending; resetContent clears both
// the dismissal and the meter.
TEST_F(StatusPanel, ABriefMessageReplacesAnother) {
  panel.showBriefly("first", "exclamationmark.circle");
  EXPECT_TRUE(panel.dismissalPending());
  panel.showBriefly("second", "waveform");
  EXPECT_TRUE(panel.dismissalPending());
  EXPECT_EQ(panel.messageText(), "second");
  panel.resetContent();
  EXPECT_FALSE(panel.dismissalPending());
  EXPECT_FALSE(panel.meterRunning());
}

TEST_F(StatusPanel, WithoutAScreenNothingIsShown) {
  // An empty optional stands for no screen: the panel is neither shown nor given a dismissal
  // timer.
  panel.visibleFrame = [] { return std::optional<QRect>(); };
  panel.showBriefly("nowhere", "waveform");
  EXPECT_FALSE(panel.isVisible());
  EXPECT_FALSE(panel.dismissalPending());
}

// The panel as it would stand over a page.
QImage shot(QWidget& panel, QColor backdrop) {
  // A 12-pixel margin on each side lets the rounded corners show the backdrop around the panel.
  const QSize size = panel.size() + QSize(24, 24);
  // The buffer is twice the logical size, with a device pixel ratio of 2, so painting stays in
  // logical coordinates.
  QImage image(size * kScale, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(kScale);
  image.fill(backdrop);
  QPainter painter(&image);
  panel.render(&painter, QPoint(12, 12), QRegion(), QWidget::DrawChildren);
  return image;
}

TEST_F(StatusPanel, Screenshots) {
  const QDir folder(QStringLiteral(TUMARLY_SCREENSHOT_DIR));
  ASSERT_TRUE(folder.mkpath("."));
  struct Language {
    const char* code;
    const char* transcribing;
    const char* brief;
  } languages[] = {
      {"en", "Transcribing locally…", "Dictation cancelled. The insertion point moved."},
      {"zh", "正在本机识别…", "光标已移动，听写已取消。"},
      {"kk", "Жергілікті тану жүріп жатыр…", "Енгізу орны ауысты. Диктант тоқтатылды."},
  };
  struct Look {
    const char* name;
    AppearanceMode mode;
    bool contrast;
    bool still;
  } looks[] = {
      {"light", AppearanceMode::light, false, false},
      {"dark", AppearanceMode::dark, false, false},
      {"contrast", AppearanceMode::light, true, false},
      {"still", AppearanceMode::dark, false, true},
  };
  for (const Language& language : languages) {
    qputenv("LANGUAGE", language.code);
    for (const Look& look : looks) {
      contrast = look.contrast;
      stillMotion = look.still;
      panel.setAppearance(look.mode);
      const QColor backdrop =
          look.mode == AppearanceMode::dark ? QColor(0x33, 0x33, 0x33) : QColor(0xFF, 0xFF, 0xFF);
      const QString prefix = QStringLiteral("dictation-%1-%2").arg(language.code).arg(look.name);

      float level = 0.002f;
      // The Kazakh runs use Alt+F8 so the shots include the wider keycap.
      panel.showRecording(std::string(language.code) == "kk" ? "Alt+F8" : "F8",
                          [&level] { return level; });
      if (!look.still) {
        // A rising voice, fed as the meter's timer would.
        DictationWaveformView& meter = const_cast<DictationWaveformView&>(panel.waveform());
        // Levels cycle through 0.002, 0.022, … 0.122, seven steps repeated.
        for (int i = 0; i < 15; ++i) meter.append(0.002f + 0.02f * float(i % 7));
      }
      EXPECT_TRUE(shot(panel, backdrop).save(folder.filePath(prefix + "-recording.png")));

      panel.showMessage(language.transcribing, "waveform", true);
      EXPECT_TRUE(shot(panel, backdrop).save(folder.filePath(prefix + "-transcribing.png")));

      panel.showBriefly(language.brief, "exclamationmark.circle");
      const QImage brief = shot(panel, backdrop);
      EXPECT_TRUE(brief.save(folder.filePath(prefix + "-brief.png")));
      // The rounded corner shows the page; the middle of the plate is the panel's own.
      EXPECT_EQ(brief.pixelColor(QPoint(13 * kScale, 13 * kScale)).rgb(), backdrop.rgb());
      EXPECT_NE(brief.pixelColor(QPoint(24 * kScale, 36 * kScale)).rgb(), backdrop.rgb());
    }
  }
  // Restores the language the fixture's constructor sets, for the tests that run after this one.
  qputenv("LANGUAGE", "en");
}

TEST_F(StatusPanel, ColoursFollowTheAppearanceAndContrast) {
  panel.setAppearance(AppearanceMode::dark);
  panel.showRecording("F8", nullptr);
  EXPECT_TRUE(panel.darkAppearance());
  EXPECT_EQ(panel.textColor(), QColor(0xF0, 0xF6, 0xFC));
  EXPECT_EQ(panel.waveformColor(), QColor(0x95, 0xDD, 0xF8));
  panel.setAppearance(AppearanceMode::light);
  panel.showRecording("F8", nullptr);
  EXPECT_EQ(panel.textColor(), QColor(0x13, 0x2D, 0x41));
  EXPECT_EQ(panel.waveformColor(), QColor(0x30, 0x54, 0x6C));
  contrast = true;
  panel.showRecording("F8", nullptr);
  // With increased contrast, the text takes the application palette's active window-text colour
  // instead of the fixed light colour.
  EXPECT_EQ(panel.textColor(),
            QGuiApplication::palette().color(QPalette::Active, QPalette::WindowText));
}

}  // namespace
}  // namespace tumarly
