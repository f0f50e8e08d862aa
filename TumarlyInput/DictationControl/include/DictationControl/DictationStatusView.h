#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "Appearance/AppearanceMode.h"

namespace tumarly {

// The names of the symbols the status shows (the bundle's own drawings).
namespace dictation_symbol {
inline constexpr std::string_view waveform = "waveform";
inline constexpr std::string_view exclamation = "exclamationmark.circle";
}  // namespace dictation_symbol

// Where a dictation shows what it is doing: the status panel under X11, IBus's auxiliary
// text under Wayland, a recorder in tests. Texts are UTF-8. All calls on the main thread.
class DictationStatusView {
 public:
  virtual ~DictationStatusView() = default;

  // The preference "appearance", set before each show.
  virtual void setAppearance(AppearanceMode mode) = 0;
  // Recording: the shortcut's title, and where the live level comes from.
  virtual void showRecording(const std::string& shortcut, std::function<float()> level) = 0;
  virtual void showMessage(const std::string& text, std::string_view symbol, bool busy) = 0;
  // A message that goes away by itself after a while.
  virtual void showBriefly(const std::string& text, std::string_view symbol) = 0;
  virtual void resetContent() = 0;
  virtual void orderOut() = 0;
};

}  // namespace tumarly
