/*
 * Converts the learning scope and dictation output settings to their stored forms and back. It
 * resolves a dictation output to a concrete script and titles each output in the user's preferred
 * language.
 */
#include "Settings/SettingsValues.h"

#include "Settings/DictationCopy.h"
#include "platform/locale/PreferredLanguages.h"

namespace tumarly {

std::string_view rawValue(LearningScope scope) {
  return scope == LearningScope::allScripts ? "allScripts" : "currentScript";
}

int acrossScriptsFlag(LearningScope scope) { return scope == LearningScope::allScripts ? 1 : 0; }

std::optional<DictationOutput> dictationOutputFromRaw(long long raw) {
  // The range check comes before the cast, so only 0..kDictationOutputCount-1 become enum values.
  if (raw < 0 || raw >= kDictationOutputCount) return std::nullopt;
  return static_cast<DictationOutput>(raw);
}

Script script(DictationOutput output, Script input) {
  switch (output) {
    case DictationOutput::followInput:
      return input;
    case DictationOutput::cyrillic:
      return Script::cyrillic;
    case DictationOutput::arabic:
      return Script::arabic;
    case DictationOutput::latin:
      return Script::latin;
  }
  // Reached only for a value outside the four cases.
  return input;
}

std::string title(DictationOutput output) {
  if (output == DictationOutput::followInput)
    return DictationCopy::text<std::string>("Follow input script", "跟随当前文字",
                                            "Ағымдағы жазуды қолдану");
  // followInput returned above, so the Cyrillic input argument never reaches the result; the title
  // names the output's own script.
  return std::string(
      InputCopy::scriptTitle(script(output, Script::cyrillic), platform::firstPreferredLanguage()));
}

}  // namespace tumarly
