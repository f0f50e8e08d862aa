#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The user's preferred languages as identifiers ("kk-KZ", "zh-CN", "kk-Arab-CN"), most
// preferred first: every entry of LANGUAGE (colon-separated), then the first of LC_ALL,
// LC_MESSAGES and LANG that is set. "C" and "POSIX" name no language; repeats are dropped.
std::vector<std::string> preferredLanguages();

// The same from any environment, for tests.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;
std::vector<std::string> preferredLanguages(const EnvironmentLookup& environment);

// One locale name ("kk_KZ.UTF-8", "kk@arabic") as a language identifier; nothing for "C",
// "POSIX" and names that hold no language.
std::optional<std::string> languageIdentifier(std::string_view locale);

// The first preferred language, or "en" when there is none.
std::string firstPreferredLanguage();

}  // namespace platform
