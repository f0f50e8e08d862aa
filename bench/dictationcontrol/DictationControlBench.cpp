// Dictation's hot paths, offscreen (targets: hot key to panel and recording 50 ms median; the
// meter's animation at most 2 % of one core; the second press to inserted text reported).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <filesystem>

#include "Candidates/DesktopCandidates.h"
#include "Controller/TumarlyInputController.h"
#include "DictationControl/DictationControl.h"
#include "DictationControl/DictationStatusPanel.h"
#include "DictationControl/DictationTranscript.h"
#include "platform/defaults/DefaultsStore.h"
#include "platform/input/ManualScheduler.h"
#include "platform/input/MemoryInputClient.h"
#include "ustin/LanguageData.h"
#include "ustin/LanguageDataHolder.h"

namespace {

using namespace tumarly;

QApplication& application() {
  static int argc = 1;
  static char name[] = "DictationControlBench";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  return app;
}

// A microphone that opens at once: what is measured is ours, not the sound server's.
struct InstantBackend final : DictationBackend {
  struct Recording final : DictationRecording {
    float level() const override { return 0.05f; }
    void stop() override {}
  };
  struct Run final : DictationRun {
    void cancel() override {}
  };
  std::optional<std::filesystem::path> worker() const override { return "/bin/true"; }
  std::optional<std::filesystem::path> modelDirectory(std::string_view) const override {
    return "/tmp";
  }
  std::optional<std::filesystem::path> punctuationDirectory() const override { return {}; }
  MicrophoneAccess microphoneAccess() const override { return MicrophoneAccess::authorized; }
  void requestMicrophoneAccess(std::function<void(bool)> answer) override { answer(true); }
  std::unique_ptr<DictationRecording> startRecording() override {
    return std::make_unique<Recording>();
  }
  std::unique_ptr<DictationRun> recognize(std::unique_ptr<DictationRecording>, const Request&,
                                          std::function<void(DictationOutcome)> done) override {
    // The worker answers at once with 5 s of speech's words.
    done(DictationOutcome{transcript});
    return std::make_unique<Run>();
  }
  std::string transcript;
};

const ustin::LanguageDataHolder& language() {
  static const ustin::LanguageDataHolder holder(
      [] { return ustin::LanguageData(std::filesystem::path(TUMARLY_USTIN_BUNDLE_DIR)); });
  return holder;
}

// About five seconds of speech.
constexpr const char* kFiveSeconds =
    "Сәлем әлем, бүгін ауа райы жақсы, біз кітапханаға барып қазақ тілін үйренеміз.";

struct Rig {
  Rig() : client("gtk3-im:gedit") {
    application();
    service = DesktopCandidates::load(TUMARLY_SOURCE_DIR "/resources/Dictionary", &store)
                  .valueOr(nullptr);
    backend.transcript = kFiveSeconds;
    TumarlyInputController::Environment environment;
    environment.scheduler = &scheduler;
    environment.defaults = &store;
    environment.dictionary = service.get();
    environment.languageData = &language();
    environment.ownBundleIdentifier = "kz.tumarly.inputmethod";
    environment.makeDictation = [this](DictationHost& host) -> std::unique_ptr<DictationHooks> {
      DictationControl::Environment e;
      e.backend = &backend;
      e.scheduler = &scheduler;
      e.defaults = &store;
      e.makePanel = [this]() -> std::unique_ptr<DictationStatusView> {
        auto made =
            std::make_unique<DictationStatusPanel>(QStringLiteral(TUMARLY_SHARE_DIR "/Images"));
        panel = made.get();
        return made;
      };
      e.frontmostApplication = [] { return std::optional<std::string>("gtk3-im:gedit"); };
      return std::make_unique<DictationControl>(host, std::move(e));
    };
    controller = std::make_unique<TumarlyInputController>(std::move(environment));
    hotKey.keyCode = 100;  // F8
    hotKey.modifierFlags = platform::modifier_flag::function;
    escape.keyCode = platform::key_code::escape;
    escape.characters = std::u16string(1, char16_t(0x1b));
  }
  platform::DefaultsStore store = platform::DefaultsStore::inMemory();
  platform::ManualScheduler scheduler;
  std::unique_ptr<DesktopCandidates> service;
  InstantBackend backend;
  platform::MemoryInputClient client;
  DictationStatusPanel* panel = nullptr;
  std::unique_ptr<TumarlyInputController> controller;
  platform::KeyEvent hotKey;
  platform::KeyEvent escape;
};

void HotKeyToRecording(benchmark::State& state) {
  Rig rig;
  for (auto _ : state) {
    rig.controller->handle(&rig.hotKey, rig.client);
    QApplication::processEvents();  // the panel's first paint
    state.PauseTiming();
    if (rig.panel == nullptr || !rig.panel->isVisible()) state.SkipWithError("no panel");
    rig.controller->handle(&rig.escape, rig.client);
    state.ResumeTiming();
  }
}
BENCHMARK(HotKeyToRecording)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// One tick of the meter (30 a second): a level taken and the meter drawn afresh. Its share of
// one core is 30 times the time of a tick.
void MeterTick(benchmark::State& state) {
  application();
  DictationStatusPanel panel(QStringLiteral(TUMARLY_SHARE_DIR "/Images"));
  panel.visibleFrame = [] { return std::optional<QRect>(QRect(0, 0, 1280, 800)); };
  panel.reducesMotion = [] { return false; };
  panel.showRecording("F8", [] { return 0.05f; });
  auto& meter = const_cast<DictationWaveformView&>(panel.waveform());
  // The backing store of the screen the panel is on (its device pixel ratio).
  const qreal ratio = meter.devicePixelRatioF();
  QImage target(meter.size() * ratio, QImage::Format_ARGB32_Premultiplied);
  target.setDevicePixelRatio(ratio);
  float level = 0.01f;
  for (auto _ : state) {
    level = level > 0.2f ? 0.01f : level * 1.3f;
    meter.append(level);
    // What the tick's repaint of the meter's own rectangle costs.
    target.fill(Qt::transparent);
    QPainter painter(&target);
    meter.draw(painter);
    painter.end();
    benchmark::DoNotOptimize(target.constBits());
  }
}
BENCHMARK(MeterTick)->Unit(benchmark::kMicrosecond);

// The second press to inserted text, with a worker that answers at once: the guard, the
// conversion of the transcript and its insertion.
void SecondPressToInsertion(benchmark::State& state) {
  Rig rig;
  for (auto _ : state) {
    state.PauseTiming();
    rig.client.setDocument(u"");
    rig.controller->handle(&rig.hotKey, rig.client);
    state.ResumeTiming();
    rig.controller->handle(&rig.hotKey, rig.client);
  }
  if (rig.client.document().empty()) state.SkipWithError("nothing inserted");
}
BENCHMARK(SecondPressToInsertion)->Unit(benchmark::kMillisecond);

// The conversion alone (the transcript in the three scripts).
void ConvertFiveSeconds(benchmark::State& state) {
  platform::DefaultsStore store = platform::DefaultsStore::inMemory();
  auto service =
      DesktopCandidates::load(TUMARLY_SOURCE_DIR "/resources/Dictionary", &store).valueOr(nullptr);
  for (auto _ : state) {
    auto preview = dictation_transcript::voicePreview(*service, kFiveSeconds);
    benchmark::DoNotOptimize(preview);
  }
}
BENCHMARK(ConvertFiveSeconds)->Unit(benchmark::kMillisecond);

}  // namespace
