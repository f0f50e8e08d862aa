#pragma once
// The benchmark lexicon: real Kazakh words from Debian's hunspell-kk word list (installed
// for benchmarking only, never needed by the build or the tests), split into the four
// built-in lists of 10,000 words and 2,000 personal words.

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "CandidateBridge/CandidatePlatform.h"
#include "CandidateBridge/Lexicon.h"
#include "tumarly_text/Utf.h"

namespace bench_lexicon {

inline constexpr const char* kHunspellWords = "/usr/share/hunspell/kk_KZ.dic";
inline constexpr std::size_t kListWords = 10'000;
inline constexpr std::size_t kPersonalWords = 2'000;
inline constexpr std::size_t kLists = 4;

struct Texts {
  std::string review, source, frequency, xinjiang, personal;  // UTF-8 lexicon texts
  std::vector<std::string> codes;     // of every built-in word, in list order
  std::vector<std::string> cyrillic;  // their Cyrillic spellings
};

// Code, Latin-draft and Arabic-based letters of each Cyrillic letter: a plain
// transliteration, good enough to give the lexicon real shapes.
struct Letter {
  char16_t cyrillic;
  const char16_t* code;
  const char16_t* latin;
  const char16_t* arabic;
};
inline constexpr Letter kLetters[] = {
    {u'а', u"a", u"a", u"ا"},   {u'ә', u"ae", u"ä", u"ا"},  {u'б', u"b", u"b", u"ب"},
    {u'в', u"v", u"v", u"ۆ"},   {u'г', u"g", u"g", u"گ"},   {u'ғ', u"gh", u"ğ", u"ع"},
    {u'д', u"d", u"d", u"د"},   {u'е', u"e", u"e", u"ە"},   {u'ё', u"yo", u"io", u"يو"},
    {u'ж', u"zh", u"j", u"ج"},  {u'з', u"z", u"z", u"ز"},   {u'и', u"i", u"i", u"ي"},
    {u'й', u"y", u"i", u"ي"},   {u'к', u"k", u"k", u"ك"},   {u'қ', u"q", u"q", u"ق"},
    {u'л', u"l", u"l", u"ل"},   {u'м', u"m", u"m", u"م"},   {u'н', u"n", u"n", u"ن"},
    {u'ң', u"ng", u"ñ", u"ڭ"},  {u'о', u"o", u"o", u"و"},   {u'ө', u"oe", u"ö", u"و"},
    {u'п', u"p", u"p", u"پ"},   {u'р', u"r", u"r", u"ر"},   {u'с', u"s", u"s", u"س"},
    {u'т', u"t", u"t", u"ت"},   {u'у', u"u", u"u", u"ۋ"},   {u'ұ', u"uu", u"ū", u"ۇ"},
    {u'ү', u"ue", u"ü", u"ۇ"},  {u'ф', u"f", u"f", u"ف"},   {u'х', u"h", u"h", u"ح"},
    {u'һ', u"h", u"h", u"ھ"},   {u'ц', u"ts", u"ts", u"تس"}, {u'ч', u"ch", u"ch", u"چ"},
    {u'ш', u"sh", u"ş", u"ش"},  {u'щ', u"sh", u"ş", u"ش"},  {u'ъ', u"", u"", u""},
    {u'ы', u"y", u"y", u"ى"},   {u'і', u"i", u"ı", u"ى"},   {u'ь', u"", u"", u""},
    {u'э', u"e", u"e", u"ە"},   {u'ю', u"yu", u"iu", u"يۋ"}, {u'я', u"ya", u"ia", u"يا"},
};

struct Word {
  std::u16string code, arabic, cyrillic, latin;
};

inline std::optional<Word> Transliterate(const std::u16string& cyrillic) {
  Word word{u"", u"", cyrillic, u""};
  for (char16_t unit : cyrillic) {
    const Letter* letter = std::find_if(std::begin(kLetters), std::end(kLetters),
                                        [unit](const Letter& l) { return l.cyrillic == unit; });
    if (letter == std::end(kLetters)) return std::nullopt;  // a stem mixing in Latin letters
    word.code += letter->code;
    word.latin += letter->latin;
    word.arabic += letter->arabic;
  }
  if (word.code.empty() || word.code.size() > 64) return std::nullopt;
  return word;
}

// Distinct-code words of the list in a fixed shuffled order; nothing when it is absent.
inline std::optional<std::vector<Word>> LoadWords() {
  std::ifstream file(kHunspellWords, std::ios::binary);
  if (!file) return std::nullopt;
  std::string line;
  std::getline(file, line);  // the word count
  std::vector<Word> words;
  std::set<std::u16string> codes;
  while (std::getline(file, line)) {
    line = line.substr(0, line.find_first_of("/\r"));
    const auto units = text_core::Utf8ToUtf16(line);
    if (!units) continue;
    const auto word = Transliterate(candidate_platform::Lower(*units));
    if (word && codes.insert(word->code).second) words.push_back(*word);
  }
  std::shuffle(words.begin(), words.end(), std::mt19937(1601));
  return words;
}

inline std::string Utf8(const std::u16string& text) {
  return text_core::Utf16ToUtf8(text).value_or(std::string());
}

inline std::string ListText(const std::vector<Word>& words, std::size_t first, std::size_t count,
                            const char* status, std::mt19937& random) {
  desktop_core::Lexicon lexicon;
  for (std::size_t i = first; i < first + count; ++i) {
    desktop_core::LexiconEntry entry;
    entry.code = words[i].code;
    entry.arabic = words[i].arabic;
    entry.cyrillic = words[i].cyrillic;
    entry.latin = words[i].latin;
    entry.status = std::u16string(status, status + std::char_traits<char>::length(status));
    entry.provenance = u"hunspell-kk 1.1 (GPL-2.0), transliterated for benchmarking";
    entry.priority = static_cast<std::uint32_t>(random() % 101);
    entry.pinned = random() % 200 == 0;
    lexicon.Entries().push_back(entry);
  }
  return Utf8(lexicon.Serialize());
}

inline std::optional<Texts> Build() {
  const auto words = LoadWords();
  if (!words || words->size() < kLists * kListWords + kPersonalWords / 2) return std::nullopt;
  std::mt19937 random(2021);
  Texts texts;
  texts.review = ListText(*words, 0, kListWords, "reviewed", random);
  texts.source = ListText(*words, kListWords, kListWords, "cyrillic", random);
  texts.frequency = ListText(*words, 2 * kListWords, kListWords, "attested", random);
  texts.xinjiang = ListText(*words, 3 * kListWords, kListWords, "attested", random);
  for (std::size_t i = 0; i < kLists * kListWords; ++i) {
    texts.codes.push_back(Utf8((*words)[i].code));
    texts.cyrillic.push_back(Utf8((*words)[i].cyrillic));
  }
  // Half the personal words replace built-in ones, half are new.
  std::vector<Word> personal(words->begin(), words->begin() + kPersonalWords / 2);
  personal.insert(personal.end(), words->begin() + kLists * kListWords,
                  words->begin() + kLists * kListWords + kPersonalWords / 2);
  texts.personal = ListText(personal, 0, personal.size(), "user", random);
  return texts;
}

}  // namespace bench_lexicon
