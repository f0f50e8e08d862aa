// Typed-word text: what loads serialises and loads back the same, a refused text changes
// nothing, and recording and suggesting over any loaded history keep its limits.
#include <algorithm>

#include "CandidateBridge/TypedWordHistory.h"
#include "FuzzCheck.h"
#include "tumarly_text/Utf.h"

using desktop_core::TypedWordHistory;
using fuzz_check::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto text = text_core::Utf8ToUtf16(fuzz_check::Bytes(data, size));
  if (!text) return 0;
  TypedWordHistory history;
  // Starts from one recorded word, so that a refused text must keep a history that is not empty.
  history.RecordOne(u"salem", u"сәлем", desktop_core::Script::cyrillic, 3, 1);
  const std::vector<TypedWordHistory::Word> before = history.Words();
  if (!history.Load(*text)) {
    Check(history.Words() == before, "a refused text changes nothing");
    return 0;
  }
  const desktop_core::WideText serialized = history.Serialize();
  TypedWordHistory again;
  Check(again.Load(serialized), "a serialised history loads");
  Check(again.Words() == history.Words(), "loading back gives the same words");
  Check(again.Serialize() == serialized, "serialising is stable");

  // At most 16 loaded words are exercised, which keeps large inputs quick.
  const std::size_t words = std::min<std::size_t>(history.Words().size(), 16);
  for (std::size_t i = 0; i < words; ++i) {
    // Taken by value, because the recording further down changes the history that is being indexed
    // here.
    const TypedWordHistory::Word word = history.Words()[i];
    const auto script = static_cast<desktop_core::Script>(word.script);
    Check(history.Suggest(word.code, script, u"").size() <= desktop_core::kMaxTypedSuggestions,
          "at most two typed suggestions");
    // Records the word at the few-uses threshold, with the same spelling given for all three
    // scripts.
    history.RecordAcrossScripts(word.code, word.spelling, script, desktop_core::kFewUsesThreshold,
                                {word.spelling, word.spelling, word.spelling});
  }
  // After that recording, the learned words and the unlearned words are each counted against the
  // per-state limit.
  for (bool learned : {false, true}) {
    Check(static_cast<std::size_t>(std::count_if(history.Words().begin(), history.Words().end(),
                                                 [learned](const TypedWordHistory::Word& w) {
                                                   return w.learned == learned;
                                                 })) <= desktop_core::kMaxTypedWordsPerState,
          "at most 256 words in each state");
  }
  TypedWordHistory recorded;
  // Whatever recording did, the history must still serialise to a text that a fresh history
  // accepts.
  Check(recorded.Load(history.Serialize()), "a recorded history serialises to a valid text");
  return 0;
}
