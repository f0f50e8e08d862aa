#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "mapping_kernel/Renderer.h"
#include "mapping_kernel/Table.h"

// Word-level script conversion: each word of the source script is read back into codes
// through the table and drawn in the target script; doubtful words are converted all the
// same and reported.
//
// Besides what Tokenize and RenderTokens need, `Rules` gives:
//   Compose(word, script)                  the word with base + mark pairs composed
//   AppendLowerForMatching(c, script, out) the lower case of one character, for candidate tests
//   StartsWithCapital(text, script)        lowering changes the first character
//   IsCombiningMark(c)
//   Utf16Length(c)                         issue offsets count UTF-16 units of the output
namespace mapping_kernel {

template <typename String>
String FromScalars(std::u32string_view scalars) {
  return String(scalars.begin(), scalars.end());  // every caller passes Basic Multilingual text
}

// How one word reads back into codes.
template <typename String>
struct WordReading {
  std::vector<String> tokens;  // code tokens in the case of the source, literal tokens as read
  std::vector<bool> literal;   // per token: copied as read, never looked up as a code
  bool flagged = false;        // the word gets an issue
  bool doubtful = false;       // a literal token or an ambiguous choice
  bool titleCase = false;      // the source word holds a lower-case letter
};

// In a word with lower-case letters a capital raises only the first letter of its spelling,
// also where one code letter is spelled with more ("Ц" gives "Ts", not "TS").
template <typename Rules>
class TitleCaseRules {
 public:
  using String = typename Rules::String;
  using View = typename Rules::View;

  explicit TitleCaseRules(const Rules& rules) : rules_(rules) {}

  void LookupKey(View token, String& key) const { rules_.LookupKey(token, key); }
  String ApplyCase(View rendered, Script script, View typed) const {
    if (rendered.empty()) return String(rendered);
    String cased = rules_.ApplyCase(rendered.substr(0, 1), script, typed);
    cased += rendered.substr(1);
    return cased;
  }

 private:
  const Rules& rules_;
};

template <typename Rules, typename Row>
class WordConverter {
 public:
  using String = typename Rules::String;
  using View = typename Rules::View;
  using Char = typename String::value_type;

  WordConverter(const Table<Row>& table, const Rules& rules, Script source, Script target)
      : table_(table), rules_(rules), source_(source), target_(target) {
    for (const String& code : table.Codes()) {
      const Row* row = table.Find(code);
      Candidate candidate{&code, row, {}};
      for (Char c : Spelling(*row, source))
        rules.AppendLowerForMatching(c, source, candidate.lowered);
      candidates_.push_back(std::move(candidate));
    }
  }

  template <typename Result>
  Result Convert(View text) const {
    using Issue = typename decltype(Result::issues)::value_type;
    Result result;
    if (source_ == target_) {
      result.text = String(text);
      return result;
    }
    const String reason = FromScalars<String>(kIssueReason);
    std::size_t outputUnits = 0;
    std::size_t p = 0;
    while (p < text.size()) {
      if (!WordChar(text[p], source_)) {
        const auto c = static_cast<Char>(ExchangePunctuation(text[p], source_, target_));
        result.text.push_back(c);
        outputUnits += rules_.Utf16Length(c);
        ++p;
        continue;
      }
      std::size_t end = p + 1;
      while (end < text.size() &&
             (WordChar(text[end], source_) || rules_.IsCombiningMark(text[end]))) {
        ++end;
      }
      const View word = text.substr(p, end - p);
      const WordReading<String> reading = Read(word);
      const String drawn = Draw(reading);
      std::size_t drawnUnits = 0;
      for (Char c : drawn) drawnUnits += rules_.Utf16Length(c);
      if (reading.flagged)
        result.issues.push_back(Issue{outputUnits, drawnUnits, String(word), reason});
      result.text += drawn;
      outputUnits += drawnUnits;
      p = end;
    }
    return result;
  }

  WordReading<String> Read(View word) const {
    WordReading<String> reading;
    String matching = rules_.Compose(word, source_);
    bool front = false;
    if (source_ == Script::arabic) ReadArabicLetters(matching, front, reading.flagged);

    // The lower case of matching[k..m) is lowered[starts[k]..starts[m]).
    String lowered;
    std::vector<std::size_t> starts;
    starts.reserve(matching.size() + 1);
    for (Char c : matching) {
      starts.push_back(lowered.size());
      rules_.AppendLowerForMatching(c, source_, lowered);
    }
    starts.push_back(lowered.size());

    for (Char c : word) reading.titleCase = reading.titleCase || IsLowerCaseLetter(c);

    std::vector<const Candidate*> found;
    std::size_t m = 0;
    while (m < matching.size()) {
      if (m + 1 < matching.size() && rules_.IsCombiningMark(matching[m + 1])) {
        std::size_t end = m + 1;
        while (end < matching.size() && rules_.IsCombiningMark(matching[end])) ++end;
        reading.tokens.push_back(matching.substr(m, end - m));
        reading.literal.push_back(true);
        reading.flagged = reading.doubtful = true;
        m = end;
        continue;
      }
      const std::size_t best = FindCandidates(matching, lowered, starts, m, found);
      if (found.empty()) {
        reading.tokens.push_back(matching.substr(m, 1));
        reading.literal.push_back(true);
        reading.flagged = reading.doubtful = true;
        ++m;
        continue;
      }
      const Candidate* chosen = found.front();
      std::size_t counted = found.size();
      if (source_ == Script::arabic) ChooseVowel(found, front, chosen, counted);
      const bool ambiguous = counted > 1 || (source_ != Script::cyrillic && best != 1);
      reading.doubtful = reading.doubtful || ambiguous;
      if (Spelling(*chosen->row, target_).empty() || ambiguous ||
          AmongCodes(View(*chosen->code), kLoanwordCodes)) {
        reading.flagged = true;
      }
      reading.tokens.push_back(
          CasedCode(*chosen->code, View(matching).substr(m, best), reading.titleCase));
      reading.literal.push_back(false);
      m += best;
    }
    return reading;
  }

