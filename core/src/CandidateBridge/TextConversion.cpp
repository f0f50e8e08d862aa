#include "CandidateBridge/TextConversion.h"

#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "CandidateBridge/CandidatePlatform.h"
#include "CandidateBridge/Lexicon.h"
#include "CandidateBridge/LiteralSpans.h"
#include "CandidateBridge/SourceText.h"
#include "CandidateBridge/TextPlatform.h"
#include "MappingCore/MappingEngine.h"
#include "tumarly_text/CharClass.h"

namespace text_conversion {
namespace {

using desktop_core::ConversionCandidates;
using desktop_core::ConversionResult;
using desktop_core::LexiconEntry;
using desktop_core::Script;
using desktop_core::WideText;
using desktop_core::WideView;

struct LexiconMatch {
  std::size_t length = 0;
  const LexiconEntry* entry = nullptr;
  bool ambiguous = false;
};

// Spellings that differ only in letter case or in composition are the same word.
bool SameSpelling(WideView a, WideView b, Script target) {
  return a == b ||
         source_text::LoweredForMatching(a, target) == source_text::LoweredForMatching(b, target);
}

// All candidates of one key are equally long: the first stays best unless a ready word comes
// after one that is not, and two of the same readiness spelt differently make the place
// ambiguous for good.
LexiconMatch Resolve(std::span<const ConversionCandidates::Candidate> group, Script target) {
  const ConversionCandidates::Candidate* best = &group.front();
  bool ambiguous = false;
  for (const ConversionCandidates::Candidate& candidate : group.subspan(1)) {
    if (candidate.ready && !best->ready) {
      best = &candidate;
    } else if (candidate.ready == best->ready &&
               !SameSpelling(best->entry->Spelling(target), candidate.entry->Spelling(target),
                             target)) {
      ambiguous = true;
    }
  }
  return {0, best->entry, ambiguous};
}

// The longest lexicon word that stands whole at i and ends by the limit.
std::optional<LexiconMatch> MatchAt(const ConversionCandidates& candidates, WideView view,
                                    WideView lowered, std::size_t i, std::size_t limit,
                                    Script target) {
  if (i > 0 && !IsWordBoundary(view[i - 1])) return std::nullopt;
  for (std::size_t length : candidates.KeyLengths(lowered[i])) {
    if (length > limit - i) continue;
    const std::size_t end = i + length;
    if (end < view.size() && !IsWordBoundary(view[end])) continue;
    const auto group = candidates.WithKey(lowered.substr(i, length));
    if (group.empty()) continue;
    LexiconMatch match = Resolve(group, target);
    match.length = length;
    return match;
  }
  return std::nullopt;
}

// Where the word-level converter's piece that starts at i ends.
std::size_t WordEnd(WideView view, std::size_t i, std::size_t limit) {
  if (IsWordDelimiter(view[i]) || text_core::IsWhitespaceOrNewline(view[i])) return i + 1;
  std::size_t end = i + 1;
  while (end < limit && !IsWordBoundary(view[end])) ++end;
  return end;
}

// Lexicon spellings are lower case; a capitalised or all-capitals word keeps its look.
void CopyCase(WideView passage, Script source, WideText& output, Script target) {
  WideText upper(passage);
  text_platform::ChangeCase(upper, upper.size(), true, source);
  if (upper == passage) {
    text_platform::ChangeCase(output, output.size(), true, target);
  } else if (text_platform::LowerUnit(passage.front(), source) != passage.front()) {
    text_platform::ChangeCase(output, 1, true, target);
  }
}

class TextWalk {
 public:
  TextWalk(const desktop_core::MappingEngine& engine, WideView text, Script source, Script target)
      : engine_(engine),
        text_(text),
        view_(source_text::ForMatching(text, source)),
        source_(source),
        target_(target) {}

