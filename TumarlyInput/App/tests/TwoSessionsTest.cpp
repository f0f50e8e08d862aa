// Two login sessions of one user: each has its own session bus, ibus-daemon and TumarlyInput,
// and both programs find the same store in the user's config folder.
#include <gtest/gtest.h>
#include <ibus.h>

#include <filesystem>
#include <thread>

#include "Candidates/DesktopCandidates.h"
#include "platform/defaults/DefaultsStore.h"
#include "tumarly_testing/IBusTestClient.h"
#include "tumarly_testing/PrivateIBusDaemon.h"
#include "tumarly_testing/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::DefaultsStore;
using tumarly::testing::IBusTestClient;
using tumarly::testing::PrivateIBusDaemon;

// Longer than the controller's 40 ms candidate delay and its 150 ms learning checks.
constexpr auto kSettle = 250ms;

// A code no list holds, so that typing it and a space commits it as typed, to be learned.
std::string typedCode(char session, int n) {
  const char letters[] = "bdfgk";
  return std::string("qz") + session + letters[n / 5 % 5] + letters[n % 5];
}

class TwoLoginSessions : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.path().empty());
    folder_ = temp_.path();
    fs::create_directories(folder_ / "config");
  }

  std::unique_ptr<PrivateIBusDaemon> session() {
    std::string error;
    auto daemon = PrivateIBusDaemon::start(
        {{TUMARLY_COMPONENT_DIR}, {{"XDG_CONFIG_HOME", (folder_ / "config").string()}}}, error);
    EXPECT_NE(daemon, nullptr) << error;
    return daemon;
  }
  static std::unique_ptr<IBusTestClient> field(PrivateIBusDaemon& daemon) {
    std::string error;
    auto c = IBusTestClient::connect(daemon.ibusAddress(), "gtk3-im:gedit", error);
    EXPECT_NE(c, nullptr) << error;
    if (c && !c->selectEngine("tumarly", 30s)) {
      ADD_FAILURE() << "the engine did not start: " << daemon.log();
      return nullptr;
    }
    c->activateProperty("script.1", PROP_STATE_CHECKED);
    c->setText("Мен ");
    return c;
  }
  static void typeWord(IBusTestClient& c, const std::string& code) {
    c.type(code + " ");
    c.run(kSettle);
  }

  fs::path storeFile() const {
    return folder_ / "config" / "tumarly" / "kz.tumarly.inputmethod.sqlite3";
  }
  // The codes of the typed words the file holds, read as a restart would.
  std::string storedTypedWords() const {
    DefaultsStore store(storeFile());
    const auto data = store.data(tumarly::kTypedWordsKey);
    return data ? std::string(data->begin(), data->end()) : std::string();
  }
  static bool holds(const std::string& typed, const std::string& code) {
    return typed.find("\t" + code + "\t") != std::string::npos;
  }

  tumarly::testing::TempFolder temp_;
  fs::path folder_;
};

TEST_F(TwoLoginSessions, OneWritesTheStoreAndTheOtherTakesItOverWhenItEnds) {
  constexpr int kFirstWords = 20;
  constexpr int kSecondWords = 10;
  auto first = session();
  auto second = session();
  ASSERT_TRUE(first && second);
  auto a = field(*first);
  ASSERT_TRUE(a);
  for (int n = 0; n < kFirstWords; ++n) typeWord(*a, typedCode('a', n));
  std::string typed = storedTypedWords();
  for (int n = 0; n < kFirstWords; ++n)
    ASSERT_TRUE(holds(typed, typedCode('a', n))) << "the first session learned " << n;

  auto b = field(*second);
  ASSERT_TRUE(b);
  for (int n = 0; n < kSecondWords; ++n) typeWord(*b, typedCode('b', n));
  EXPECT_TRUE(b->text().ends_with(" ")) << "the second session types on";
  typed = storedTypedWords();
  for (int n = 0; n < kSecondWords; ++n)
    EXPECT_FALSE(holds(typed, typedCode('b', n))) << "the second session wrote the store " << n;
  typeWord(*a, typedCode('a', kFirstWords));
  typed = storedTypedWords();
  int kept = 0, written = 0;
  for (int n = 0; n <= kFirstWords; ++n) kept += holds(typed, typedCode('a', n));
  for (int n = 0; n < kSecondWords; ++n) written += holds(typed, typedCode('b', n));
  EXPECT_EQ(kept, kFirstWords + 1) << "the first session's words were written over";
  EXPECT_EQ(written, 0) << "the second session wrote the store beside the first";
  RecordProperty("firstSessionWordsKept", kept);
  RecordProperty("secondSessionWordsWritten", written);

  // The first session ends; its program goes with its bus and lets the store go.
  a.reset();
  first.reset();
  bool freed = false;
  for (int i = 0; i < 300 && !freed; ++i) {
    freed = DefaultsStore(storeFile(), "test", DefaultsStore::Writing::exclusive).isWriter();
    if (!freed) std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(freed) << "the first program still holds the store";

  const std::string last = typedCode('b', kSecondWords);
  typeWord(*b, last);
  typed = storedTypedWords();
  EXPECT_TRUE(holds(typed, last)) << "the second session writes once the store is free";
  kept = 0;
  for (int n = 0; n <= kFirstWords; ++n) kept += holds(typed, typedCode('a', n));
  EXPECT_EQ(kept, kFirstWords + 1) << "taking over, the second wrote over the first's words";
}

}  // namespace
