#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "Appearance/AppearanceMode.h"
#include "Appearance/CandidateTypeface.h"
#include "Settings/DesktopKeyboardPreferences.h"
#include "Settings/DictationShortcut.h"
#include "Settings/SettingsValues.h"
#include "platform/defaults/DefaultsStore.h"

namespace tumarly {

// The user's settings: thirteen values, one defaults key each. Every reader loads a fresh
// record when it needs one; the input menu and the settings window save the whole record.
struct Preferences {
  struct Keys {
    static constexpr const char* script = "outputScript";
    static constexpr const char* literal = "literalInput";
    static constexpr const char* keyboard = "desktopKeyboardLayouts";
    static constexpr const char* localLearning = "localCandidateLearning";
    static constexpr const char* learningScope = "localLearningScope";
    static constexpr const char* appearance = "desktopAppearance";
    static constexpr const char* candidateFonts = "candidateFonts";
    static constexpr const char* newWordThreshold = "newWordThreshold";
    static constexpr const char* dictationEnabled = "dictationEnabled";
    static constexpr const char* dictationShortcut = "dictationShortcut";
    static constexpr const char* dictationModels = "dictationModels";
    static constexpr const char* dictationPunctuation = "dictationPunctuation";
    static constexpr const char* dictationOutput = "dictationOutput";
  };
  // The shortcut text older versions stored to switch dictation off.
  static constexpr const char* kDictationOffShortcut = "off";

  Script script = Script::cyrillic;
  bool literal = false;
  DesktopKeyboardPreferences keyboard;
  bool localLearning = true;
  LearningScope learningScope = LearningScope::currentScript;
  AppearanceMode appearance = AppearanceMode::system;
  // Script number in decimal → typeface id.
  std::map<std::string, std::int64_t> candidateFonts;
  NewWordThreshold newWordThreshold = NewWordThreshold::three;
  bool dictationEnabled = true;
  DictationShortcut dictationShortcut = DictationShortcut::f8();
  // A folder of models; empty means the built-in ones.
  std::string dictationModels;
  bool dictationPunctuation = true;
  DictationOutput dictationOutput = DictationOutput::followInput;

  // Never fails: an absent, mistyped or out-of-range value gives its default.
  static Preferences load(const platform::DefaultsStore& store);
  static Preferences load(const platform::DefaultsSnapshot& snapshot);
  // Writes every key, each its own transaction. A stored keyboard or typeface value that
  // could not be read is left in place unless this record changed it, so a save never wipes
  // what the user had only because it failed to read. The first key that could not be written
  // is named in the journal and its status returned; inMemory when every write was kept but
  // some only in memory (another process writes the file), else ok.
  platform::DefaultsStatus save(platform::DefaultsStore& store) const;
  // Writes only the keys whose fields differ from `previous`, in the stored forms of save and
  // all in one transaction, so what another writer stored meanwhile under the other keys
  // stays as it is. Nothing to write is ok.
  platform::DefaultsStatus saveChanges(const Preferences& previous,
                                       platform::DefaultsStore& store) const;

  // The typeface chosen for a script, or the script's default.
  CandidateTypeface candidateTypeface(Script script) const;

  // All thirteen values; how the record was loaded does not count.
  bool operator==(const Preferences& other) const;

 private:
  // Set by load when a stored value was present but unreadable and the record holds its
  // fallback instead.
  bool keyboardUnreadable_ = false;
  bool candidateFontsUnreadable_ = false;
};

}  // namespace tumarly