  ConversionResult Run(desktop_core::ConversionCandidateCache& cache, bool keepLiterals) {
    const WideView view = view_.text;
    const WideText lowered = candidate_platform::Lower(view, source_);
    const std::vector<source_text::LiteralSpan> spans =
        keepLiterals ? source_text::LiteralSpans(view) : std::vector<source_text::LiteralSpan>();
    const bool phrases =
        source_ != Script::latin && target_ != Script::latin && view.find(u' ') != WideView::npos;
    const ConversionCandidates& candidates = cache.For(source_, phrases);

    std::size_t i = 0;
    std::size_t nextSpan = 0;
    while (i < view.size()) {
      const std::size_t limit = nextSpan < spans.size() ? spans[nextSpan].start : view.size();
      if (i == limit) {
        AppendUnchanged(spans[nextSpan]);
        i = spans[nextSpan++].end;
        continue;
      }
      if (!candidates.Empty()) {
        if (const auto match = MatchAt(candidates, view, lowered, i, limit, target_)) {
          AppendLexiconWord(*match, i);
          i += match->length;
          continue;
        }
      }
      i = WordEnd(view, i, limit);
    }
    FlushWords(view.size());
    return std::move(result_);
  }

 private:
  WideView InputOf(std::size_t from, std::size_t to) const {
    return text_.substr(view_.offsets[from], view_.offsets[to] - view_.offsets[from]);
  }

  void AppendUnchanged(const source_text::LiteralSpan& span) {
    FlushWords(span.start);
    result_.text += InputOf(span.start, span.end);
    pending_ = span.end;
  }

  void AppendLexiconWord(const LexiconMatch& match, std::size_t i) {
    FlushWords(i);
    const WideView passage = InputOf(i, i + match.length);
    WideText output = match.entry->Spelling(target_);
    if (source_ != Script::arabic && target_ != Script::arabic && !output.empty()) {
      CopyCase(passage, source_, output, target_);
    }
    if (match.ambiguous) {
      result_.issues.push_back({result_.text.size(), output.size(), WideText(passage),
                                WideText(kLexiconAmbiguityReason)});
    }
    result_.text += output;
    pending_ = i + match.length;
  }

  // Words without a lexicon match are handed to the mapping engine a run at a time: its
  // words never cross a word boundary, so the text and issues equal those of one call per
  // word, without the cost of a call for every word and space.
  void FlushWords(std::size_t upTo) {
    if (pending_ == upTo) return;
    ConversionResult words = engine_.Convert(InputOf(pending_, upTo), source_, target_);
    for (desktop_core::ConversionIssue& issue : words.issues) {
      issue.offset += result_.text.size();
      result_.issues.push_back(std::move(issue));
    }
    result_.text += words.text;
    pending_ = upTo;
  }

  const desktop_core::MappingEngine& engine_;
  WideView text_;
  source_text::View view_;
  Script source_;
  Script target_;
  std::size_t pending_ = 0;  // view position where the words not yet converted begin
  ConversionResult result_;
};

}  // namespace

bool IsWordDelimiter(char16_t unit) {
  return std::find(kWordDelimiters.begin(), kWordDelimiters.end(), unit) != kWordDelimiters.end();
}

bool IsWordBoundary(char16_t unit) {
  return IsWordDelimiter(unit) || text_core::IsWhitespaceOrNewline(unit);
}

ConversionResult Convert(desktop_core::ConversionCandidateCache& candidates,
                         const desktop_core::MappingEngine& engine, WideView text, Script source,
                         Script target, bool keepLiterals) {
  if (source == target) return {WideText(text), {}};
  return TextWalk(engine, text, source, target).Run(candidates, keepLiterals);
}

}  // namespace text_conversion

namespace desktop_core {

ConversionResult Lexicon::ConvertText(const MappingEngine& engine, WideView text, Script source,
                                      Script target, bool keepLiterals) const {
  ConversionCandidateCache candidates(*this);
  return text_conversion::Convert(candidates, engine, text, source, target, keepLiterals);
}

}  // namespace desktop_core
