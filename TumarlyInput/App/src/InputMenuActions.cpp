/*
 * Builds the input menu from the stored preferences and turns a chosen item key into a preference
 * change or a deferred window. The items are script radios keyed by prefix plus numeric tag, the
 * literal ABC radio, a separator and two actions. choose parses the key and dispatches it. A
 * preference change first lets the caller finish the composition, then saves. Windows open through
 * showSettings and showReport on a zero-delay timer.
 */
#include "InputMenuActions.h"

#include <QMetaObject>
#include <QTimer>
#include <charconv>

#include "Settings/DictationCopy.h"
#include "platform/defaults/DefaultsStore.h"
#include "platform/locale/PreferredLanguages.h"

namespace tumarly {
namespace {

// Highest tag selectScript accepts; tags run from 0 to this value.
constexpr long kLastScriptTag = 2;

// Runs on the main loop after the current callback, as the desktop's menu actions do.
void later(const std::function<void()>& task) {
  // A zero-delay single shot runs the task on a later main-loop pass; an empty task is not queued.
  if (task) QTimer::singleShot(0, task);
}

}  // namespace

platform::InputMenu InputMenuActions::menu() const {
  return menu(platform::firstPreferredLanguage());
}

platform::InputMenu InputMenuActions::menu(const std::string& language) const {
  using Item = platform::InputMenuItem;
  const Preferences preferences = Preferences::load(defaults_);
  platform::InputMenu menu{kMenuTitle, {}};
  for (Script script : text_core::kAllScripts) {
    const auto tag = static_cast<long>(script);
    menu.items.push_back({Item::Kind::radio, kScriptKeyPrefix + std::to_string(tag),
                          std::string(InputCopy::scriptTitle(script, language)),
                          preferences.script == script && !preferences.literal});
  }
  menu.items.push_back({Item::Kind::radio, kLiteralKey, "ABC", preferences.literal});
  menu.items.push_back({Item::Kind::separator, kSeparatorKey, "", false});
  // English in every language.
  menu.items.push_back({Item::Kind::action, kSettingsKey, "Tumarly Settings…", false});
  menu.items.push_back(
      {Item::Kind::action, kReportKey,
       DictationCopy::textFor(DictationCopy::languageOf(language), std::string("Report a Problem…"),
                              std::string("反馈问题…"), std::string("Мәселені хабарлау…")),
       false});
  return menu;
}

void InputMenuActions::choose(const std::string& key, const FinishComposition& finish) {
  if (key.starts_with(kScriptKeyPrefix)) {
    const std::string_view digits = std::string_view(key).substr(std::strlen(kScriptKeyPrefix));
    long tag = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), tag);
    // The digits must parse entirely: "script.1x" or "script." give no tag and do nothing;
    // "script.-1" parses to -1 and is rejected by selectScript.
    const bool whole = error == std::errc() && end == digits.data() + digits.size();
    selectScript(whole ? std::optional<long>(tag) : std::nullopt, finish);
  } else if (key == kLiteralKey) {
    selectLiteral(finish);
  } else if (key == kSettingsKey) {
    openSettings(finish);
  } else if (key == kReportKey) {
    reportIssue();
  }
}

void InputMenuActions::selectScript(std::optional<long> tag, const FinishComposition& finish) {
  if (!tag || *tag < 0 || *tag > kLastScriptTag) return;
  Preferences preferences = Preferences::load(defaults_);
  preferences.script = static_cast<Script>(*tag);
  preferences.literal = false;
  changePreferences(preferences, finish);
}

void InputMenuActions::selectLiteral(const FinishComposition& finish) {
  Preferences preferences = Preferences::load(defaults_);
  preferences.literal = true;
  changePreferences(preferences, finish);
}

void InputMenuActions::changePreferences(const Preferences& preferences,
                                         const FinishComposition& finish) {
  // The composition in progress ends in the script it was typed in.
  if (finish) finish();
  preferences.save(defaults_);
}

void InputMenuActions::openSettings(const FinishComposition& finish) {
  if (finish) finish();
  // The composition ends now; the window opens after the current callback returns.
  later(showSettings);
}

// Unlike openSettings, leaves any composition in progress.
void InputMenuActions::reportIssue() { later(showReport); }

}  // namespace tumarly
