/*
 * Loads a hunspell .aff and .dic pair into suffix rules and a stem-to-flags table, then uses them
 * to find the stem of a word form. Read runs ReadAffixes and, only if that succeeds, ReadStems.
 * ReadAffixes turns each SFX header and its counted rules into Suffix records with parsed
 * conditions. ReadStems records the stems made only of Kazakh letters, together with their flag
 * letters. StemOf accepts a word that is itself a stem, or removes one suffix, checks the rule's
 * condition with Matches and requires the root to carry the rule's flag.
 */
#include "SpellingDictionary.h"

#include <algorithm>
#include <charconv>
#include <unordered_set>

#include "KazakhAlphabet.h"
#include "TextLines.h"
#include "tumarly_text/Utf.h"

namespace wordlists {
namespace {

using desktop_core::WideText;
using desktop_core::WideView;

constexpr std::string_view kEmptyAffix = "0";
constexpr std::string_view kAnyLetter = ".";
constexpr char kFlagSeparator = '/';
constexpr char16_t kSetOpenUnit = u'[';
constexpr char16_t kSetCloseUnit = u']';
constexpr char16_t kNegationUnit = u'^';
constexpr char16_t kAnyUnit = u'.';
constexpr std::string_view kUtf8 = "UTF-8";
// Directives that change no judgement of a word: the encoding is checked, TRY only orders
// spelling suggestions.
constexpr std::string_view kSet = "SET";
constexpr std::string_view kTry = "TRY";
constexpr std::string_view kSuffix = "SFX";
constexpr std::size_t kSuffixHeaderFields = 4;  // SFX flag cross-product count
constexpr std::string_view kCrossProducts[] = {"Y", "N"};
constexpr std::size_t kSuffixRuleFields = 5;  // SFX flag strip add condition
// hunspell reads a rule without its condition as one for any stem. hunspell-kk has 42 such
// rules, each with its condition in the place of the suffix, so they match no word.
constexpr std::size_t kShortSuffixRuleFields = 4;

// Line numbers here count from 1.
std::string LineMessage(std::string_view what, std::size_t line) {
  return std::string(what) + " at line " + std::to_string(line);
}

// A "0" strip or add field means no text and becomes an empty WideText. Any other field converts
// as UTF-8, and ReadAffixes reports a failed conversion as not UTF-8.
std::optional<WideText> Wide(std::string_view field) {
  if (field == kEmptyAffix) return WideText();
  return text_core::Utf8ToUtf16(field);
}

// "SFX flag Y|N count": without prefix rules the cross-product flag changes nothing.
bool ReadSuffixHeader(const std::vector<std::string_view>& fields, std::size_t* count) {
  // Accepts only a four-field header with a one-byte flag and a cross-product field of Y or N. For
  // example, "SFX A Y 3" sets count to 3.
  if (fields.size() != kSuffixHeaderFields || fields[1].size() != 1 ||
      std::ranges::find(kCrossProducts, fields[2]) == std::end(kCrossProducts)) {
    return false;
  }
  const char* last = fields[3].data() + fields[3].size();
  const auto [end, result] = std::from_chars(fields[3].data(), last, *count);
  // from_chars must consume the whole field and give a positive number, so "3x" and "0" are
  // rejected and a header always owes at least one rule.
  return result == std::errc() && end == last && *count > 0;
}

// An empty word is not accepted.
bool AllKazakh(WideView word) {
  return !word.empty() && std::all_of(word.begin(), word.end(), IsKazakhCyrillicLetter);
}

}  // namespace

std::optional<SpellingDictionary> SpellingDictionary::Read(std::string_view dic,
                                                           std::string_view aff,
                                                           std::string* error) {
  SpellingDictionary dictionary;
  if (!dictionary.ReadAffixes(aff, error) || !dictionary.ReadStems(dic, error)) {
    return std::nullopt;
  }
  return dictionary;
}

bool SpellingDictionary::ReadAffixes(std::string_view aff, std::string* error) {
  const std::vector<std::string_view> lines = TextLines(aff);
  // A line is read as a header when no rules are owed, and otherwise as the next rule of the last
  // header. Counting is the only way headers and rules are told apart.
  std::size_t rulesAhead = 0;  // rules still owed to the last SFX header
  std::string_view headerFlag;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::vector<std::string_view> fields = Fields(lines[n]);
    if (fields.empty() || fields[0].starts_with('#')) continue;
    const std::size_t line = n + 1;
    if (fields[0] == kSet) {
      if (fields.size() != 2 || fields[1] != kUtf8) {
        *error = LineMessage("affix file is not UTF-8", line);
        return false;
      }
      continue;
    }
    if (fields[0] == kTry) continue;
    if (fields[0] != kSuffix) {
      *error = LineMessage("unsupported affix directive " + std::string(fields[0]), line);
      return false;
    }
    if (rulesAhead == 0) {
      // The flag is kept before the header is checked, so that each following rule can be compared
      // with it.
      headerFlag = fields.size() > 1 ? fields[1] : std::string_view();
      if (!ReadSuffixHeader(fields, &rulesAhead)) {
        *error = LineMessage("unsupported suffix header", line);
        return false;
      }
      continue;
    }
    --rulesAhead;
    // A rule must repeat its header's flag. A "/" in the add field would bring a continuation
    // class, which this reader does not apply, so the rule is refused.
    if (fields.size() < kShortSuffixRuleFields || fields[1] != headerFlag ||
        fields[3].find(kFlagSeparator) != std::string_view::npos) {
      *error = LineMessage("unsupported suffix rule", line);
      return false;
    }
    Suffix suffix;
    // Only the flag's first byte is stored; the one-byte header check together with the match
    // against headerFlag makes that the whole flag.
    suffix.flag = fields[1][0];
    const auto strip = Wide(fields[2]);
    const auto add = Wide(fields[3]);
    const std::string_view conditionField =
        fields.size() >= kSuffixRuleFields ? fields[4] : kAnyLetter;
    const auto condition = text_core::Utf8ToUtf16(conditionField);
    if (!strip || !add || !condition) {
      *error = LineMessage("suffix rule is not UTF-8", line);
      return false;
    }
    suffix.strip = *strip;
    suffix.add = *add;
    // A condition of just "." leaves the atom list empty, and Matches accepts an empty list for
    // any root.
    if (conditionField != kAnyLetter) {
      // Each atom tests one letter: "." any letter, "[...]" a set, "[^...]" its complement, and
      // any other unit itself. For example, "[^аә]л" gives a negated set of а and ә, followed by
      // л.
      for (std::size_t i = 0; i < condition->size(); ++i) {
        Condition atom;
        if ((*condition)[i] == kAnyUnit) {
          atom.any = true;
        } else if ((*condition)[i] == kSetOpenUnit) {
          // The search starts at the "[", so it finds the first "]" after it. "[]" gives an empty
          // set that no letter matches, while "[^]" matches every letter.
          const std::size_t close = condition->find(kSetCloseUnit, i);
          if (close == WideText::npos) {
            *error = LineMessage("unclosed condition", line);
            return false;
          }
          std::size_t first = i + 1;
          if (first < close && (*condition)[first] == kNegationUnit) {
            atom.negated = true;
            ++first;
          }
          atom.letters = condition->substr(first, close - first);
          // Jumps to the "]"; the loop's ++i then moves past it.
          i = close;
        } else {
          atom.letters = WideText(1, (*condition)[i]);
        }
        suffix.condition.push_back(std::move(atom));
      }
    }
    suffixes_.push_back(std::move(suffix));
  }
  // A cut-off file would lose the forms of its last flag without a word said.
  if (rulesAhead != 0) {
    *error = LineMessage("suffix rules missing", lines.size());
    return false;
  }
  return true;
}

