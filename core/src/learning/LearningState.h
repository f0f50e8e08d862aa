#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "learning/CandidateLearning.h"
#include "learning/UsageRow.h"

namespace desktop_core {

class MappingEngine;

// What a confirmation changed, and so which history the caller should save.
enum class ConfirmOutcome : int { nothing = 0, usage = 1, typed = 2 };

// The learning of one lexicon handle: the usage rows as stored and the maps and typed words
// built from them. A failed step leaves all of it as it was.
class LearningState {
 public:
  ConfirmOutcome Confirm(const LexiconEntry& entry, Script script, std::uint32_t threshold,
                         bool acrossScripts, const MappingEngine& engine, std::uint32_t today);
  bool RecordTypedWord(WideView code, WideView spelling, Script script, std::uint32_t threshold,
                       bool acrossScripts, const MappingEngine& engine);

  // Stored rows back to back; the typed words are cleared on success, since the caller loads
  // them afterwards.
  bool LoadHistory(std::span<const unsigned char> bytes);
  std::size_t HistorySize() const { return rowCount_ * candidate_core::kHistoryRowBytes; }
  // Copies the stored rows only when `buffer` holds exactly HistorySize() bytes.
  bool ReadHistory(std::span<unsigned char> buffer) const;

  void Reset();

  const CandidateLearning& Learning() const { return learning_; }
  CandidateLearning& Learning() { return learning_; }
  std::span<const candidate_core::UsageRow> Rows() const { return {rows_.data(), rowCount_}; }

 private:
  candidate_core::UsageRows rows_{};
  std::size_t rowCount_ = 0;
  CandidateLearning learning_;
};

}  // namespace desktop_core
