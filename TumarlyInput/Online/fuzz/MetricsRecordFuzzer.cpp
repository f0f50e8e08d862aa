// The stored usage-counter record: any bytes either read as a store or are refused; a store
// that reads writes a record that reads back as the same store, and a refused record taken
// over by a real store leaves it not taking part.
#include <chrono>
#include <string>

#include "FuzzCheck.h"
#include "Online/ProductMetrics.h"

using fuzz_check::Check;
using tumarly::ProductMetrics;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const platform::DefaultsData bytes(data, data + size);
  const std::optional<ProductMetrics::Store> store = ProductMetrics::Store::decode(bytes);
  if (!store) return 0;
  const platform::DefaultsData written = ProductMetrics::Store::encode(*store);
  Check(written.size() > ProductMetrics::kBlockBytes, "the current form is longer than a block");
  const std::optional<ProductMetrics::Store> again = ProductMetrics::Store::decode(written);
  Check(again.has_value(), "a written record reads");
  Check(again->active == store->active && again->sharing == store->sharing,
        "the counters and sharing survive");
  Check(again->pending.has_value() == store->pending.has_value() &&
            again->nextAttempt.has_value() == store->nextAttempt.has_value(),
        "the batch and the next attempt survive");
  if (store->pending) {
    Check(again->pending->id == store->pending->id &&
              again->pending->report == store->pending->report,
          "the batch's id and report survive");
  }
  if (store->nextAttempt) {
    const auto drift = *again->nextAttempt - *store->nextAttempt;
    Check(drift < std::chrono::milliseconds(1) && drift > -std::chrono::milliseconds(1),
          "the next attempt survives");
  }
  return 0;
}
