#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Settings/Preferences.h"
#include "platform/ibus/InputMenu.h"

namespace platform {
class DefaultsStore;
}

namespace tumarly {

// The input menu and its actions. The menu holds no state of its own: it is built from the
// stored preferences each time it is shown, and every action writes them at once, so every
// controller sees the change at its next key.
class InputMenuActions {
 public:
  // Item keys; a script item's key ends in its tag.
  static constexpr const char* kScriptKeyPrefix = "script.";
  static constexpr const char* kLiteralKey = "literal";
  static constexpr const char* kSeparatorKey = "separator";
  static constexpr const char* kSettingsKey = "settings";
  static constexpr const char* kReportKey = "report";
  static constexpr const char* kMenuTitle = "Tumarly";

  // Finishes the current client's composition without learning (nothing without one).
  using FinishComposition = std::function<void()>;

  explicit InputMenuActions(platform::DefaultsStore& defaults) : defaults_(defaults) {}

  // Built afresh from freshly loaded preferences, titles in the user's first language.
  platform::InputMenu menu() const;
  platform::InputMenu menu(const std::string& language) const;

  // An item was chosen, by key; unknown keys do nothing.
  void choose(const std::string& key, const FinishComposition& finish);

  // The menu's actions. A script tag that is missing or above 2 does nothing.
  void selectScript(std::optional<long> tag, const FinishComposition& finish);
  void selectLiteral(const FinishComposition& finish);
  void changePreferences(const Preferences& preferences, const FinishComposition& finish);
  void openSettings(const FinishComposition& finish);
  void reportIssue();

  // Where the settings window and the problem-report window open, once they exist.
  std::function<void()> showSettings;
  std::function<void()> showReport;

 private:
  platform::DefaultsStore& defaults_;
};

}  // namespace tumarly
