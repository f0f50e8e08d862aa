/*
 * Holds a word list and everything done to it. Parse reads TAB-separated text into entries a line
 * at a time, and Serialize writes the same eight columns back. Merge lays personal words over
 * built-in ones, while the Append family adds bundled lists and can let one list's attested words
 * confirm existing entries. SuggestWithOrder collects the entries whose code or Latin key begins
 * with the typed text, scores them with learning and sorts them by rank. ConvertText runs
 * whole-text conversion over these words.
 */
#include "lexicon/Lexicon.h"

#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "conversion/ConversionCandidateCache.h"
#include "conversion/TextConversion.h"
#include "learning/CandidateLearning.h"
#include "lexicon/CandidateCore.h"
#include "suggestion/DirectPrefix.h"
#include "suggestion/SuggestionRank.h"
#include "text_helpers/CandidateDetail.h"
#include "text_helpers/CandidatePlatform.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace desktop_core {
namespace {

// Parse strips one leading byte-order mark.
constexpr char16_t kByteOrderMark = u'\uFEFF';
// Joins the provenance of a confirming bundled word onto the existing entry's provenance.
constexpr WideView kProvenanceJoin = u" | ";

// Column positions within a line. Priority and pinned are read only when the line has those
// fields.
enum Column : std::size_t {
  kCode,
  kArabic,
  kCyrillic,
  kLatin,
  kStatus,
  kProvenance,
  kPriority,
  kPinned
};

// Only these statuses may appear in a stored list; a line with any other status is rejected.
bool KnownStoredStatus(WideView status) {
  return status == kStatusPending || status == kStatusReviewed || status == kStatusUser ||
         status == kStatusCyrillic || status == kStatusAttested;
}

// Digits only, at most kMaxPriorityDigits of them and no more than kMaxPriority. For example, "12"
// gives 1×10 + 2 = 12, while "" or "1a" is rejected.
std::optional<std::uint32_t> ParsePriority(WideView field) {
  if (field.empty() || field.size() > kMaxPriorityDigits) return std::nullopt;
  std::uint32_t value = 0;
  for (char16_t unit : field) {
    if (unit < u'0' || unit > u'9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(unit - u'0');
  }
  if (value > kMaxPriority) return std::nullopt;
  return value;
}

std::optional<bool> ParsePinned(WideView field) {
  // Only the exact texts "0" and "1" are accepted.
  if (field == u"0") return false;
  if (field == u"1") return true;
  return std::nullopt;
}

// Whether a unit needs a closer look: a separator, a CR, a unit the field test rejects or
// half of a surrogate pair.
constexpr bool Unusual(char16_t u) { return u < 0x20 || u == 0x7F || (u & 0xF800) == 0xD800; }

// The first place from `i` on that may hold an unusual unit: eight units are tested at
// once, leaving fewer than eight at the end to the caller.
std::size_t SkipUsual(WideView text, std::size_t i) {
#if defined(__SSE2__)
  // XOR with 0x8000 maps unsigned order onto signed order, so the signed less-than below acts as
  // an unsigned test against 0x20.
  const __m128i topBit = _mm_set1_epi16(static_cast<short>(0x8000));
  // With the top bit flipped, a signed comparison orders the units as unsigned.
  const __m128i below = _mm_set1_epi16(static_cast<short>(0x20 ^ 0x8000));
  const __m128i del = _mm_set1_epi16(0x7F);
  const __m128i surrogateMask = _mm_set1_epi16(static_cast<short>(0xF800));
  const __m128i surrogate = _mm_set1_epi16(static_cast<short>(0xD800));
  // Only full blocks of eight units are tested here.
  for (; i + 8 <= text.size(); i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    // A lane becomes all ones when its unit is below 0x20, is DEL, or has the top five bits of a
    // surrogate.
    const __m128i hit = _mm_or_si128(
        _mm_or_si128(_mm_cmplt_epi16(_mm_xor_si128(v, topBit), below), _mm_cmpeq_epi16(v, del)),
        _mm_cmpeq_epi16(_mm_and_si128(v, surrogateMask), surrogate));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
    // movemask yields two bits per 16-bit lane, so halving the bit index gives the unit. For
    // example, a mask of 0x0030 has 4 trailing zeros, which points at unit i + 2.
    if (mask != 0) return i + static_cast<std::size_t>(std::countr_zero(mask)) / 2;
  }
#endif
  // Without SSE2, i comes back unchanged and the caller tests every unit itself.
  return i;
}

// One line of a text, read in a single pass: its TAB-separated fields without allocating
// (more than kMaxLexiconFields counts as too many), and for each field whether it holds a
// unusual unit, so that only those fields go through the full field test.
class LineFields {
 public:
  // Reads the line that starts at `start`, up to its LF or the end of `text`.
  LineFields(WideView text, std::size_t start) {
    std::size_t fieldStart = start;
    bool unusual = false;
    std::size_t i = start;
    for (; i < text.size(); ++i) {
      // Each pass jumps over usual blocks, then looks at one unit. In the final few units,
      // SkipUsual returns at once and the loop steps one unit at a time.
      i = SkipUsual(text, i);
      if (i == text.size()) break;
      const char16_t u = text[i];
      if (!Unusual(u)) continue;
      // The LF ends the line and belongs to no field.
      if (u == u'\n') break;
      if (u == u'\t') {
        Add(text.substr(fieldStart, i - fieldStart), unusual);
        fieldStart = i + 1;
        unusual = false;
        continue;
      }
      // A CR also sets the flag, so a field ending in CR later gets the full test even after the
      // CR is stripped.
      unusual = true;
    }
    Add(text.substr(fieldStart, i - fieldStart), unusual);
    line_ = text.substr(start, i - start);
    // At the end of the text this becomes size + 1, which ends Parse's loop.
    next_ = i + 1;
    if (!line_.empty() && line_.back() == u'\r') {
      line_.remove_suffix(1);
      // The CR is stripped from the last stored field only. When there are too many fields, count_
      // is past the limit and the line is rejected anyway.
      if (count_ <= kMaxLexiconFields) fields_[count_ - 1].remove_suffix(1);
    }
  }
  WideView Line() const { return line_; }
  std::size_t Next() const { return next_; }
  std::size_t size() const { return count_; }
  WideView operator[](std::size_t i) const { return fields_[i]; }
  // The field test, run in full only on a field with an unusual unit.
  bool Valid(std::size_t i, std::size_t maximum, bool emptyAllowed) const {
    if (unusual_[i]) return candidate_detail::Field(fields_[i], maximum, emptyAllowed);
    // The fast path checks only emptiness and length, because the field holds no unusual units.
    return (emptyAllowed || !fields_[i].empty()) && fields_[i].size() <= maximum;
  }

 private:
  void Add(WideView field, bool unusual) {
    // Counting one field past the limit marks the line as having too many fields without storing
    // it; later fields are then ignored.
    if (count_ == kMaxLexiconFields) {
      ++count_;
      return;
    }
    if (count_ > kMaxLexiconFields) return;
    unusual_[count_] = unusual;
    fields_[count_++] = field;
  }

  std::array<WideView, kMaxLexiconFields> fields_;
  std::array<bool, kMaxLexiconFields> unusual_{};
  std::size_t count_ = 0;
  WideView line_;
  std::size_t next_ = 0;
};

// One word line, checked field by field; nothing when any field breaks the format.
std::optional<LexiconEntry> ParseWord(const LineFields& fields, SharedTextPool& notes,
                                      SharedTextPool& statuses) {
  // This check also catches the one-over count that LineFields uses to mark too many fields.
  if (fields.size() < kMinLexiconFields || fields.size() > kMaxLexiconFields) return std::nullopt;

  const WideView status = fields[kStatus];
  const bool pending = status == kStatusPending;
  // Pending words may lack any spelling. Attested and Cyrillic-status words may lack Arabic and
  // Latin but need Cyrillic. Reviewed and user words need all three.
  const bool partial = pending || status == kStatusAttested || status == kStatusCyrillic;
  if (!candidate_core::ValidCode(fields[kCode])) return std::nullopt;
  if (!fields.Valid(kArabic, kMaxSpellingUnits, partial) ||
      !fields.Valid(kCyrillic, kMaxSpellingUnits, pending) ||
      !fields.Valid(kLatin, kMaxSpellingUnits, partial) ||
      !fields.Valid(kProvenance, kMaxProvenanceUnits, false)) {
    return std::nullopt;
  }
  if (!KnownStoredStatus(status)) return std::nullopt;
  // Attested words are partial, but they still need an Arabic spelling.
  if (status == kStatusAttested && fields[kArabic].empty()) return std::nullopt;

  std::uint32_t priority = 0;
  if (fields.size() > kPriority) {
    const std::optional<std::uint32_t> given = ParsePriority(fields[kPriority]);
    if (!given) return std::nullopt;
    priority = *given;
  }
  bool pinned = false;
  if (fields.size() > kPinned) {
    const std::optional<bool> given = ParsePinned(fields[kPinned]);
    if (!given) return std::nullopt;
    pinned = *given;
  }
  // Constructing the texts in place is cheaper than assigning over empty ones.
  return LexiconEntry{.code = WideText(fields[kCode]),
                      .arabic = WideText(fields[kArabic]),
                      .cyrillic = WideText(fields[kCyrillic]),
                      .latin = WideText(fields[kLatin]),
                      .status = statuses.Share(status),
                      .provenance = notes.Share(fields[kProvenance]),
                      .priority = priority,
                      .pinned = pinned,
                      .xinjiangPriority = std::nullopt,
                      .attestedPhrase = false};
}

// Latin spelling, provenance and priority are not compared.
bool SameWord(const LexiconEntry& a, const LexiconEntry& b) {
  return a.status == b.status && a.arabic == b.arabic && a.cyrillic == b.cyrillic;
}

// Whether a personal word only restates a word the Xinjiang list confirmed, so that the
// confirmation survives the replacement.
bool KeepsOverlay(const LexiconEntry& builtIn, const LexiconEntry& personal) {
  // Only an entry that an overlay list confirmed carries a Xinjiang priority.
  if (!builtIn.xinjiangPriority || !SameWord(builtIn, personal)) return false;
  const WideView status = builtIn.status;
  // Beyond status, Arabic and Cyrillic, each status requires one more thing to match: nothing more
  // for Cyrillic, the Latin spelling for attested, and the provenance for pending.
  return status == kStatusCyrillic ||
         (status == kStatusAttested && builtIn.latin == personal.latin) ||
         (status == kStatusPending && builtIn.provenance == personal.provenance);
}

// A phrase needs a space in both its Cyrillic and its Arabic spelling.
bool IsPhrase(const LexiconEntry& entry) {
  return entry.status == kStatusAttested && entry.cyrillic.find(u' ') != WideText::npos &&
         entry.arabic.find(u' ') != WideText::npos;
}

using CodeIndex = std::unordered_map<WideText, std::size_t>;

CodeIndex IndexCodes(const std::vector<LexiconEntry>& entries) {
  CodeIndex index;
  index.reserve(entries.size());
  // If a code repeats, try_emplace keeps the index of its first entry.
  for (std::size_t i = 0; i < entries.size(); ++i) index.try_emplace(entries[i].code, i);
  return index;
}

}  // namespace

bool Lexicon::Parse(WideView text, WideText* error) {
  // A list saved with a byte-order mark would otherwise fail on its first word.
  if (!text.empty() && text.front() == kByteOrderMark) text.remove_prefix(1);

  // Lines are read one at a time rather than split into a vector first; counting the LFs
  // up front still sizes the containers once.
  std::size_t lineCount = 1;
  for (const char16_t u : text) lineCount += u == u'\n' ? 1 : 0;  // vectorizes
  // The reservation is capped so that a text with many lines reserves no more than the word limit.
  const std::size_t expected = std::min(lineCount, kMaxLexiconWords);
  std::vector<LexiconEntry> parsed;
  parsed.reserve(expected);
  // The set holds views into `text`, which the caller keeps alive for the whole parse.
  std::unordered_set<WideView> codes;
  codes.reserve(expected);
  SharedTextPool notes;
  SharedTextPool statuses;
  std::size_t number = 0;
  // Using <= lets a last line without an LF be read. For "a\n", line "a" is read, then an empty
  // line at offset 2 is skipped, and Next() returns 3, which ends the loop.
  for (std::size_t start = 0; start <= text.size();) {
    const LineFields fields(text, start);
    start = fields.Next();
    // Blank and comment lines are counted too, so an error names the line as it appears in the
    // text.
    ++number;
    const WideView line = fields.Line();
    if (line.empty() || line.front() == u'#') continue;

    std::optional<LexiconEntry> entry = ParseWord(fields, notes, statuses);
    const bool fits = parsed.size() < kMaxLexiconWords;
    // The code is the first column, so the line's prefix of the code's length is a view that
    // outlives the entry. The first bad, excess or duplicate line fails the whole parse.
    if (!entry || !fits || !codes.insert(line.substr(0, entry->code.size())).second) {
      if (error != nullptr) *error = candidate_platform::InvalidLexiconRow(number);
      return false;
    }
    parsed.push_back(std::move(*entry));
  }
  // Entries are replaced only after every line has parsed.
  entries_ = std::move(parsed);
  return true;
}

// Every entry is written with all eight columns, so Parse reads the output back; xinjiangPriority
// and attestedPhrase are not written.
WideText Lexicon::Serialize() const {
  WideText out(kLexiconHeader);
  for (const LexiconEntry& entry : entries_) {
    for (const WideText* field : {&entry.code, &entry.arabic, &entry.cyrillic, &entry.latin,
                                  &entry.status.text(), &entry.provenance.text()}) {
      out += *field;
      out.push_back(u'\t');
    }
    candidate_detail::AppendDecimal(out, entry.priority);
    out.push_back(u'\t');
    out.push_back(entry.pinned ? u'1' : u'0');
    out.push_back(u'\n');
  }
  return out;
}

void ReplaceWithPersonal(LexiconEntry& entry, const LexiconEntry& word) {
  // Both flags compare the old entry with the personal word, so they must be taken before the
  // overwrite.
  const bool keepOverlay = KeepsOverlay(entry, word);
  const bool keepPhrase = entry.attestedPhrase && SameWord(entry, word);
  const std::optional<std::uint32_t> oldOverlay = entry.xinjiangPriority;
  const std::uint32_t oldPriority = entry.priority;

  entry.code = word.code;
  entry.arabic = word.arabic;
  entry.cyrillic = word.cyrillic;
  entry.latin = word.latin;
  entry.status = word.status;
  entry.provenance = word.provenance;
  entry.priority = word.priority;
  entry.pinned = word.pinned;
  entry.xinjiangPriority.reset();
  // A changed priority means the user ranked the word; the old Xinjiang weight no
  // longer applies, but the confirmation does.
  if (keepOverlay) entry.xinjiangPriority = word.priority == oldPriority ? *oldOverlay : 0;
  entry.attestedPhrase = keepPhrase;
}

void Lexicon::Merge(const Lexicon& personal) {
  CodeIndex index = IndexCodes(entries_);
  for (const LexiconEntry& word : personal.entries_) {
    // New codes are appended, and existing ones are replaced in place, so built-in positions never
    // move.
    const auto [found, added] = index.try_emplace(word.code, entries_.size());
    if (added) {
      entries_.push_back(word);
      continue;
    }
    ReplaceWithPersonal(entries_[found->second], word);
  }
}

template <typename Words>
void Lexicon::Append(Words&& other, bool markPhrases, bool overlay) {
  // Reserving before indexing keeps the code views stored in the index from dangling when entries
  // are appended.
  entries_.reserve(entries_.size() + other.entries_.size());
  CodeViews index;
  index.reserve(entries_.size() + other.entries_.size());
  // Views into the entries stay valid: the reserve above keeps them from moving.
  for (std::size_t i = 0; i < entries_.size(); ++i) index.try_emplace(entries_[i].code, i);
  AppendIndexed(std::forward<Words>(other), markPhrases, overlay, index);
}

template <typename Words>
void Lexicon::AppendIndexed(Words&& other, bool markPhrases, bool overlay, CodeViews& index) {
  // A non-const list is moved from, and a const one is copied.
  constexpr bool kTaken = !std::is_const_v<std::remove_reference_t<Words>>;
  for (auto& word : other.entries_) {
    // The first entry for a code wins; a later list's word is never added a second time.
    const auto found = index.find(WideView(word.code));
    if (found == index.end()) {
      const bool phrase = markPhrases && IsPhrase(word);
      if constexpr (kTaken) {
        entries_.push_back(std::move(word));
      } else {
        entries_.push_back(word);
      }
      // The phrase mark is set afresh from this list's flag, replacing whatever the word carried.
      entries_.back().attestedPhrase = phrase;
      index.emplace(entries_.back().code, entries_.size() - 1);
      continue;
    }
    // Only attested words of an overlay list confirm entries that already exist.
    if (!overlay || word.status != kStatusAttested) continue;

    LexiconEntry& existing = entries_[found->second];
    const bool sameCyrillic =
        existing.status == kStatusCyrillic && existing.cyrillic == word.cyrillic;
    // Equal spellings lower equally, so only differing ones need lowering.
    const bool confirmsPending =
        existing.status == kStatusPending && existing.arabic == word.arabic &&
        (existing.cyrillic == word.cyrillic ||
         candidate_platform::Lower(existing.cyrillic) == candidate_platform::Lower(word.cyrillic));
    // There are two ways to confirm: a Cyrillic-status entry with the same Cyrillic, or a pending
    // entry with the same Arabic and a Cyrillic equal when lowercased.
    if (!sameCyrillic && !confirmsPending) continue;

    existing.arabic = word.arabic;
    existing.cyrillic = word.cyrillic;
    existing.xinjiangPriority = word.priority;
    existing.provenance += kProvenanceJoin;
    existing.provenance += word.provenance;
    // Only a Cyrillic-status entry gains a Latin spelling and is promoted to attested; a pending
    // entry keeps its status.
    if (sameCyrillic && !word.latin.empty()) {
      existing.latin = word.latin;
      existing.status = kStatusAttested;
    }
  }
}

void Lexicon::AppendBundled(const Lexicon& other, bool markPhrases, bool overlay) {
  Append(other, markPhrases, overlay);
}

void Lexicon::AppendBundled(Lexicon&& other, bool markPhrases, bool overlay) {
  // Inside this overload `other` is a named non-const lvalue, so Append moves its words out, and
  // the clear drops the husks.
  Append(other, markPhrases, overlay);
  other.entries_.clear();
}

void Lexicon::AppendBundled(std::vector<BundledList> lists) {
  std::size_t total = entries_.size();
  for (const BundledList& list : lists) total += list.words.entries_.size();
  // Reserving for every list at once keeps the indexed views valid throughout.
  entries_.reserve(total);
  CodeViews index;
  index.reserve(total);
  for (std::size_t i = 0; i < entries_.size(); ++i) index.try_emplace(entries_[i].code, i);
  for (BundledList& list : lists) {
    // Each list is moved from and then emptied, so its words are not kept twice.
    AppendIndexed(list.words, list.markPhrases, list.overlay, index);
    list.words.entries_.clear();
  }
}

// One search pass in the rank order of the suggestions.
std::vector<LexiconEntry> Lexicon::SuggestWithOrder(
    WideView code, std::size_t limit, Script script, bool includeDrafts,
    const CandidateLearning* learning, std::uint32_t today, const std::vector<std::size_t>& order,
    WideView directPrefix, const std::vector<LatinIndexEntry>* latinIndex) const {
  // With a Latin index, the search key is the Latin key of the direct prefix; otherwise it is the
  // lowercased code.
  const WideText needle = latinIndex != nullptr ? candidate_core::LatinSpellingKey(directPrefix)
                                                : candidate_platform::Lower(code);
  std::vector<LexiconEntry> result;
  // A zero limit or an empty key gives no suggestions.
  if (limit == 0 || needle.empty()) return result;

  std::vector<candidate_core::Match> matches;
  const auto collect = [&](const LexiconEntry& entry, bool exact, bool codePass) {
    if (!entry.Eligible(script, includeDrafts)) return;
    // Personal words stay whatever literal units were typed.
    if (codePass && !directPrefix.empty() && entry.status != kStatusUser &&
        !candidate_core::MatchesDirectPrefix(entry.Spelling(script), directPrefix, script)) {
      return;
    }
    // Without learning, every match scores 0 and ranking falls to RanksBefore's other criteria.
    const std::uint32_t score = learning != nullptr ? learning->Score(entry, script, today) : 0;
    matches.push_back({&entry, exact, score});
  };
  const auto before = [script](const candidate_core::Match& a, const candidate_core::Match& b) {
    return candidate_core::RanksBefore(a, b, script);
  };

  if (latinIndex != nullptr) {
    auto it = std::lower_bound(
        latinIndex->begin(), latinIndex->end(), needle,
        [](const LatinIndexEntry& item, WideView key) { return WideView(item.key) < key; });
    for (; it != latinIndex->end() && WideView(it->key).starts_with(needle); ++it) {
      // The index is sorted by key, so the matches form one run starting at lower_bound. A key
      // equal to the needle is an exact match.
      collect(entries_[it->position], it->key == needle, false);
    }
    std::sort(matches.begin(), matches.end(), before);
    // All matches are sorted, because entries sharing a Latin spelling are skipped and the first
    // `limit` distinct ones may lie deep in the list.
    for (const candidate_core::Match& match : matches) {
      if (result.size() == limit) break;
      const bool repeated = std::any_of(result.begin(), result.end(), [&](const LexiconEntry& e) {
        return e.latin == match.entry->latin;
      });
      if (!repeated) result.push_back(*match.entry);
    }
    return result;
  }

  // `order` must list entry positions sorted by code for this binary search to work.
  auto it = std::lower_bound(order.begin(), order.end(), needle,
                             [this](std::size_t position, WideView key) {
                               return WideView(entries_[position].code) < key;
                             });
  for (; it != order.end() && WideView(entries_[*it].code).starts_with(needle); ++it) {
    collect(entries_[*it], entries_[*it].code == needle, true);
  }
  const std::size_t kept = std::min(matches.size(), limit);
  // Only the top `limit` matches are ordered; the code path does not remove repeated spellings.
  std::partial_sort(matches.begin(), matches.begin() + kept, matches.end(), before);
  for (std::size_t i = 0; i < kept; ++i) result.push_back(*matches[i].entry);
  return result;
}

// Whole-text conversion over this lexicon's words.
ConversionResult Lexicon::ConvertText(const MappingEngine& engine, WideView text, Script source,
                                      Script target, bool keepLiterals) const {
  // A fresh candidate cache is built on each call, unlike the handle's cache, which is kept for a
  // generation.
  ConversionCandidateCache candidates(*this);
  return text_conversion::Convert(candidates, engine, text, source, target, keepLiterals);
}

}  // namespace desktop_core
