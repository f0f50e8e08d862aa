#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "conversion/ConversionResult.h"
#include "lexicon/LexiconEntry.h"

namespace desktop_core {

class MappingEngine;
class CandidateLearning;
struct LatinIndexEntry;

// The first line written, with its LF; never required when reading.
inline constexpr WideView kLexiconHeader =
    u"# KZLEXICON 2: code\tarabic\tcyrillic\tlatin-draft\tstatus\tprovenance\tpriority\tpinned\n";
inline constexpr std::size_t kMaxLexiconWords = 10'000;  // per text
inline constexpr std::size_t kMaxSpellingUnits = 500;
inline constexpr std::size_t kMaxProvenanceUnits = 300;
inline constexpr std::uint32_t kMaxPriority = 100;
inline constexpr std::size_t kMaxPriorityDigits = 3;
inline constexpr std::size_t kMinLexiconFields = 6;  // priority and pinned may be left off
inline constexpr std::size_t kMaxLexiconFields = 8;

// Lays the personal `word` over the built-in `entry` of the same code, as Merge does.
void ReplaceWithPersonal(LexiconEntry& entry, const LexiconEntry& word);

// An ordered list of words with unique codes, read from and written to the lexicon text
// format "# KZLEXICON 2".
class Lexicon {
 public:
  Lexicon() = default;
  explicit Lexicon(std::vector<LexiconEntry> entries) : entries_(std::move(entries)) {}

  // Replaces the entries with the words of `text`; on failure keeps them and writes
  // "Invalid lexicon row N" into `error` when given.
  bool Parse(WideView text, WideText* error);
  WideText Serialize() const;
  void Merge(const Lexicon& personal);
  void AppendBundled(const Lexicon& other, bool markPhrases, bool overlay);
  // The same, taking the new words out of `other` instead of copying them.
  void AppendBundled(Lexicon&& other, bool markPhrases, bool overlay);
  struct BundledList;
  // The same as taking each list in turn, with this lexicon's codes indexed only once.
  void AppendBundled(std::vector<BundledList> lists);

  ConversionResult ConvertText(const MappingEngine& engine, WideView text, Script source,
                               Script target, bool keepLiterals) const;

  // One search pass in rank order: over `order` (every position, sorted by code) for the
  // code, or, when `latinIndex` is given, over the Latin spellings for `directPrefix`.
  std::vector<LexiconEntry> SuggestWithOrder(WideView code, std::size_t limit, Script script,
                                             bool includeDrafts, const CandidateLearning* learning,
                                             std::uint32_t today,
                                             const std::vector<std::size_t>& order,
                                             WideView directPrefix,
                                             const std::vector<LatinIndexEntry>* latinIndex) const;

  const std::vector<LexiconEntry>& Entries() const { return entries_; }
  std::vector<LexiconEntry>& Entries() { return entries_; }
  std::size_t Size() const { return entries_.size(); }

 private:
  using CodeViews = std::unordered_map<WideView, std::size_t>;
  template <typename Words>
  void Append(Words&& other, bool markPhrases, bool overlay);
  // `index` holds every code of the entries, as views that stay valid only while the
  // entries do not move.
  template <typename Words>
  void AppendIndexed(Words&& other, bool markPhrases, bool overlay, CodeViews& index);

  std::vector<LexiconEntry> entries_;
};

struct Lexicon::BundledList {
  Lexicon words;
  bool markPhrases = false;
  bool overlay = false;
};

}  // namespace desktop_core
