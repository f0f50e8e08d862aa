// The candidate panel laid out and drawn for five candidates, as on every key that changes them
// (target: 2 ms for both).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "Appearance/CandidateTypeface.h"
#include "Panel/CandidatePanel.h"

namespace {

using text_core::Script;
using tumarly::AppearanceMode;
using tumarly::CandidatePanel;
using tumarly::CandidateTypeface;

struct Sample {
  Script script;
  QStringList words;
};

const Sample kArabic = {Script::arabic, {"سالەمەتسىز", "قازاق", "كىتاپ", "ٴتىل", "جازۋشى"}};
const Sample kCyrillic = {Script::cyrillic, {"сәлеметсіз", "қазақ", "кітап", "тіл", "жазушы"}};

const tumarly::RegisteredTypefaces& typefaces() {
  static const tumarly::RegisteredTypefaces registered =
      tumarly::registerCandidateFonts(QStringLiteral(TUMARLY_SHARE_DIR "/Fonts"));
  return registered;
}

void layOut(CandidatePanel& panel, const Sample& sample, const QFont& font, int rowHeight) {
  const bool rtl = sample.script == Script::arabic;
  panel.layout(sample.words, "salemetsiz", rtl, QRect(rtl ? 100 : 1200, 300, 2, 22),
               QRect(0, 0, 1280, 800), AppearanceMode::light, font, rowHeight, [](int) {});
  panel.markSelected(1);
}

void layoutAndDraw(benchmark::State& state, const Sample& sample) {
  const CandidateTypeface typeface(sample.script, std::nullopt);
  const QFont font = typeface.wordFont(typefaces());
  CandidatePanel panel{
      QImage(QStringLiteral(TUMARLY_SHARE_DIR "/Images/TumarlyCandidateIcon.png"))};
  QImage target(480, 320, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    layOut(panel, sample, font, typeface.row().rowHeight);
    target.fill(Qt::transparent);
    QPainter painter(&target);
    panel.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    benchmark::DoNotOptimize(target.constBits());
  }
}

void layoutOnly(benchmark::State& state, const Sample& sample) {
  const CandidateTypeface typeface(sample.script, std::nullopt);
  const QFont font = typeface.wordFont(typefaces());
  CandidatePanel panel{QImage()};
  for (auto _ : state) layOut(panel, sample, font, typeface.row().rowHeight);
}

BENCHMARK_CAPTURE(layoutAndDraw, arabic, kArabic)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(layoutAndDraw, cyrillic, kCyrillic)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(layoutOnly, arabic, kArabic)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("GSETTINGS_BACKEND", "memory");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
