// Converting a 100,000-character passage with a word list of the largest accepted size,
// three words in four found in the list and the rest left to the mapping engine.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "ShippedEngine.h"
#include "tumarly_text/Case.h"
#include "ustin/Lexicon.h"

namespace {

constexpr std::size_t kTextLength = 100'000;

struct Syllable {
  // The three fields at one index spell the same syllable in each script, so a word built from
  // indices matches across scripts.
  std::u32string_view arabic, cyrillic, latin;
};
constexpr std::array<Syllable, 8> kSyllables = {{{U"با", U"ба", U"ba"},
                                                 {U"قا", U"қа", U"qa"},
                                                 {U"لى", U"лы", U"ly"},
                                                 {U"سا", U"сә", U"sä"},
                                                 {U"نۇ", U"ну", U"nu"},
                                                 {U"تى", U"ті", U"tı"},
                                                 {U"رە", U"ре", U"re"},
                                                 {U"مو", U"мо", U"mo"}}};

// Word n of a given number of syllables; four-syllable words are listed, five are not.
ustin::LexiconEntry Word(std::size_t n, std::size_t syllables) {
  ustin::LexiconEntry entry;
  // Reads n as base-8 digits, least significant first, one syllable per digit. For example,
  // Word(9, 2) takes 9 % 8 = 1 and then 1, giving "қақа" in Cyrillic. Four syllables give 4,096
  // distinct words, and larger n repeats them.
  for (std::size_t i = 0; i < syllables; ++i, n /= kSyllables.size()) {
    const Syllable& s = kSyllables[n % kSyllables.size()];
    entry.arabic += s.arabic;
    entry.cyrillic += s.cyrillic;
    entry.latin += s.latin;
  }
  return entry;
}

std::u32string WordList() {
  std::u32string text;
  for (std::size_t i = 0; i < ustin::Lexicon::kMaxRows; ++i) {
    const ustin::LexiconEntry word = Word(i, 4);
    std::u32string code;
    // Uses the same three-letter base-26 prefix scheme as the language data benchmark, so each
    // row's code is unique.
    for (std::size_t n = i; code.size() < 3; n /= 26) code += static_cast<char32_t>(U'a' + n % 26);
    text += code + U"\t" + word.arabic + U"\t" + word.cyrillic + U"\t" + word.latin +
            U"\treviewed\tgenerated for timing\n";
  }
  return text;
}

std::u32string Passage() {
  std::u32string text;
  for (std::size_t i = 0; text.size() < kTextLength; ++i) {
    // Every fourth word has five syllables. Since each Cyrillic syllable is two letters, such a
    // word is 10 letters long and can never equal a listed four-syllable word.
    std::u32string word = (i % 4 == 3 ? Word(i * 7, 5) : Word(i * 7, 4)).cyrillic;
    // Capitalises the first letter of every tenth word, starting with the first. This keeps case
    // handling in the converted path.
    if (i % 10 == 0) word = text_core::UpperOf(word[0]) + word.substr(1);
    text += word;
    // A comma follows every sixth word. The other words are separated by a single space.
    text += i % 6 == 5 ? U", " : U" ";
  }
  // Cuts the passage to exactly kTextLength characters, so the last word may end partway.
  text.resize(kTextLength);
  return text;
}

void BM_ConvertPassage(benchmark::State& state) {
  const ustin::MappingEngine& engine = bench_ustin::Engine();
  // The lexicon and passage are built once, outside the timed loop.
  const ustin::Lexicon lexicon(WordList());
  const std::u32string text = Passage();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        lexicon.convert(text, ustin::Script::cyrillic, ustin::Script::latin, engine));
  }
  // Items are counted as characters, so the report shows characters converted per second.
  state.SetItemsProcessed(state.iterations() * kTextLength);
}
BENCHMARK(BM_ConvertPassage)->Unit(benchmark::kMillisecond);

}  // namespace
