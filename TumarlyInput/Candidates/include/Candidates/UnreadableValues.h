#pragma once
// Stored values that could not be read, kept aside before anything is written over them, so
// that a refused history or typed-word text is never lost to the next save.

#include <map>
#include <string>
#include <string_view>

#include "platform/defaults/DefaultsStore.h"
#include "platform/journal/Journal.h"

namespace tumarly {

// A refused value is kept under "<key>.unreadable", or "<key>.unreadable.2" up to this
// number when older copies hold those keys.
inline constexpr int kUnreadableCopiesMax = 8;
inline constexpr std::string_view kUnreadableSuffix = ".unreadable";

class UnreadableValues {
 public:
  // Nothing is kept when `store` is null. The store must outlive this object.
  UnreadableValues(platform::DefaultsStore* store, platform::Journal journal);

  // Remembers the stored value of `key` as refused, and logs it (never its content).
  void refused(std::string_view key, platform::DefaultsValue value, std::string_view why);

  // Before a write over `key`: copies a refused value aside once. False when it could not be
  // kept, and then the caller must not write over it.
  bool keepAside(std::string_view key);

  // Forgets `key`'s refused value and removes every copy kept of it: the user asked for the
  // data under that key to go.
  void remove(std::string_view key);

  // Forgets every refused value without touching the store: the values are read again.
  void forget() { pending_.clear(); }

 private:
  platform::DefaultsStore* store_ = nullptr;
  platform::Journal journal_;
  std::map<std::string, platform::DefaultsValue, std::less<>> pending_;
};

}  // namespace tumarly
