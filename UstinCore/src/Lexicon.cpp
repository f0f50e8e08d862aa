/*
 * Converts text between scripts using a tab-separated word list first and the mapping engine for
 * everything else. The constructor checks every row and keeps the rows in file order. suggest
 * filters offered entries by code prefix. For each convert call, a CandidateIndex is built from
 * the offered entries. LongestMatch then finds whole-word matches at word starts, and the
 * stretches between matches go to MappingEngine::convert. Keys are compared after composing
 * through the engine's SourceText and lowering one scalar at a time, and ResultBuilder keeps issue
 * offsets in UTF-16 units of the output.
 */
#include "ustin/Lexicon.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "Fields.h"
#include "KazakhCase.h"
#include "mapping_kernel/Rules.h"
#include "mapping_kernel/Table.h"
#include "tumarly_text/Case.h"
#include "tumarly_text/CharClass.h"
#include "tumarly_text/Utf.h"
#include "ustin/MappingEngine.h"
#include "ustin/SourceText.h"

namespace ustin {
namespace {

bool IsControl(char32_t c) { return c < 0x20 || c == 0x7F; }

// True when the field takes 1 to maxUnits UTF-16 units and holds no control scalar; an empty field
// always fails, and a scalar outside the BMP counts two units.
bool FieldFits(std::u32string_view field, std::size_t maxUnits) {
  const std::size_t units = text_core::Utf16Length(field);
  return units >= 1 && units <= maxUnits && std::none_of(field.begin(), field.end(), IsControl);
}

// A word's code may also hold the apostrophe that keeps two codes apart.
bool IsCodeScalar(char32_t c) {
  return mapping_kernel::IsCodeCharacter(c) || c == mapping_kernel::kApostrophe;
}

bool IsStatus(std::u32string_view status) {
  return status == Lexicon::kReviewed || status == Lexicon::kUser || status == Lexicon::kPending;
}

// A row needs exactly kFieldCount fields in this order: the code, three spellings, the status and
// the provenance; the code may hold only code characters and the apostrophe.
bool ValidRow(const std::vector<std::u32string_view>& fields) {
  if (fields.size() != Lexicon::kFieldCount) return false;
  const std::u32string_view code = fields[0];
  return FieldFits(code, Lexicon::kMaxCodeUnits) &&
         std::all_of(code.begin(), code.end(), IsCodeScalar) &&
         FieldFits(fields[1], Lexicon::kMaxSpellingUnits) &&
         FieldFits(fields[2], Lexicon::kMaxSpellingUnits) &&
         FieldFits(fields[3], Lexicon::kMaxSpellingUnits) &&
         FieldFits(fields[5], Lexicon::kMaxProvenanceUnits) && IsStatus(fields[4]);
}

constexpr std::u32string_view kAmbiguityReason =
    U"词库里同一原文对应多个目标拼写，请核对。 / Бір мәтінге бірнеше жазылым сәйкес келеді.";

constexpr std::u32string_view kSeparators = U" \t\r\n,.!?;:،؛؟()\"-'[]{}\\/‘’“”«»‹›—–\u200B\u0085";

constexpr std::size_t kListedSeparatorCount = 36;
static_assert(kSeparators.size() == kListedSeparatorCount);

bool IsSeparator(char32_t c) {
  return kSeparators.find(c) != std::u32string_view::npos || text_core::IsWhitespaceOrNewline(c);
}

// Lowers one scalar at a time, so the result is as long as the input and its indices stay aligned
// with SourceView boundaries.
std::u32string LowerScalars(std::u32string_view text, Script script) {
  std::u32string lowered(text);
  for (char32_t& c : lowered) c = kazakh_case::LowerOne(c, script);
  return lowered;
}

// entry points into the vector the index was built from, so the index must not outlive that
// vector; both keys are composed and lowered the same way as the text they are compared with.
struct Candidate {
  const LexiconEntry* entry;
  std::u32string sourceKey;
  std::u32string targetKey;
};

// Offered entries in file order, grouped by the first scalar of their source key so that a
// word start only looks at entries that can match there.
class CandidateIndex {
 public:
  CandidateIndex(const std::vector<LexiconEntry>& entries, const SourceText& composer,
                 Script source, Script target) {
    for (const LexiconEntry& entry : entries) {
      if (!Lexicon::offered(entry)) continue;
      Candidate candidate{&entry, Key(composer, entry.text(source), source),
                          Key(composer, entry.text(target), target)};
      // An entry with an empty source spelling can never match, and leaving it out keeps front()
      // valid.
      if (candidate.sourceKey.empty()) continue;
      byFirst_[candidate.sourceKey.front()].push_back(std::move(candidate));
    }
  }

