#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "DictationControl/DictationStatusView.h"
#include "platform/input/Scheduler.h"

namespace platform {
class IBusInputClient;
}

namespace tumarly {

// Dictation's state as IBus's auxiliary text, drawn by the desktop's IBus panel: on Wayland
// a program cannot place its own window near the bottom of the screen.
class AuxiliaryTextDictationStatus final : public DictationStatusView {
 public:
  AuxiliaryTextDictationStatus(platform::IBusInputClient& client, platform::Scheduler& scheduler)
      : client_(client), scheduler_(scheduler) {}

  void setAppearance(AppearanceMode) override {}
  void showRecording(const std::string& shortcut, std::function<float()> level) override;
  void showMessage(const std::string& text, std::string_view symbol, bool busy) override;
  void showBriefly(const std::string& text, std::string_view symbol) override;
  void resetContent() override;
  void orderOut() override;

 private:
  void show(const std::string& text);

  platform::IBusInputClient& client_;
  platform::Scheduler& scheduler_;
  bool shown_ = false;
  // A brief message's end applies to the message it was set for only.
  std::uint64_t generation_ = 0;
  std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

}  // namespace tumarly
