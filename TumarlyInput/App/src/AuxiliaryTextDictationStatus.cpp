/*
 * Shows dictation's state as IBus auxiliary text through the client, one line of text at a time.
 * Every show first bumps the generation counter. A brief message's delayed hide, posted on the
 * scheduler, therefore does nothing once anything newer was shown. The level callback, symbol and
 * busy flag are ignored, and only text is drawn.
 */
#include "AuxiliaryTextDictationStatus.h"

#include <chrono>

#include "Settings/DictationCopy.h"
#include "platform/ibus/IBusInputClient.h"
#include "tumarly_text/Utf.h"

namespace tumarly {
namespace {

// How long showBriefly's text stays before it is hidden.
constexpr std::chrono::milliseconds kBrief{3500};
// The recording dot of the panel, as text.
constexpr const char* kRecordingMark = "\u25CF ";

}  // namespace

void AuxiliaryTextDictationStatus::showRecording(const std::string& shortcut,
                                                 std::function<float()>) {
  resetContent();
  show(kRecordingMark +
       DictationCopy::text<std::string>("Recording. Press " + shortcut + " to finish.",
                                        "正在录音。按 " + shortcut + " 结束。",
                                        "Жазылуда. Аяқтау үшін " + shortcut + " басыңыз."));
}

void AuxiliaryTextDictationStatus::showMessage(const std::string& text, std::string_view, bool) {
  resetContent();
  show(text);
}

void AuxiliaryTextDictationStatus::showBriefly(const std::string& text, std::string_view) {
  resetContent();
  show(text);
  const std::uint64_t mine = generation_;
  // Example: the generation becomes 5 and mine is 5; a showMessage within 3.5 s makes it 6, so the
  // task returns without hiding. The weak pointer expires when this object is destroyed, so the
  // task never touches it afterwards.
  scheduler_.post(kBrief, [this, mine, alive = std::weak_ptr<int>(lifetime_)] {
    if (alive.expired() || mine != generation_) return;
    resetContent();
    orderOut();
  });
}

void AuxiliaryTextDictationStatus::resetContent() { ++generation_; }

void AuxiliaryTextDictationStatus::orderOut() {
  if (!shown_) return;
  shown_ = false;
  client_.hideAuxiliaryText();
}

void AuxiliaryTextDictationStatus::show(const std::string& text) {
  shown_ = true;
  // Text that is not valid UTF-8 is shown as an empty line.
  client_.showAuxiliaryText(text_core::Utf8ToUtf16(text).value_or(std::u16string()));
}

}  // namespace tumarly