  const std::vector<Candidate>* startingWith(char32_t c) const {
    const auto found = byFirst_.find(c);
    return found == byFirst_.end() ? nullptr : &found->second;
  }

 private:
  static std::u32string Key(const SourceText& composer, std::u32string_view spelling,
                            Script script) {
    return LowerScalars(composer.view(spelling, script).scalars, script);
  }

  std::unordered_map<char32_t, std::vector<Candidate>> byFirst_;
};

struct Match {
  const Candidate* best = nullptr;
  bool ambiguous = false;
};

// Matches whole words only: m must be the text start or follow a separator, and the key must end
// at the text end or before a separator. The longest key wins, and among keys of that length the
// first in file order is kept. ambiguous is set when another key of that length has a different
// target key. Example: at the start of "ала бар", keys "ала" (3) and "ала бар" (7) both fit, and
// the 7-scalar key is chosen.
Match LongestMatch(const CandidateIndex& index, std::u32string_view lowered, std::size_t m) {
  Match match;
  if (m > 0 && !IsSeparator(lowered[m - 1])) return match;
  const std::vector<Candidate>* candidates = index.startingWith(lowered[m]);
  if (candidates == nullptr) return match;
  std::size_t bestLength = 0;
  for (const Candidate& candidate : *candidates) {
    const std::size_t d = candidate.sourceKey.size();
    if (d < bestLength || d > lowered.size() - m) continue;
    if (m + d < lowered.size() && !IsSeparator(lowered[m + d])) continue;
    if (lowered.compare(m, d, candidate.sourceKey) != 0) continue;
    // A longer key replaces the best one and clears any ambiguity found among shorter keys.
    if (d > bestLength) {
      match = Match{&candidate, false};
      bestLength = d;
    } else if (candidate.targetKey != match.best->targetKey) {
      match.ambiguous = true;
    }
  }
  return match;
}

// An all-capital match gives an all-capital spelling, a match with only a leading capital gives a
// capitalised first letter, and anything else keeps the listed case.
std::u32string CarryCase(const std::u32string& spelling, std::u32string_view matched, Script source,
                         Script target) {
  if (spelling.empty() || matched.empty()) return spelling;
  if (kazakh_case::Upper(matched, source) == matched) return kazakh_case::Upper(spelling, target);
  if (text_core::IsUpperCase(matched.front())) return kazakh_case::UpperFirst(spelling, target);
  return spelling;
}

// Counts the output in UTF-16 units so that every issue's offset and length point into the
// finished text in those units.
class ResultBuilder {
 public:
  void appendWord(std::u32string text, std::u32string source, bool ambiguous) {
    const std::size_t units = text_core::Utf16Length(text);
    if (ambiguous) {
      result_.issues.push_back(
          ConversionIssue{units_, units, std::move(source), std::u32string(kAmbiguityReason)});
    }
    result_.text += text;
    units_ += units;
  }

  void append(ConversionResult part) {
    for (ConversionIssue& issue : part.issues) {
      // Engine issues are relative to their own piece, so they are shifted by the output length
      // before it.
      issue.offset += units_;
      result_.issues.push_back(std::move(issue));
    }
    units_ += text_core::Utf16Length(part.text);
    result_.text += part.text;
  }

  ConversionResult take() { return std::move(result_); }