 private:
  struct Candidate {
    const String* code;
    const Row* row;
    String lowered;  // the spelling in the source script, lowered for matching
  };

  // A letter no spelling covers may still be a code ("x" read from Latin), so literal tokens
  // are copied between the runs of codes rather than drawn.
  String Draw(const WordReading<String>& reading) const {
    const TitleCaseRules<Rules> titleCase(rules_);
    const auto render = [&](const std::vector<String>& run) {
      return reading.titleCase ? RenderTokens(run, target_, table_, titleCase)
                               : RenderTokens(run, target_, table_, rules_);
    };
    String drawn;
    std::vector<String> run;
    for (std::size_t k = 0; k < reading.tokens.size(); ++k) {
      if (!reading.literal[k]) {
        run.push_back(reading.tokens[k]);
        continue;
      }
      drawn += render(run);
      run.clear();
      drawn += reading.tokens[k];
    }
    drawn += render(run);
    return drawn;
  }

  // Hamza, front and back letters of an Arabic-script word; ligatures are taken apart.
  static void ReadArabicLetters(String& matching, bool& front, bool& flagged) {
    bool hasHamza = false;
    bool hasBackVowel = false;
    bool hasBackConsonant = false;
    for (Char& c : matching) {
      if (c == arabic::kHamza) {
        c = static_cast<Char>(kHighHamza);
        flagged = true;
      }
      front = front || arabic::IsFrontMarker(c);
      hasHamza = hasHamza || c == kHighHamza;
      hasBackVowel = hasBackVowel || arabic::IsBackVowel(c);
      hasBackConsonant = hasBackConsonant || arabic::IsBackConsonant(c);
    }
    if (front && !hasHamza && hasBackVowel) flagged = true;
    if (front && hasBackConsonant) flagged = true;
    String rebuilt;
    rebuilt.reserve(matching.size());
    for (Char c : matching) {
      if (const char32_t base = arabic::LigatureBase(c)) {
        rebuilt.push_back(static_cast<Char>(base));
        front = true;
        flagged = true;
      } else if (c != kHighHamza) {
        rebuilt.push_back(c);
      }
    }
    matching = std::move(rebuilt);
  }

  // The codes whose source spelling is longest at m; codes spelled alike in all three
  // scripts count once. Returns the length matched.
  std::size_t FindCandidates(const String& matching, const String& lowered,
                             const std::vector<std::size_t>& starts, std::size_t m,
                             std::vector<const Candidate*>& found) const {
    found.clear();
    std::size_t best = 0;
    for (const Candidate& candidate : candidates_) {
      const std::size_t length = Spelling(*candidate.row, source_).size();
      if (length == 0 || length < best || m + length > matching.size()) continue;
      const View stretch = View(lowered).substr(starts[m], starts[m + length] - starts[m]);
      if (stretch != View(candidate.lowered)) continue;
      if (m + length < matching.size() && rules_.IsCombiningMark(matching[m + length])) continue;
      if (length > best) {
        found.clear();
        best = length;
      }
      bool twin = false;
      for (const Candidate* held : found) twin = twin || *held->row == *candidate.row;
      if (!twin) found.push_back(&candidate);
    }
    return best;
  }

  // Tote writes front and back vowels alike; the word's front markers pick the code.
  static void ChooseVowel(const std::vector<const Candidate*>& found, bool front,
                          const Candidate*& chosen, std::size_t& counted) {
    for (const VowelPair& pair : kVowelPairs) {
      const std::string_view wanted = front ? pair.front : pair.back;
      for (const Candidate* candidate : found) {
        if (!SameCode(View(*candidate->code), wanted)) continue;
        chosen = candidate;
        if (found.size() == 2) counted = 1;
        return;
      }
    }
  }

  // A capital at the start of the matched letters raises the code: only its first letter
  // when the word holds lower-case letters, all of it in a word of capitals.
  String CasedCode(const String& code, View matched, bool titleCase) const {
    String cased = code;
    if (!rules_.StartsWithCapital(matched, source_)) return cased;
    for (std::size_t i = 0; i < cased.size() && (i == 0 || !titleCase); ++i) {
      cased[i] = static_cast<Char>(AsciiUpper(cased[i]));
    }
    return cased;
  }

  const Table<Row>& table_;
  const Rules& rules_;
  Script source_;
  Script target_;
  std::vector<Candidate> candidates_;
};

}  // namespace mapping_kernel
