#pragma once
// Dates inside the stored JSON records: seconds, with fraction, since 2001-01-01 00:00 UTC.

#include <QJsonValue>
#include <chrono>
#include <cmath>
#include <optional>

#include "platform/defaults/DefaultsValue.h"

namespace tumarly::online {

// 2001-01-01 00:00:00 UTC in seconds since 1970.
inline constexpr double kReferenceDateOffset = 978'307'200.0;
// Dates further than this from the reference date (about 126 years) do not read: they cannot
// be real, and the clock's nanoseconds hold only about 292 years either side of 1970.
inline constexpr double kStoredDateMaxSeconds = 4e9;

inline double DateToJson(platform::DefaultsDate date) {
  const auto since1970 = std::chrono::duration<double>(date.time_since_epoch()).count();
  return since1970 - kReferenceDateOffset;
}

inline std::optional<platform::DefaultsDate> DateFromJson(const QJsonValue& value) {
  if (!value.isDouble()) return std::nullopt;
  const double seconds = value.toDouble();
  if (!std::isfinite(seconds) || std::fabs(seconds) > kStoredDateMaxSeconds) return std::nullopt;
  return platform::DefaultsDate(std::chrono::duration_cast<platform::DefaultsDate::duration>(
      std::chrono::duration<double>(seconds + kReferenceDateOffset)));
}

}  // namespace tumarly::online
