/*
 * Keeps stored values that could not be read, so that a later save of the same key does not
 * destroy them. refused holds the value in pending_, and a later refusal of the same key replaces
 * it. keepAside, called before that key is saved, writes the value under the first numbered copy
 * key that is free or already holds it. It returns false when it cannot. remove drops the pending
 * value and every copy key.
 */
#include "Candidates/UnreadableValues.h"

#include <utility>

namespace tumarly {
namespace {

// Copy 1 is the key plus kUnreadableSuffix; later copies also add the number, so copy 2 of key k
// is k + suffix + ".2".
std::string copyKey(std::string_view key, int number) {
  std::string name = std::string(key) + std::string(kUnreadableSuffix);
  if (number > 1) name += "." + std::to_string(number);
  return name;
}

}  // namespace

UnreadableValues::UnreadableValues(platform::DefaultsStore* store, platform::Journal journal)
    : store_(store), journal_(std::move(journal)) {}

void UnreadableValues::refused(std::string_view key, platform::DefaultsValue value,
                               std::string_view why) {
  // With no store nothing is held, so keepAside later finds no pending value and returns true
  // without touching store_.
  if (store_ == nullptr) return;
  journal_.notice("stored " + std::string(key) + " " + std::string(why) +
                  "; it is kept aside before the next save");
  pending_.insert_or_assign(std::string(key), std::move(value));
}

bool UnreadableValues::keepAside(std::string_view key) {
  const auto found = pending_.find(key);
  if (found == pending_.end()) return true;
  const platform::DefaultsSnapshot stored = store_->snapshot();
  for (int number = 1; number <= kUnreadableCopiesMax; ++number) {
    const std::string name = copyKey(key, number);
    const platform::DefaultsValue* kept = stored.find(name);
    // A copy holding another value is left alone. A copy holding this same value counts as already
    // kept, so it is not written twice.
    if (kept != nullptr && !(*kept == found->second)) continue;
    // While another process writes the store, the copy is kept in memory like the value.
    const auto copied = [&] {
      const platform::DefaultsStatus status = store_->set(name, found->second);
      return status == platform::DefaultsStatus::ok || status == platform::DefaultsStatus::inMemory;
    };
    // The pending value is dropped only once a copy exists; on failure it stays for the next call.
    if (kept == nullptr && !copied()) {
      journal_.error("could not keep stored " + std::string(key) + " aside; it is not replaced");
      return false;
    }
    journal_.notice("stored " + std::string(key) + " kept aside as " + name);
    pending_.erase(found);
    return true;
  }
  journal_.error("no free key to keep stored " + std::string(key) + " aside; it is not replaced");
  return false;
}

void UnreadableValues::remove(std::string_view key) {
  if (store_ == nullptr) return;
  if (const auto found = pending_.find(key); found != pending_.end()) pending_.erase(found);
  const platform::DefaultsSnapshot stored = store_->snapshot();
  for (int number = 1; number <= kUnreadableCopiesMax; ++number) {
    const std::string name = copyKey(key, number);
    // Only copies that the snapshot shows are removed; numbers above kUnreadableCopiesMax are
    // never looked at.
    if (stored.contains(name)) store_->remove(name);
  }
}

}  // namespace tumarly
