/*
 * Builds, once per process and from fixed seeds, the texts a long-time user would have stored on
 * the shipped lists, and writes them into a store file for the candidate benchmarks. makeState
 * drives a temporary core handle from shippedHandle: it sets the personal words, confirms
 * suggestions until the usage history reaches its byte size, loads the typed words, and then keeps
 * only the texts. sharedState caches that result. StoreFile puts the three texts under their store
 * keys in a per-process temporary folder, so a benchmark can open the file as the service would.
 */
#pragma once
// The stored state of a long-time user on the shipped lists: 2,000 personal words, a full
// usage history (256 rows) and 512 typed words (256 learned), written into a real store file.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Candidates/DesktopCandidates.h"
#include "ShippedData.h"
#include "platform/defaults/DefaultsStore.h"
#include "tumarly.h"

namespace bench_candidates {

inline constexpr std::size_t kPersonalWords = 2'000;
inline constexpr std::size_t kUsageRows = 256;
inline constexpr std::size_t kTypedWords = 512;
// The history loop stops once the raw history holds 256 × 80 = 20,480 bytes.
inline constexpr std::size_t kUsageRowBytes = 80;

inline std::filesystem::path dictionary() {
  return std::filesystem::path(TUMARLY_SHARE_DIR) / tumarly::kDictionaryFolder;
}

inline std::string readFile(const std::filesystem::path& path) {
  return bench_shipped::ReadFile(path.string());
}

struct Word {
  std::string code;
  std::string cyrillic;
};

// Code and Cyrillic spelling of every word of a shipped list.
inline std::vector<Word> shippedWords(std::string_view file) {
  std::vector<Word> words;
  std::istringstream lines(readFile(dictionary() / file));
  for (std::string line; std::getline(lines, line);) {
    // Blank lines and '#' lines are skipped; of the tab-separated fields, the first is kept as the
    // code and the third as the Cyrillic spelling.
    if (line.empty() || line[0] == '#') continue;
    const std::size_t first = line.find('\t');
    const std::size_t second = line.find('\t', first + 1);
    const std::size_t third = line.find('\t', second + 1);
    words.push_back({line.substr(0, first), line.substr(second + 1, third - second - 1)});
  }
  return words;
}

struct State {
  std::vector<Word> words;  // the shipped source words, for codes to type
  std::string personal;     // lexicon text
  std::string history;      // raw usage rows
  std::string typed;        // typed-word text
};

// Builds a handle from the four shipped lists and loads the phonetic table into it; the caller
// owns the handle and must destroy it.
inline TumarlyLexicon* shippedHandle() {
  const std::filesystem::path folder = dictionary();
  TumarlyLexicon* lexicon =
      tumarly_lexicon_create(readFile(folder / tumarly::kReviewWordsFile).c_str(),
                             readFile(folder / tumarly::kSourceWordsFile).c_str(),
                             readFile(folder / tumarly::kFrequencyWordsFile).c_str(),
                             readFile(folder / tumarly::kXinjiangWordsFile).c_str());
  tumarly_mapping_load(lexicon, readFile(folder / tumarly::kPhoneticTableFile).c_str());
  return lexicon;
}

// Spells the Cyrillic word through the handle's conversion in the given target; makeState passes 0
// for the arabic column and 2 for the latin-draft column.
inline std::string converted(TumarlyLexicon* lexicon, const std::string& cyrillic, int target) {
  TumarlyConversion* conversion = tumarly_convert(lexicon, cyrillic.c_str(), 1, target);
  std::string text = tumarly_conversion_text(conversion);
  tumarly_conversion_destroy(conversion);
  return text;
}

// Personal words drawn from the shipped stems, as a user who spelled them out would have them.
inline State makeState() {
  State state;
  state.words = shippedWords(tumarly::kSourceWordsFile);
  TumarlyLexicon* lexicon = shippedHandle();
  std::mt19937 random(2026);
  state.personal =
      "# KZLEXICON 2: code\tarabic\tcyrillic\tlatin-draft\tstatus\tprovenance\tpriority\tpinned\n";
  for (std::size_t i = 0; i < kPersonalWords; ++i) {
    // Takes every fifth source word and wraps around the list, so the 2,000 personal words come
    // from spread-out stems; their priorities run 0 to 100 and none are pinned.
    const Word& word = state.words[(i * 5) % state.words.size()];
    state.personal += word.code + '\t' + converted(lexicon, word.cyrillic, 0) + '\t' +
                      word.cyrillic + '\t' + converted(lexicon, word.cyrillic, 2) +
                      "\tuser\tPersonal\t" + std::to_string(random() % 101) + "\t0\n";
  }
  // A refused text would leave every later benchmark measuring a different state, so the process
  // exits.
  if (tumarly_lexicon_set_personal(lexicon, state.personal.c_str()) != 1) {
    std::cerr << "the personal words were refused\n";
    std::exit(1);
  }
  // Each round suggests for a random whole code and confirms a random entry; a code with no
  // suggestions adds nothing, and the loop repeats until the history is full.
  while (tumarly_history_size(lexicon) < kUsageRows * kUsageRowBytes) {
    const Word& word = state.words[random() % state.words.size()];
    TumarlySuggestions* list = tumarly_suggest(lexicon, word.code.c_str(), 1, 1);
    const std::size_t count = tumarly_suggestions_count(list);
    if (count > 0) tumarly_confirm(lexicon, list, random() % count, 3, 0);
    tumarly_suggestions_destroy(list);
  }
  // The raw history bytes are copied out unchanged, so tumarly_history_load or the history key can
  // take them back as they are.
  state.history.resize(tumarly_history_size(lexicon));
  tumarly_history_read(lexicon, reinterpret_cast<unsigned char*>(state.history.data()),
                       state.history.size());
  for (std::size_t i = 0; i < kTypedWords; ++i) {
    const Word& word = state.words[random() % state.words.size()];
    // Even and odd rows get different leading fields, which gives 256 rows of each kind.
    state.typed += std::string(i % 2 == 0 ? "1\t3\t1\t" : "1\t1\t0\t") + word.code + '\t' +
                   word.cyrillic + '\n';
  }
  if (tumarly_load_typed_words(lexicon, state.typed.c_str()) != 1) {
    std::cerr << "the typed words were refused\n";
    std::exit(1);
  }
  // Only the texts outlive this temporary handle.
  tumarly_lexicon_destroy(lexicon);
  return state;
}

inline const State& sharedState() {
  // Built on first use; StoreFile calls this too, so the first store file may carry the whole cost
  // of makeState.
  static const State state = makeState();
  return state;
}

// A store file in a fresh folder holding the state; removed with the object.
class StoreFile {
 public:
  StoreFile() {
    // The process id keeps parallel runs apart, and remove_all clears whatever an earlier process
    // with the same id left behind.
    folder_ = std::filesystem::temp_directory_path() /
              ("tumarly-candidates-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    // This store goes out of scope when the constructor ends, before a benchmark opens its own
    // store on the same file.
    platform::DefaultsStore store(file());
    const State& state = sharedState();
    store.setData(tumarly::kPersonalDictionaryKey, state.personal);
    store.setData(tumarly::kCandidateHistoryKey, state.history);
    store.setData(tumarly::kTypedWordsKey, state.typed);
  }
  // Removes the folder together with the store file in it.
  ~StoreFile() { std::filesystem::remove_all(folder_); }
  std::filesystem::path file() const { return folder_ / "defaults.sqlite3"; }

 private:
  std::filesystem::path folder_;
};

}  // namespace bench_candidates
