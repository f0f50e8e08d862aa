#pragma once

#include <cstdint>
#include <functional>

namespace desktop_core {

// Day numbers count whole days since 1601-01-01 UTC; day 0 never occurs in a stored row.
inline constexpr std::int64_t kMicrosecondsPerDay = 86'400'000'000;
inline constexpr std::int64_t kDayOf1970 = 134'774;

// The day of learning, from a source of microseconds since 1970-01-01 00:00 UTC that tests
// can replace.
class DayClock {
 public:
  using Source = std::function<std::int64_t()>;

  DayClock();  // the system clock
  explicit DayClock(Source now) : now_(std::move(now)) {}

  std::uint32_t Today() const;

 private:
  Source now_;
};

}  // namespace desktop_core

namespace candidate_core {

// Floor division, so an instant before 1970 falls on the day before; 0 before 1601 and the
// largest day after the range of 32 bits, never a wrapped value.
std::uint32_t DayNumber(std::int64_t microsecondsSince1970);

}  // namespace candidate_core
