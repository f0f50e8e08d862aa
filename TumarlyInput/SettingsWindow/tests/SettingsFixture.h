#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "Candidates/DesktopCandidates.h"
#include "SettingsWindow/SettingsModel.h"
#include "SettingsWindowTesting/FakeClipboard.h"
#include "SettingsWindowTesting/FakeFileChooser.h"
#include "SettingsWindowTesting/FakeUrlOpener.h"
#include "platform/defaults/DefaultsStore.h"
#include "ustin/LanguageDataHolder.h"

namespace tumarly::testing {

// The shipped word lists and mapping table with no store behind them.
inline std::unique_ptr<DesktopCandidates> shippedCandidates(
    platform::DefaultsStore* store = nullptr) {
  return DesktopCandidates::load(TUMARLY_SHARE_DIR "/Dictionary", store).valueOr(nullptr);
}

inline const ustin::LanguageDataHolder& shippedLanguageData() {
  static const ustin::LanguageDataHolder holder(
      [] { return ustin::LanguageData(std::filesystem::path(TUMARLY_TEST_USTIN_BUNDLE_DIR)); });
  return holder;
}

// A model over an in-memory store with the shipped lists and the fakes; the store and the
// candidate service live as long as the fixture.
struct ModelParts {
  platform::DefaultsStore store = platform::DefaultsStore::inMemory();
  std::unique_ptr<DesktopCandidates> candidates;
  FakeFileChooser files;
  FakeUrlOpener urls;
  FakeClipboard clipboard;
  SystemAppearance desktop = SystemAppearance::light;

  std::unique_ptr<SettingsModel> model(bool preview = false, bool withCandidates = true) {
    if (withCandidates && !candidates) candidates = shippedCandidates(&store);
    SettingsModel::Services services;
    services.preview = preview;
    services.defaults = &store;
    services.dictionary = withCandidates ? candidates.get() : nullptr;
    services.fileChooser = &files;
    services.urlOpener = &urls;
    services.clipboard = &clipboard;
    services.systemAppearance = [this] { return desktop; };
    services.languageData = &shippedLanguageData();
    return std::make_unique<SettingsModel>(std::move(services));
  }
};

}  // namespace tumarly::testing
