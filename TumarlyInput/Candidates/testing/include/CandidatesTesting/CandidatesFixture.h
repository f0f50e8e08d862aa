#pragma once
// A candidate service on the shipped word lists over a real defaults store file in a fresh
// folder, reopened at will to see what a restart would find.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Candidates/DesktopCandidates.h"
#include "platform/defaults/DefaultsStore.h"
#include "tumarly_testing/TempFolder.h"

namespace tumarly::testing {

// The Dictionary folder as the build lays it out in the bundle.
inline std::filesystem::path shippedDictionary() {
  return std::filesystem::path(TUMARLY_SHARE_DIR) / kDictionaryFolder;
}

// One personal word line with all three spellings.
inline std::string personalLine(std::string_view code, std::string_view cyrillic = "сәлем") {
  return std::string(code) + "\tسالەم\t" + std::string(cyrillic) +
         "\tsälem\tuser\tPersonal\t0\t0\n";
}

inline constexpr std::string_view kHeader = DictionaryWord::kHeader;

inline std::string asString(const platform::DefaultsData& data) {
  return std::string(data.begin(), data.end());
}

inline platform::DefaultsData asData(std::string_view text) {
  return platform::DefaultsData(text.begin(), text.end());
}

class CandidatesTest : public ::testing::Test {
 protected:
  CandidatesTest() {
    // Nothing may reach the real home folder; tests look here for files that must not exist.
    ::setenv("HOME", (folder() / "home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (folder() / "config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (folder() / "cache").c_str(), 1);
    reopenStore();
  }
  ~CandidatesTest() override {
    candidates_.reset();
    store_.reset();
  }

  const std::filesystem::path& folder() const { return folder_.path(); }
  platform::DefaultsStore& store() { return *store_; }

  // A second connection to the same file, as the next start of the program would open it.
  void reopenStore() {
    candidates_.reset();
    store_.reset();
    store_.emplace(folder() / "defaults.sqlite3");
  }

  // The service on the shipped lists and this test's store; fails the test when it cannot load.
  DesktopCandidates& start(platform::DefaultsStore* store) {
    candidates_.reset();
    DesktopCandidates::LoadResult loaded = DesktopCandidates::load(shippedDictionary(), store);
    EXPECT_TRUE(loaded) << "the shipped lists did not load";
    candidates_ = std::move(loaded).valueOr(nullptr);
    return *candidates_;
  }
  DesktopCandidates& start() { return start(&*store_); }
  DesktopCandidates& restart() {
    reopenStore();
    return start();
  }

  std::optional<std::string> stored(std::string_view key) {
    const std::optional<platform::DefaultsData> data = store_->data(key);
    if (!data) return std::nullopt;
    return asString(*data);
  }

 private:
  TempFolder folder_;
  std::optional<platform::DefaultsStore> store_;
  std::unique_ptr<DesktopCandidates> candidates_;
};

}  // namespace tumarly::testing
