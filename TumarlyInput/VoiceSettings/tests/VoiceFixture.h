#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>

#include "Dictation/DictationModels.h"
#include "SettingsWindow/SettingsModel.h"
#include "SettingsWindowTesting/FakeClipboard.h"
#include "SettingsWindowTesting/FakeFileChooser.h"
#include "SettingsWindowTesting/FakeUrlOpener.h"
#include "VoiceSettings/DefaultMicrophone.h"
#include "VoiceSettings/VoiceSettingsView.h"
#include "platform/defaults/DefaultsStore.h"

namespace tumarly::testing {

using Path = std::filesystem::path;

// Generous: the machine may be loaded, and the sanitizers slow everything down.
inline constexpr int kWaitMs = 20'000;

inline bool waitFor(const std::function<bool()>& condition) {
  return QTest::qWaitFor(condition, kWaitMs);
}

// What a model folder holds for this build's worker.
enum class Folder { complete, missingLast, lastIsFifo, empty };

inline void fillModelFolder(const Path& folder, Folder contents) {
  std::filesystem::create_directories(folder);
  const auto& names = DictationModels::filenames();
  for (std::size_t i = 0; i < names.size(); ++i) {
    const bool last = i + 1 == names.size();
    if (contents == Folder::empty) continue;
    if (last && contents == Folder::missingLast) continue;
    if (last && contents == Folder::lastIsFifo) {
      ASSERT_EQ(::mkfifo((folder / names[i]).c_str(), 0600), 0);
      continue;
    }
    std::ofstream(folder / names[i]) << "model";
  }
}

// A settings model on an in-memory store, a file chooser answered by the test, and a bundle of
// the test's own: its resource folder, with or without built-in models and a worker.
struct VoicePage {
  QTemporaryDir root;
  platform::DefaultsStore store = platform::DefaultsStore::inMemory();
  FakeFileChooser files;
  FakeUrlOpener urls;
  FakeClipboard clipboard;
  std::unique_ptr<SettingsModel> model;
  bool worker = true;
  bool builtIn = true;
  std::unique_ptr<DefaultMicrophone> microphone;

  Path resources() const { return Path(root.path().toStdString()) / "share" / "tumarly"; }
  Path builtInFolder() const { return resources() / "VoiceModels"; }
  Path userFolder(const char* name) const { return Path(root.path().toStdString()) / name; }

  // `server` names the sound server the microphone row asks; one that does not exist gives none.
  std::unique_ptr<VoiceSettingsView> make(const QString& server = "unix:/nonexistent/native") {
    if (builtIn) fillModelFolder(builtInFolder(), Folder::complete);
    if (!model) {
      SettingsModel::Services services;
      services.defaults = &store;
      services.fileChooser = &files;
      services.urlOpener = &urls;
      services.clipboard = &clipboard;
      services.systemAppearance = [] { return SystemAppearance::light; };
      model = std::make_unique<SettingsModel>(std::move(services));
    }
    microphone = std::make_unique<DefaultMicrophone>(server);
    VoiceSettingsView::Services services;
    services.fileChooser = &files;
    const Path bundle = resources();
    const Path program = Path(root.path().toStdString()) / "libexec" / "TumarlyDictationWorker";
    services.worker = [this, program]() -> std::optional<Path> {
      return worker ? std::optional<Path>(program) : std::nullopt;
    };
    services.resources = [bundle]() -> std::optional<Path> { return bundle; };
    services.punctuation = []() -> std::optional<Path> { return std::nullopt; };
    services.microphone = microphone.get();
    return std::make_unique<VoiceSettingsView>(*model, std::move(services));
  }
};

}  // namespace tumarly::testing
