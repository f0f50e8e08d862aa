#pragma once
// The core library's lexicon handle, owned for the life of the candidate service, and the rules
// for passing texts across the core's interface.

#include <cstddef>
#include <string_view>

#include "platform/defaults/DefaultsValue.h"
#include "tumarly.h"
#include "tumarly_support/CHandle.h"

namespace tumarly {

// The core keeps at most this many personal words; the current list asks for all of them.
inline constexpr std::size_t kPersonalWordsMax = TUMARLY_MAX_PERSONAL_WORDS;

class CandidateLexicon final {
 public:
  // Takes the handle over; it is destroyed with this object.
  explicit CandidateLexicon(TumarlyLexicon* handle) : handle_(handle) {}

  TumarlyLexicon* get() const { return handle_.get(); }

  // Every personal word the core holds, as its lexicon text, and in `total` how many the core
  // counts; null when the core gives none. The text is the handle's until its next search.
  const char* personalText(std::size_t* total = nullptr) const;

  // Texts cross the core's interface NUL-terminated: one holding a NUL would be cut short.
  static bool holdsNul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

 private:
  c_handle::CHandle<TumarlyLexicon, tumarly_lexicon_destroy> handle_;
};

// Stored and imported bytes read as text, unchecked.
inline std::string_view asText(const platform::DefaultsData& data) {
  return {reinterpret_cast<const char*>(data.data()), data.size()};
}

}  // namespace tumarly