bool SpellingDictionary::ReadStems(std::string_view dic, std::string* error) {
  const std::vector<std::string_view> lines = TextLines(dic);
  std::unordered_set<WideText> seen;
  // Line 1 only counts the stems, as a hint for hunspell's tables.
  for (std::size_t n = 1; n < lines.size(); ++n) {
    const std::vector<std::string_view> fields = Fields(lines[n]);
    if (fields.empty()) continue;
    const std::string_view entry = fields[0];
    const std::size_t slash = entry.find(kFlagSeparator);
    const auto stem = text_core::Utf8ToUtf16(entry.substr(0, slash));
    // A line whose entry starts with "/" has an empty stem, and it is reported with the same
    // message.
    if (!stem || stem->empty()) {
      *error = LineMessage("stem is not UTF-8", n + 1);
      return false;
    }
    // A stem outside the Kazakh alphabet is counted but kept out of both flags_ and stems_, so
    // StemOf accepts no form built on it.
    if (!AllKazakh(*stem)) {
      ++droppedStems_;
      continue;
    }
    // A stem listed twice appends its flags to the earlier ones, and seen keeps it in stems_ once,
    // at its first place. try_emplace gives a stem without flags an entry, so StemOf still accepts
    // it as itself.
    if (slash != std::string_view::npos)
      flags_[*stem].append(entry.substr(slash + 1));
    else
      flags_.try_emplace(*stem);
    if (seen.insert(*stem).second) stems_.push_back(*stem);
  }
  return true;
}

bool SpellingDictionary::Matches(const Suffix& suffix, WideView root) {
  // The condition tests the end of the root after the strip text was put back, so a root shorter
  // than the condition fails.
  if (root.size() < suffix.condition.size()) return false;
  const WideView tail = root.substr(root.size() - suffix.condition.size());
  for (std::size_t i = 0; i < tail.size(); ++i) {
    const Condition& atom = suffix.condition[i];
    if (atom.any) continue;
    const bool listed = atom.letters.find(tail[i]) != WideText::npos;
    // A letter passes a plain atom when it is listed, and a negated atom when it is not.
    if (listed == atom.negated) return false;
  }
  return true;
}

std::optional<WideText> SpellingDictionary::StemOf(WideView word) const {
  // The exact spelling is looked up, so case must match.
  if (flags_.contains(WideText(word))) return WideText(word);
  for (const Suffix& suffix : suffixes_) {
    // hunspell leaves at least one letter of the word before the suffix.
    if (word.size() <= suffix.add.size() || !word.ends_with(suffix.add)) continue;
    // For example, the word "abcde" and a rule with strip "x" and add "de" give the root "abc" +
    // "x" = "abcx". That root must meet the rule's condition and be a stem carrying the rule's
    // flag.
    WideText root(word.substr(0, word.size() - suffix.add.size()));
    root += suffix.strip;
    if (!Matches(suffix, root)) continue;
    const auto found = flags_.find(root);
    // The first rule in file order that succeeds gives the answer, and later rules are not tried.
    if (found != flags_.end() && found->second.find(suffix.flag) != std::string::npos) {
      return root;
    }
  }
  return std::nullopt;
}

}  // namespace wordlists
