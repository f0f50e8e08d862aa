/*
 * Keeps a handle's stored usage rows and the learning decoded from them in step. Confirm records a
 * chosen entry, or hands typed suggestions to the typed-word history. LoadHistory replaces
 * everything from saved bytes, and ReadHistory writes the rows back out. Changes to the rows are
 * made on copies and committed only after recording and decoding both succeed, and the returned
 * outcome tells the caller which history to save.
 */
#include "learning/LearningState.h"

#include "learning/CandidateLearningSpelling.h"
#include "learning/UsageHistory.h"

namespace desktop_core {

ConfirmOutcome LearningState::Confirm(const LexiconEntry& entry, Script script,
                                      std::uint32_t threshold, bool acrossScripts,
                                      const MappingEngine& engine, std::uint32_t today) {
  if (entry.status == kStatusTyped) {
    // A typed suggestion is already learned in its own script.
    if (!acrossScripts) return ConfirmOutcome::nothing;
    const bool changed =
        RecordTypedWord(entry.code, entry.Spelling(script), script, threshold, true, engine);
    return changed ? ConfirmOutcome::typed : ConfirmOutcome::nothing;
  }
  const std::uint32_t hash = candidate_core::CandidateLearningSpelling(entry, script, true);
  // A spelling that cannot be learned is ignored without touching the rows.
  if (hash == 0) return ConfirmOutcome::nothing;
  const candidate_core::SpellingHashes related =
      acrossScripts ? candidate_core::ConfirmedSpellings(entry) : candidate_core::SpellingHashes{};

  // The copy lets a failed record or decode leave rows_ and rowCount_ as they were.
  candidate_core::UsageRows rows = rows_;
  std::size_t rowCount = rowCount_;
  if (!candidate_core::RecordRelatedUses(rows, rowCount, entry.code, script, hash, today,
                                         related)) {
    return ConfirmOutcome::nothing;
  }
  if (!candidate_core::DecodeHistory(rows.data(), rowCount, learning_)) {
    return ConfirmOutcome::nothing;
  }
  // The rows are committed only once the decoded learning matches them.
  rows_ = rows;
  rowCount_ = rowCount;
  return ConfirmOutcome::usage;
}

bool LearningState::RecordTypedWord(WideView code, WideView spelling, Script script,
                                    std::uint32_t threshold, bool acrossScripts,
                                    const MappingEngine& engine) {
  TypedWordHistory& typed = learning_.Typed();
  // In a single script, the word is recorded once, with a count of 1.
  if (!acrossScripts) return typed.RecordOne(code, spelling, script, threshold, 1);
  return typed.RecordAcrossScripts(
      code, spelling, script, threshold,
      candidate_core::RelatedTypedSpellings(engine, code, spelling, script));
}

bool LearningState::LoadHistory(std::span<const unsigned char> bytes) {
  // The size must be a whole number of 80-byte rows and at most 256 of them. For example, 160
  // bytes is 2 rows, while 100 bytes is refused.
  if (bytes.size() > candidate_core::kMaxHistoryBytes ||
      bytes.size() % candidate_core::kHistoryRowBytes != 0) {
    return false;
  }
  // Rows past the count stay zeroed.
  candidate_core::UsageRows rows{};
  const std::size_t rowCount = bytes.size() / candidate_core::kHistoryRowBytes;
  for (std::size_t i = 0; i < rowCount; ++i) {
    rows[i] = candidate_core::ReadRow(bytes.data() + i * candidate_core::kHistoryRowBytes);
  }
  // Decoding into a fresh object means a corrupt history leaves the current learning untouched.
  CandidateLearning fresh;
  if (!candidate_core::DecodeHistory(rows.data(), rowCount, fresh)) return false;
  rows_ = rows;
  rowCount_ = rowCount;
  learning_ = std::move(fresh);
  return true;
}

bool LearningState::ReadHistory(std::span<unsigned char> buffer) const {
  // HistorySize() is rowCount_ × 80, so the caller must ask for the size first.
  if (buffer.size() != HistorySize()) return false;
  for (std::size_t i = 0; i < rowCount_; ++i) {
    candidate_core::WriteRow(rows_[i], buffer.data() + i * candidate_core::kHistoryRowBytes);
  }
  return true;
}

void LearningState::Reset() {
  // The old rows stay in the array but are hidden, since every reader stops at rowCount_.
  rowCount_ = 0;
  learning_ = CandidateLearning();
}

}  // namespace desktop_core
