/*
 * Builds, once per lexicon, source script and phrase setting, a lookup from lowered source
 * spelling to the lexicon entries that may replace a word. The constructor gathers keys and
 * candidates in parallel vectors, sorts their indices stably by key, copies the candidates into
 * grouped order, then records one span per distinct key and the distinct key lengths per first
 * unit. KeyLengths and WithKey afterwards only read these two maps.
 */
#include "conversion/ConversionCandidates.h"

#include <algorithm>
#include <functional>
#include <numeric>

#include "lexicon/CandidateCore.h"
#include "text_helpers/SourceText.h"

namespace desktop_core {

ConversionCandidates::ConversionCandidates(const Lexicon& lexicon, Script source, bool phrases) {
  std::vector<Candidate> kept;
  for (const LexiconEntry& entry : lexicon.Entries()) {
    const bool ready = candidate_core::Ready(entry);
    // An entry that is not ready still counts when phrases are wanted and it is an attested
    // phrase; it is then kept with ready false.
    if (!ready && !(phrases && entry.attestedPhrase)) continue;
    WideText key = source_text::LoweredForMatching(entry.Spelling(source), source);
    // Dropping spellings that lower to nothing guarantees every key has a front unit for
    // lengthsByFirst_ below.
    if (key.empty()) continue;
    keys_.push_back(std::move(key));
    kept.push_back({&entry, ready});
  }

  // Group equal keys; the stable sort keeps lexicon order inside a group, which decides
  // which of two equally good words wins.
  std::vector<std::size_t> order(keys_.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return keys_[a] < keys_[b]; });
  candidates_.reserve(order.size());
  for (std::size_t k : order) candidates_.push_back(kept[k]);

  byKey_.reserve(order.size());
  std::size_t begin = 0;
  while (begin < order.size()) {
    const WideText& key = keys_[order[begin]];
    std::size_t end = begin + 1;
    while (end < order.size() && keys_[order[end]] == key) ++end;
    // The map's views point into keys_ and its spans into candidates_; neither vector changes
    // after this point, so both stay valid for the object's life.
    byKey_.emplace(WideView(key),
                   std::span<const Candidate>(candidates_).subspan(begin, end - begin));
    // Each distinct length is stored once per first unit: keys "ab", "abc" and "ax" give 2 and 3
    // for 'a', sorted below to 3, 2.
    std::vector<std::size_t>& lengths = lengthsByFirst_[key.front()];
    if (std::find(lengths.begin(), lengths.end(), key.size()) == lengths.end()) {
      lengths.push_back(key.size());
    }
    begin = end;
  }
  for (auto& [first, lengths] : lengthsByFirst_) {
    std::sort(lengths.begin(), lengths.end(), std::greater<>());
  }
}

std::span<const std::size_t> ConversionCandidates::KeyLengths(char16_t first) const {
  const auto found = lengthsByFirst_.find(first);
  if (found == lengthsByFirst_.end()) return {};
  return found->second;
}

std::span<const ConversionCandidates::Candidate> ConversionCandidates::WithKey(WideView key) const {
  const auto found = byKey_.find(key);
  if (found == byKey_.end()) return {};
  return found->second;
}

}  // namespace desktop_core
