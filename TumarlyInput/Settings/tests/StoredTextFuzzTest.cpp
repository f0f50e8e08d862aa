// Stored and imported texts, mutated byte by byte from fixed seeds: the readers must refuse
// or accept without fault, and whatever they accept must survive writing and reading again.
#include <gtest/gtest.h>

#include <random>

#include "Settings/DesktopKeyboardPreferences.h"
#include "Settings/DictionaryWord.h"

namespace tumarly {
namespace {

// Each seed yields 3000 mutated texts. The generators are seeded with fixed numbers, so every run
// tests the same texts.
constexpr int kMutationsPerSeed = 3000;

// Makes one to four edits, each an insertion, deletion or overwrite of one byte from `kAlphabet`
// at a random position. The alphabet mixes format bytes with the multi-byte sequences used in the
// parse tests, picked one byte at a time, so edits can also split them into invalid UTF-8.
std::string Mutate(std::string text, std::mt19937& random) {
  static constexpr char kAlphabet[] = "\t\n\r#0123456789{}[]\":,@=ab \xC3\xA9\xCC\x81\xE2\x80\xA8";
  const int edits = 1 + static_cast<int>(random() % 4);
  for (int i = 0; i < edits; ++i) {
    // A position equal to the size allows an insertion at the end. A deletion or overwrite at that
    // position does nothing.
    const std::size_t at = text.empty() ? 0 : random() % (text.size() + 1);
    // `sizeof kAlphabet - 1` leaves out the terminating NUL of the literal.
    const char c = kAlphabet[random() % (sizeof kAlphabet - 1)];
    switch (random() % 3) {
      case 0:
        text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), c);
        break;
      case 1:
        if (at < text.size()) text.erase(at, 1);
        break;
      default:
        if (at < text.size()) text[at] = c;
        break;
    }
  }
  return text;
}

// Only texts that `parse` accepts and whose words all pass `canSave` are written back. Writing and
// reading them again must then give equal records.
TEST(StoredTextFuzz, LexiconTextsRoundTripWhenAccepted) {
  const std::string seeds[] = {
      std::string(DictionaryWord::kHeader) + "sh\tش\tш\tş\tuser\tPersonal\t5\t1\n",
      "a\tb\tc\td\te\tf\r\n# note\n\xC3\xA9\tb\tc\td\tpending\t\t100\n",
  };
  std::mt19937 random(12);
  for (const std::string& seed : seeds) {
    for (int i = 0; i < kMutationsPerSeed; ++i) {
      const std::string text = Mutate(seed, random);
      const auto words = DictionaryWord::parse(text);
      if (!words) continue;
      bool storable = true;
      for (const DictionaryWord& word : *words) storable = storable && word.canSave();
      if (!storable) continue;
      const auto again = DictionaryWord::parse(DictionaryWord::serialize(*words));
      ASSERT_TRUE(again.has_value()) << text;
      EXPECT_EQ(*again, *words) << text;
    }
  }
}

// Any keyboard that `decode` accepts must encode, and the encoded JSON must decode to an equal
// value.
TEST(StoredTextFuzz, KeyboardJsonRoundTripsWhenAccepted) {
  const std::string seed =
      R"({"choices":{"0":"regional","1":"custom"},"custom":{"1":{"direct":false,)"
      R"("normal":["=a","@sh"],"shift":["=A","@SH"]}}})";
  std::mt19937 random(7);
  for (int i = 0; i < kMutationsPerSeed; ++i) {
    const std::string text = Mutate(seed, random);
    const auto keyboard = DesktopKeyboardPreferences::decode(text);
    if (!keyboard) continue;
    const std::optional<std::string> json = keyboard->encode();
    ASSERT_TRUE(json.has_value()) << text;
    EXPECT_EQ(DesktopKeyboardPreferences::decode(*json), keyboard) << text;
  }
}

}  // namespace
}  // namespace tumarly
