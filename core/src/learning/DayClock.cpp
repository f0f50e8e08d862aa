/*
 * Maps an instant, given in microseconds since 1970, to a day number counted from 1601 and clamped
 * to 32 bits. The source is the system clock by default, or a function that tests inject.
 */
#include "learning/DayClock.h"

#include <chrono>
#include <limits>

namespace desktop_core {

DayClock::DayClock()
    : now_([] {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
      }) {}

std::uint32_t DayClock::Today() const { return candidate_core::DayNumber(now_()); }

}  // namespace desktop_core

namespace candidate_core {

std::uint32_t DayNumber(std::int64_t microsecondsSince1970) {
  std::int64_t days = microsecondsSince1970 / desktop_core::kMicrosecondsPerDay;
  // Division in C++ truncates toward zero. For −1 µs, days is 0 and the remainder is −1, so days
  // becomes −1 and the result is 134,773, the last day of 1969.
  if (microsecondsSince1970 % desktop_core::kMicrosecondsPerDay < 0) --days;
  const std::int64_t day = days + desktop_core::kDayOf1970;
  if (day < 0) return 0;
  constexpr std::int64_t kLast = std::numeric_limits<std::uint32_t>::max();
  // Day numbers past the 32-bit range stick at the largest value instead of wrapping.
  return static_cast<std::uint32_t>(day > kLast ? kLast : day);
}

}  // namespace candidate_core
