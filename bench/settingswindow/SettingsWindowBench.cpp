// The settings window drawn offscreen (targets: first paint 150 ms warm, a section switch
// 30 ms, a trial keystroke to new candidates on screen 5 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "Candidates/DesktopCandidates.h"
#include "SettingsWindow/GeneralPage.h"
#include "SettingsWindow/SettingsModel.h"
#include "SettingsWindow/SettingsView.h"
#include "SettingsWindow/SettingsWindow.h"
#include "SettingsWindowTesting/FakeClipboard.h"
#include "SettingsWindowTesting/FakeFileChooser.h"
#include "SettingsWindowTesting/FakeUrlOpener.h"
#include "ustin/LanguageDataHolder.h"

namespace {

using namespace tumarly;

// These are the services a SettingsModel needs. parts() keeps one instance that every benchmark in
// the process shares.
struct Parts {
  // The store is kept in memory, so no benchmark here touches a file.
  platform::DefaultsStore store = platform::DefaultsStore::inMemory();
  std::unique_ptr<DesktopCandidates> candidates;
  testing::FakeFileChooser files;
  testing::FakeUrlOpener urls;
  testing::FakeClipboard clipboard;
  ustin::LanguageDataHolder language{
      [] { return ustin::LanguageData(std::filesystem::path(TUMARLY_USTIN_BUNDLE_DIR)); }};

  // valueOr(nullptr) leaves candidates null when the word lists fail to load, and models then get
  // a null dictionary.
  Parts()
      : candidates(
            DesktopCandidates::load(TUMARLY_SHARE_DIR "/Dictionary", &store).valueOr(nullptr)) {}

  // Each call builds a new model over the same shared services, and the caller owns it.
  std::unique_ptr<SettingsModel> model() {
    SettingsModel::Services services;
    services.defaults = &store;
    services.dictionary = candidates.get();
    services.fileChooser = &files;
    services.urlOpener = &urls;
    services.clipboard = &clipboard;
    // Fixed to light, so the drawing does not depend on the host's appearance.
    services.systemAppearance = [] { return SystemAppearance::light; };
    services.languageData = &language;
    return std::make_unique<SettingsModel>(std::move(services));
  }
};

// This is built on the first call. openColdUntilFirstPaint is registered first and calls it inside
// its timed loop, so it alone pays the loading cost.
Parts& parts() {
  static Parts made;
  return made;
}

// Draws the widget as the screen would, once.
void paint(QWidget& widget, QImage& target) {
  // The painter finishes when the function returns, before the caller reads the image's bits.
  QPainter painter(&target);
  widget.render(&painter, QPoint(), QRegion(),
                QWidget::DrawWindowBackground | QWidget::DrawChildren);
}

void openUntilFirstPaint(benchmark::State& state) {
  // The shared parts are ready before the loop, so each pass times only a new model and view up to
  // its first paint.
  Parts& shared = parts();
  QImage target(SettingsWindow::kWidth, SettingsWindow::kHeight,
                QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    SettingsView view(shared.model(), {});
    view.resize(SettingsWindow::kWidth, SettingsWindow::kHeight);
    view.show();
    paint(view, target);
    benchmark::DoNotOptimize(target.constBits());
    // Hiding is left out of the timing; it only readies the next pass.
    state.PauseTiming();
    view.hide();
    state.ResumeTiming();
  }
}

void switchSection(benchmark::State& state) {
  Parts& shared = parts();
  SettingsView view(shared.model(), {});
  view.resize(SettingsWindow::kWidth, SettingsWindow::kHeight);
  view.show();
  QImage target(SettingsWindow::kWidth, SettingsWindow::kHeight,
                QImage::Format_ARGB32_Premultiplied);
  bool general = false;
  for (auto _ : state) {
    // general starts false, so the first switch is to help, and the two sections then alternate.
    view.setSection(general ? SettingsSection::general : SettingsSection::help);
    general = !general;
    paint(view, target);
    benchmark::DoNotOptimize(target.constBits());
  }
}

void trialKeystroke(benchmark::State& state) {
  Parts& shared = parts();
  SettingsView view(shared.model(), {});
  view.resize(SettingsWindow::kWidth, SettingsWindow::kHeight);
  view.show();
  auto* page = qobject_cast<GeneralPage*>(view.page());
  // Only the card that holds the candidate column is painted, so the time covers the sample's
  // effect on that card alone.
  QWidget& card = *page->candidateColumn()->parentWidget();
  QImage target(card.size(), QImage::Format_ARGB32_Premultiplied);
  bool longer = false;
  for (auto _ : state) {
    // The sample alternates "qaz" and "qaza", so every pass gives new text and a new set of
    // candidates.
    view.model().setSample(longer ? QStringLiteral("qaza") : QStringLiteral("qaz"));
    longer = !longer;
    paint(card, target);
    benchmark::DoNotOptimize(target.constBits());
  }
}

// The first window of the process: fonts, styles and the word lists still to load.
void openColdUntilFirstPaint(benchmark::State& state) {
  QImage target(SettingsWindow::kWidth, SettingsWindow::kHeight,
                QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    SettingsView view(parts().model(), {});
    view.resize(SettingsWindow::kWidth, SettingsWindow::kHeight);
    view.show();
    paint(view, target);
    benchmark::DoNotOptimize(target.constBits());
  }
}

// A single iteration, so the one pass timed is the first window of the process.
BENCHMARK(openColdUntilFirstPaint)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(openUntilFirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(switchSection)->Unit(benchmark::kMillisecond);
BENCHMARK(trialKeystroke)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Offscreen is always used here, whatever the environment names.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("GSETTINGS_BACKEND", "memory");
  // A fixed style is set before the application is built, so painting is the same on any desktop.
  QApplication::setStyle(QStringLiteral("Fusion"));
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