 private:
  ConversionResult result_;
  std::size_t units_ = 0;
};

}  // namespace

const std::u32string& LexiconEntry::text(Script script) const {
  return mapping_kernel::Spelling(*this, script);
}

// Each row must be valid, the row count must stay below kMaxRows, and codes must be unique; any
// failure throws LinguisticError.
Lexicon::Lexicon(std::u32string_view text) {
  std::vector<LexiconEntry> entries;
  std::unordered_set<std::u32string> codes;
  for (const std::u32string& line : lines(text)) {
    const std::vector<std::u32string_view> fields = SplitFields(line);
    if (!ValidRow(fields) || entries.size() >= kMaxRows || !codes.emplace(fields[0]).second) {
      throw LinguisticError(kInvalidRowMessage);
    }
    entries.push_back(LexiconEntry{std::u32string(fields[0]), std::u32string(fields[1]),
                                   std::u32string(fields[2]), std::u32string(fields[3]),
                                   std::u32string(fields[4]), std::u32string(fields[5])});
  }
  entries_ = std::move(entries);
}

// Pending entries stay in the list but are never suggested or used for conversion.
bool Lexicon::offered(const LexiconEntry& entry) {
  return entry.status == kReviewed || entry.status == kUser;
}

// Returns up to limit offered entries whose code starts with the lowered prefix: user entries
// first, then shorter codes, then by code. Example: reviewed codes sa and salem and user code sau,
// with prefix "Sa", give sau, sa, salem.
std::vector<LexiconEntry> Lexicon::suggest(std::u32string_view prefix, int limit) const {
  if (prefix.empty() || limit < 1) return {};
  const std::u32string lowered = text_core::ToLower(prefix);
  std::vector<const LexiconEntry*> matches;
  for (const LexiconEntry& entry : entries_) {
    if (offered(entry) && entry.code.starts_with(lowered)) matches.push_back(&entry);
  }
  std::stable_sort(matches.begin(), matches.end(),
                   [](const LexiconEntry* a, const LexiconEntry* b) {
                     const bool aUser = a->status == kUser;
                     const bool bUser = b->status == kUser;
                     if (aUser != bUser) return aUser;
                     if (a->code.size() != b->code.size()) return a->code.size() < b->code.size();
                     return a->code < b->code;
                   });
  const std::size_t count = std::min(matches.size(), static_cast<std::size_t>(limit));
  std::vector<LexiconEntry> result;
  result.reserve(count);
  for (std::size_t i = 0; i < count; ++i) result.push_back(*matches[i]);
  return result;
}

ConversionResult Lexicon::convert(std::u32string_view text, Script source, Script target,
                                  const MappingEngine& engine) const {
  if (source == target) return ConversionResult{std::u32string(text), {}};
  const SourceText& composer = engine.sourceText();
  const SourceView view = composer.view(text, source);
  // lowered has one scalar per entry of view.scalars, so an index into it maps through
  // view.boundaries to a range of the original text, as input does.
  const std::u32string lowered = LowerScalars(view.scalars, source);
  const CandidateIndex index(entries_, composer, source, target);
  // Case is not carried when either script is Arabic; the listed spelling is used as it stands.
  const bool carryCase = source != Script::arabic && target != Script::arabic;
  const auto input = [&](std::size_t from, std::size_t to) {
    return text.substr(view.boundaries[from], view.boundaries[to] - view.boundaries[from]);
  };

  // Unmatched stretches that follow each other go to the engine as one text: its words end
  // at every separator anyway, so the result is the same and the calls far fewer.
  ResultBuilder result;
  std::size_t unmatched = 0;
  const auto flushUnmatched = [&](std::size_t to) {
    if (unmatched < to) result.append(engine.convert(input(unmatched, to), source, target));
  };
  for (std::size_t m = 0; m < lowered.size();) {
    const Match match = LongestMatch(index, lowered, m);
    if (match.best == nullptr) {
      // With no match, a separator is skipped alone and a word is skipped to its end, so the next
      // try is again at a possible word start. Skipped scalars stay in the unmatched stretch.
      std::size_t end = m + 1;
      if (!IsSeparator(lowered[m])) {
        while (end < lowered.size() && !IsSeparator(lowered[end])) ++end;
      }
      m = end;
      continue;
    }
    // Whatever precedes the match is converted first so the output keeps the input order.
    flushUnmatched(m);
    const std::size_t end = m + match.best->sourceKey.size();
    const std::u32string_view matched = input(m, end);
    const std::u32string& listed = match.best->entry->text(target);
    std::u32string spelling = carryCase ? CarryCase(listed, matched, source, target) : listed;
    result.appendWord(std::move(spelling), std::u32string(matched), match.ambiguous);
    m = unmatched = end;
  }
  // Converts what follows the last match; with no match at all, this is the whole text in one
  // engine call.
  flushUnmatched(lowered.size());
  return result.take();
}

}  // namespace ustin
