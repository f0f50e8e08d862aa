#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tumarly_text/Script.h"

namespace tumarly {

using Script = text_core::Script;

// Whether a learned choice counts in the script it was made in or in every script.
enum class LearningScope { currentScript, allScripts };
// "currentScript" or "allScripts".
std::string_view rawValue(LearningScope scope);
// The core library's across-scripts flag: 1 for allScripts, 0 else.
int acrossScriptsFlag(LearningScope scope);

// How often a word typed letter by letter must be confirmed before it is offered; the raw
// value is the threshold the core library takes.
enum class NewWordThreshold : int { three = 3, five = 5 };

// The script of dictated text.
enum class DictationOutput : int { followInput = 0, cyrillic = 1, arabic = 2, latin = 3 };
inline constexpr int kDictationOutputCount = 4;
std::optional<DictationOutput> dictationOutputFromRaw(long long raw);
// The script dictated text is inserted in when the input script is `input`.
Script script(DictationOutput output, Script input);
// The choice's label in the user's language.
std::string title(DictationOutput output);

}  // namespace tumarly
