/*
 * Maintains the fixed-capacity array of usage rows, ordered oldest to newest, that counts
 * confirmed candidates per code and script, and rebuilds the learning usage maps from it.
 * RecordUse finds the row with the same script and code, bumps or resets its count and moves it to
 * the end. When a new row meets a full array, Victim picks the row to drop, sparing the recent
 * tail and the rows that keep a scarcely used script alive. RecordRelatedUses repeats RecordUse
 * for every script with a related spelling hash. DecodeHistory validates stored rows before
 * handing them to CandidateLearning in one step.
 */
#include "CandidateBridge/UsageHistory.h"

#include <algorithm>
#include <tuple>

#include "CandidateBridge/CandidateCore.h"
#include "CandidateBridge/CandidateLearningSpelling.h"

namespace candidate_core {
namespace {

using desktop_core::Script;

bool Scores(const UsageRow& row, std::uint32_t today) {
  const std::int64_t age = AgeInDays(row.day, today);
  // A row scores when it has at least two uses and its day falls within the learning window; a day
  // after today gives a negative age, and such a row never scores.
  return row.count >= 2 && age >= 0 && age < desktop_core::kLearningWindowDays;
}

std::size_t ProtectedTail(const UsageRows& rows, std::size_t rowCount, std::uint32_t today) {
  std::size_t tail = 0;
  // The walk runs backward from the newest row and stops at the first row older than two days or
  // dated in the future. For example, last rows dated today, today and three days ago give a tail
  // of 2.
  while (tail < kProtectedRecentRows && tail < rowCount) {
    const std::int64_t age = AgeInDays(rows[rowCount - 1 - tail].day, today);
    if (age < 0 || age >= kProtectedRecentDays) break;
    ++tail;
  }
  return tail;
}

// The row to drop from a full history to make room for a new row in `script`: stale rows and
// rows of this script before rows that keep a scarcely used script alive; then the lowest
// score, then the oldest day, then the earliest row.
std::size_t Victim(const UsageRows& rows, std::size_t rowCount, Script script,
                   std::uint32_t today) {
  const std::uint32_t raw = text_core::RawValue(script);
  // Scoring rows are counted per other script; the new row's own script is never counted, so its
  // rows are never spared on this ground.
  std::array<std::size_t, text_core::kScriptCount> alive{};
  for (std::size_t i = 0; i < rowCount; ++i) {
    if (rows[i].script != raw && rows[i].script < text_core::kScriptCount &&
        Scores(rows[i], today)) {
      ++alive[rows[i].script];
    }
  }
  // The protected tail sits at the end of the array, so leaving it out just shortens the range
  // searched.
  const std::size_t candidates = rowCount - ProtectedTail(rows, rowCount, today);
  std::size_t victim = 0;
  std::tuple<bool, std::uint32_t, std::uint32_t> best{true, UINT32_MAX, UINT32_MAX};
  for (std::size_t i = 0; i < candidates; ++i) {
    const UsageRow& row = rows[i];
    const std::uint32_t score = UsageScore(row.count, row.day, today);
    // keep is the first key, and false orders before true, so unspared rows are dropped before
    // spared ones; ties go to the lower score, then the older day, and strict < keeps the earliest
    // index.
    const bool keep = score != 0 && row.script != raw && row.script < text_core::kScriptCount &&
                      alive[row.script] < kScriptShareRows;
    const std::tuple<bool, std::uint32_t, std::uint32_t> key{keep, score, row.day};
    if (i == 0 || key < best) {
      best = key;
      victim = i;
    }
  }
  return victim;
}

void RemoveRow(UsageRows& rows, std::size_t& rowCount, std::size_t index) {
  // Later rows shift down one place and keep their order; the last old slot falls outside
  // rowCount.
  std::move(rows.begin() + index + 1, rows.begin() + rowCount, rows.begin() + index);
  --rowCount;
}

// The length of the row's code: its bytes up to the first NUL, each a unit below 0x80.
std::optional<std::size_t> RowCodeLength(const UsageRow& row) {
  std::size_t i = 0;
  while (i < kRowCodeBytes && row.code[i] != 0) {
    // A byte at or above 0x80 is rejected, because DecodeHistory widens bytes one to one into
    // UTF-16 units.
    if (row.code[i] >= 0x80) return std::nullopt;
    ++i;
  }
  // Padding that is not zero would keep the stored row from matching the row of a new
  // confirmation, which then duplicates it.
  if (std::any_of(row.code.begin() + i, row.code.end(), [](std::uint8_t b) { return b != 0; })) {
    return std::nullopt;
  }
  return i;
}

}  // namespace

bool RecordUse(UsageRows& rows, std::size_t& rowCount, desktop_core::WideView code, Script script,
               std::uint32_t hash, std::uint32_t today) {
  // Zero day and zero hash count as invalid, and DecodeHistory rejects them the same way. A
  // rowCount beyond the capacity is refused outright.
  if (today == 0 || hash == 0 || !ValidCode(code) || rowCount > kMaxUsageRows) return false;
  UsageRow row;
  row.script = text_core::RawValue(script);
  row.count = 1;
  row.day = today;
  row.hash = hash;
  row.code = RowCode(code);

  const auto first = rows.begin();
  const auto last = rows.begin() + rowCount;
  const auto found = std::find_if(first, last, [&](const UsageRow& old) {
    return old.script == row.script && old.code == row.code;
  });
  if (found != last) {
    const std::int64_t age = AgeInDays(found->day, today);
    const bool sameSpelling = found->hash == hash;
    // The count grows only for the same spelling hash within the window; anything else restarts at
    // 1. For example, count 3 with the same hash 5 days old within the window gives 4, and a
    // different hash gives 1.
    if (sameSpelling && age >= 0 && age < desktop_core::kLearningWindowDays) {
      row.count = std::min(found->count + 1, desktop_core::kMaxUseCount);
    }
    // For example, a row already at kMaxUseCount confirmed again today with the same spelling
    // would be rewritten unchanged, so it neither moves nor counts as a change.
    if (found->day == today && sameSpelling && row.count == found->count) return false;
    // The old row is removed and the updated one appended below, which keeps the newest row last.
    RemoveRow(rows, rowCount, static_cast<std::size_t>(found - first));
  } else if (rowCount == kMaxUsageRows) {
    // A row is evicted only for a new script and code, and only when the array is full.
    RemoveRow(rows, rowCount, Victim(rows, rowCount, script, today));
  }
  rows[rowCount++] = row;
  return true;
}

bool RecordRelatedUses(UsageRows& rows, std::size_t& rowCount, desktop_core::WideView code,
                       Script script, std::uint32_t hash, std::uint32_t today,
                       const SpellingHashes& related) {
  // The checks are repeated here so that an invalid call records no related script either.
  if (!ValidCode(code) || hash == 0 || today == 0) return false;
  bool changed = RecordUse(rows, rowCount, code, script, hash, today);
  for (Script other : text_core::kAllScripts) {
    const std::uint32_t relatedHash = related[text_core::RawValue(other)];
    // A zero hash marks a script without a related spelling.
    if (other == script || relatedHash == 0) continue;
    const bool recorded = RecordUse(rows, rowCount, code, other, relatedHash, today);
    changed = changed || recorded;
  }
  return changed;
}

SpellingHashes ConfirmedSpellings(const desktop_core::LexiconEntry& entry) {
  SpellingHashes hashes{};
  for (Script script : text_core::kAllScripts) {
    hashes[text_core::RawValue(script)] = CandidateLearningSpelling(entry, script, true);
  }
  return hashes;
}

bool DecodeHistory(const UsageRow* rows, std::size_t rowCount,
                   desktop_core::CandidateLearning& learning) {
  // A null array is allowed only when there are no rows.
  if (rowCount > kMaxUsageRows || (rowCount > 0 && rows == nullptr)) return false;
  std::array<desktop_core::CandidateUsageMap, text_core::kScriptCount> usage;
  for (std::size_t i = 0; i < rowCount; ++i) {
    const UsageRow& row = rows[i];
    if (row.script >= text_core::kScriptCount || row.count < 1 ||
        row.count > desktop_core::kMaxUseCount || row.day == 0 || row.hash == 0) {
      return false;
    }
    const std::optional<std::size_t> length = RowCodeLength(row);
    if (!length) return false;
    // Widening each byte to one unit is exact, because RowCodeLength rejected bytes at or above
    // 0x80.
    std::array<char16_t, kRowCodeBytes> units;  // only the first `length` are read
    std::copy(row.code.begin(), row.code.begin() + *length, units.begin());
    const desktop_core::WideView code(units.data(), *length);
    if (!ValidCode(code)) return false;
    usage[row.script].Add(code, {row.count, row.day, row.hash});
  }
  for (desktop_core::CandidateUsageMap& map : usage) {
    if (!map.Seal()) return false;  // two rows for one script and code
  }
  // The maps are handed over only after every row and map has passed, so a failure leaves
  // `learning` as it was.
  learning.SetUsage(std::move(usage));
  return true;
}

}  // namespace candidate_core
