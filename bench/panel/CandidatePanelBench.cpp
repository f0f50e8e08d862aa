// The candidate panel laid out and drawn for five candidates, as on every key that changes them
// (target: 2 ms for both), and one presentation as the controller makes it, painted through
// the window's backing store: a new list, the same list again, a moved highlight.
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

QImage logo() {
  return QImage(QStringLiteral(TUMARLY_SHARE_DIR "/Images/TumarlyCandidateIcon.png"));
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
  CandidatePanel panel{logo()};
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

// Lets the shown panel paint what changed into its backing store.
void paintPending() {
  QCoreApplication::sendPostedEvents();
  QApplication::processEvents();
}

// The sample's words made new for each call: a letter pair from the count at each word's end,
// so that no text of the list was measured or laid out before (as when typing goes on).
QStringList freshWords(const Sample& sample, int count) {
  const QString letters = sample.script == Script::arabic ? QStringLiteral("ابتدەزكلمنسقۋ")
                                                          : QStringLiteral("абвгдежзклмнпрст");
  const auto n = int(letters.size());
  QStringList words;
  for (int i = 0; i < int(sample.words.size()); ++i) {
    const int k = count * int(sample.words.size()) + i;
    words.append(sample.words[i] + letters[k % n] + letters[(k / n) % n] +
                 letters[(k / n / n) % n]);
  }
  return words;
}

enum class Change { newList, sameList, movedHighlight };

// One presentation: the controller's layout, orderFront and highlight, then the paint.
void presentation(benchmark::State& state, const Sample& sample, Change change) {
  const CandidateTypeface typeface(sample.script, std::nullopt);
  const QFont font = typeface.wordFont(typefaces());
  const bool rtl = sample.script == Script::arabic;
  CandidatePanel panel{logo()};
  const auto present = [&](const QStringList& words, int selected) {
    panel.layout(words, "salemetsiz", rtl, QRect(rtl ? 100 : 1200, 300, 2, 22),
                 QRect(0, 0, 1280, 800), AppearanceMode::light, font, typeface.row().rowHeight,
                 [](int) {});
    panel.orderFront();
    panel.markSelected(selected);
    paintPending();
  };
  present(sample.words, 0);
  int count = 0;
  for (auto _ : state) {
    switch (change) {
      case Change::newList:
        present(freshWords(sample, count), 0);
        break;
      case Change::sameList:
        present(sample.words, 0);
        break;
      case Change::movedHighlight:
        panel.markSelected(1 + count % 2);
        paintPending();
        break;
    }
    ++count;
  }
}

// One word as it is typed: the panel shows at the first letter, each further letter brings a
// longer code and a new list, and the word ends with the panel dismissed. Reported per key.
void typedWord(benchmark::State& state, const Sample& sample) {
  const CandidateTypeface typeface(sample.script, std::nullopt);
  const QFont font = typeface.wordFont(typefaces());
  const bool rtl = sample.script == Script::arabic;
  const QString code = QStringLiteral("salemetsiz");
  constexpr int kLetters = 5;
  CandidatePanel panel{logo()};
  int count = 0;
  for (auto _ : state) {
    for (int letter = 1; letter <= kLetters; ++letter) {
      QStringList words = freshWords(sample, count++);
      // Lists of different widths, as the candidates of one code's prefixes are.
      words[letter % words.size()] += sample.words[letter % words.size()].left(letter);
      panel.layout(words, code.left(letter + 3), rtl, QRect(rtl ? 100 : 1200, 300, 2, 22),
                   QRect(0, 0, 1280, 800), AppearanceMode::light, font, typeface.row().rowHeight,
                   [](int) {});
      panel.orderFront();
      panel.markSelected(0);
      paintPending();
    }
    panel.dismiss();
    paintPending();
  }
  state.SetItemsProcessed(state.iterations() * kLetters);
}

BENCHMARK_CAPTURE(typedWord, arabic, kArabic)
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(typedWord, cyrillic, kCyrillic)
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(layoutAndDraw, arabic, kArabic)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(layoutAndDraw, cyrillic, kCyrillic)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(layoutOnly, arabic, kArabic)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(presentation, new_list_arabic, kArabic, Change::newList)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(presentation, new_list_cyrillic, kCyrillic, Change::newList)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(presentation, same_list_arabic, kArabic, Change::sameList)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(presentation, same_list_cyrillic, kCyrillic, Change::sameList)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(presentation, moved_highlight_arabic, kArabic, Change::movedHighlight)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(presentation, moved_highlight_cyrillic, kCyrillic, Change::movedHighlight)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Offscreen unless another platform is named: QT_QPA_PLATFORM=xcb with DISPLAY measures the
  // round trips to an X server too.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("GSETTINGS_BACKEND", "memory");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
