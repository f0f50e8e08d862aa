// Whole-text conversion and the dictation preview through the C interface, with the built-in
// word lists and the shipped mapping table.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "ShippedData.h"
#include "tumarly.h"

namespace {

using bench_shipped::ReadResource;

constexpr std::size_t kPageUnits = 8'192;       // a long page in the script converter
constexpr std::size_t kLongTextBytes = 65'536;  // the longest text the converter takes at once
constexpr std::size_t kDictationUnits = 6'000;  // about six minutes of dictation
constexpr std::size_t kPersonalWords = 2'000;   // as many as a personal dictionary holds

// UTF-16 units of UTF-8 text holding no supplementary characters.
std::size_t Units(const std::string& utf8) {
  // Counts every byte that is not a continuation byte, so each character counts once: a two-byte
  // Cyrillic letter followed by a space makes 2 units.
  std::size_t units = 0;
  for (unsigned char byte : utf8) units += (byte & 0xC0) != 0x80;
  return units;
}

// Everyday prose repeated word by word until the next word would pass either limit.
std::string Prose(std::size_t maxUnits, std::size_t maxBytes) {
  // Newlines become spaces so that every word of the passage ends at a space.
  std::string passage =
      bench_shipped::ReadFile(TUMARLY_SOURCE_DIR "/core/tests/testdata/passage-cyrillic.txt");
  for (char& c : passage) {
    if (c == '\n') c = ' ';
  }
  std::string text;
  std::size_t units = 0;
  std::size_t start = 0;
  while (true) {
    // A word is taken with its trailing space, so the text ends in a space and its unit count
    // includes the spaces.
    std::size_t end = passage.find(' ', start);
    const std::string word = passage.substr(start, end - start + 1);  // with its space
    const std::size_t wordUnits = Units(word);
    // The check comes before the word is appended, so the text never passes maxUnits or maxBytes;
    // callers set the unused limit to SIZE_MAX.
    if (units + wordUnits > maxUnits || text.size() + word.size() > maxBytes) break;
    text += word;
    units += wordUnits;
    // After the passage's last word the walk starts again from its beginning, so the prose
    // repeats.
    start = end + 1 < passage.size() ? end + 1 : 0;
  }
  return text;
}

TumarlyLexicon* BuiltInLexicon() {
  // Made on the first call and kept for the whole process; a failure exits, because no conversion
  // benchmark could run without this handle.
  static TumarlyLexicon* lexicon = [] {
    TumarlyLexicon* created = tumarly_lexicon_create(
        ReadResource("review-words.tsv").c_str(), ReadResource("source-words.tsv").c_str(),
        ReadResource("frequency-words.tsv").c_str(), ReadResource("xinjiang-words.tsv").c_str());
    if (created == nullptr ||
        tumarly_mapping_load(created, ReadResource("phonetic.tsv").c_str()) != 1) {
      std::cerr << "the built-in lexicon or the mapping table did not load\n";
      std::exit(1);
    }
    return created;
  }();
  return lexicon;
}

std::string Spelled(TumarlyLexicon* lexicon, const std::string& cyrillic, int target) {
  TumarlyConversion* conversion = tumarly_convert(lexicon, cyrillic.c_str(), 1, target);
  // A refused conversion gives an empty spelling.
  std::string text = conversion != nullptr ? tumarly_conversion_text(conversion) : "";
  tumarly_conversion_destroy(conversion);
  return text;
}

// The most frequent words as personal words, spelled by the table, so that conversion
// meets lexicon words at almost every word of the prose.
std::string PersonalWords(TumarlyLexicon* lexicon) {
  // Writes six columns only, unlike the stored-state lexicon, which also writes priority and
  // pinned.
  std::string personal = "# KZLEXICON 2: code\tarabic\tcyrillic\tlatin-draft\tstatus\tprovenance\n";
  std::istringstream lines(ReadResource("frequency-words.tsv"));
  std::size_t count = 0;
  // count grows only for word lines, so comment lines do not use up any of the 2,000.
  for (std::string line; count < kPersonalWords && std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string code, arabic, cyrillic;
    std::getline(fields, code, '\t');
    std::getline(fields, arabic, '\t');
    std::getline(fields, cyrillic, '\t');
    // The arabic column of the frequency list is read but not used; both other spellings come from
    // the table.
    personal += code + '\t' + Spelled(lexicon, cyrillic, 0) + '\t' + cyrillic + '\t' +
                Spelled(lexicon, cyrillic, 2) + "\tuser\tbenchmark\n";
    ++count;
  }
  return personal;
}

TumarlyLexicon* LexiconWithPersonalWords() {
  // A separate handle from BuiltInLexicon, so the plain conversion benchmarks see no personal
  // words.
  static TumarlyLexicon* lexicon = [] {
    TumarlyLexicon* created = tumarly_lexicon_create(
        ReadResource("review-words.tsv").c_str(), ReadResource("source-words.tsv").c_str(),
        ReadResource("frequency-words.tsv").c_str(), ReadResource("xinjiang-words.tsv").c_str());
    // The || chain runs in order, so the table is loaded before PersonalWords converts through
    // this same handle.
    if (created == nullptr ||
        tumarly_mapping_load(created, ReadResource("phonetic.tsv").c_str()) != 1 ||
        tumarly_lexicon_set_personal(created, PersonalWords(created).c_str()) != 1) {
      std::cerr << "the lexicon with personal words did not load\n";
      std::exit(1);
    }
    return created;
  }();
  return lexicon;
}

void Convert(benchmark::State& state, const std::string& text, int target,
             TumarlyLexicon* lexicon = BuiltInLexicon()) {
  for (auto _ : state) {
    TumarlyConversion* conversion = tumarly_convert(lexicon, text.c_str(), 1, target);
    if (conversion == nullptr) state.SkipWithError("conversion refused");
    benchmark::DoNotOptimize(tumarly_conversion_text(conversion));
    tumarly_conversion_destroy(conversion);
  }
  // The counters describe the input text, not the converted output.
  state.counters["units"] = static_cast<double>(Units(text));
  state.counters["bytes"] = static_cast<double>(text.size());
}

void BM_ConvertPageToLatin(benchmark::State& state) {
  // A page is bounded by UTF-16 units only; the long texts below are bounded by bytes only.
  Convert(state, Prose(kPageUnits, SIZE_MAX), 2);
}
void BM_ConvertPageToArabic(benchmark::State& state) {
  Convert(state, Prose(kPageUnits, SIZE_MAX), 0);
}
void BM_ConvertLongTextToLatin(benchmark::State& state) {
  Convert(state, Prose(SIZE_MAX, kLongTextBytes), 2);
}
void BM_ConvertLongTextToArabic(benchmark::State& state) {
  Convert(state, Prose(SIZE_MAX, kLongTextBytes), 0);
}

void BM_ConvertPageWithPersonalWords(benchmark::State& state) {
  Convert(state, Prose(kPageUnits, SIZE_MAX), 2, LexiconWithPersonalWords());
}
void BM_ConvertLongTextWithPersonalWords(benchmark::State& state) {
  Convert(state, Prose(SIZE_MAX, kLongTextBytes), 2, LexiconWithPersonalWords());
}

void BM_VoicePreview(benchmark::State& state) {
  TumarlyLexicon* lexicon = BuiltInLexicon();
  const std::string transcript = Prose(kDictationUnits, SIZE_MAX);
  for (auto _ : state) {
    TumarlyVoicePreview* preview = tumarly_voice_preview(lexicon, transcript.c_str());
    if (preview == nullptr) state.SkipWithError("preview refused");
    benchmark::DoNotOptimize(tumarly_voice_preview_text(preview, 0));
    tumarly_voice_preview_destroy(preview);
  }
  state.counters["units"] = static_cast<double>(Units(transcript));
}

}  // namespace

BENCHMARK(BM_ConvertPageToLatin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertPageToArabic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertLongTextToLatin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertLongTextToArabic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertPageWithPersonalWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertLongTextWithPersonalWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VoicePreview)->Unit(benchmark::kMillisecond);
