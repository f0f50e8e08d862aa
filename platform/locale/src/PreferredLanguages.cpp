/*
 * Turns POSIX locale names into language identifiers and gathers the user's preferred languages
 * from the environment. languageIdentifier strips the codeset, splits the language from the
 * territory, maps a script modifier to a subtag and rebuilds the name with hyphens.
 * preferredLanguages feeds it each LANGUAGE entry and then one locale variable, all read through a
 * lookup function, and drops repeats.
 */
#include "platform/locale/PreferredLanguages.h"

#include <algorithm>
#include <cstdlib>

namespace platform {
namespace {

// ASCII-only tests, so results do not depend on the current C locale.
bool IsAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiAlnum(char c) { return IsAsciiAlpha(c) || (c >= '0' && c <= '9'); }

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// The script subtag that a glibc locale modifier stands for.
std::optional<std::string> ScriptOfModifier(std::string_view modifier) {
  const std::string name = Lower(modifier);
  if (name == "arabic") return "Arab";
  if (name == "cyrillic") return "Cyrl";
  if (name == "latin") return "Latn";
  if (name == "hans") return "Hans";
  if (name == "hant") return "Hant";
  return std::nullopt;
}

}  // namespace

std::optional<std::string> languageIdentifier(std::string_view locale) {
  // language[_territory][.codeset][@modifier]
  std::string_view modifier;
  // The modifier is cut first because it follows the codeset, as in "kk_CN.UTF-8@arabic".
  if (const std::size_t at = locale.find('@'); at != std::string_view::npos) {
    modifier = locale.substr(at + 1);
    locale = locale.substr(0, at);
  }
  if (const std::size_t dot = locale.find('.'); dot != std::string_view::npos)
    locale = locale.substr(0, dot);
  if (locale == "C" || locale == "POSIX") return std::nullopt;

  std::string_view language = locale;
  std::string_view territory;
  if (const std::size_t cut = locale.find_first_of("_-"); cut != std::string_view::npos) {
    language = locale.substr(0, cut);
    territory = locale.substr(cut + 1);
  }
  // The language must be two or three ASCII letters, which rejects "x", "" and the empty remainder
  // of "../etc".
  if (language.size() < 2 || language.size() > 3 ||
      !std::all_of(language.begin(), language.end(), IsAsciiAlpha))
    return std::nullopt;
  // A territory holding other characters is dropped, and the language is still kept.
  if (!std::all_of(territory.begin(), territory.end(),
                   [](char c) { return IsAsciiAlnum(c) || c == '_' || c == '-'; }))
    territory = {};

  std::string identifier = Lower(language);
  if (const std::optional<std::string> script = ScriptOfModifier(modifier))
    identifier += "-" + *script;
  if (!territory.empty()) {
    std::string rest(territory);
    std::replace(rest.begin(), rest.end(), '_', '-');
    // Underscores become hyphens and a two-letter territory is upper-cased: "kk_CN.UTF-8@arabic"
    // gives "kk", then "-Arab", then "-CN".
    identifier += "-" + (rest.size() == 2 ? Upper(rest) : rest);
  }
  return identifier;
}

std::vector<std::string> preferredLanguages(const EnvironmentLookup& environment) {
  std::vector<std::string> identifiers;
  auto add = [&](std::string_view locale) {
    const std::optional<std::string> identifier = languageIdentifier(locale);
    if (identifier &&
        std::find(identifiers.begin(), identifiers.end(), *identifier) == identifiers.end())
      identifiers.push_back(*identifier);
  };
  if (const std::optional<std::string> list = environment("LANGUAGE")) {
    std::string_view rest = *list;
    while (!rest.empty()) {
      // With npos, substr takes the rest, so the last entry is added before the loop breaks; empty
      // entries yield no identifier.
      const std::size_t colon = rest.find(':');
      add(rest.substr(0, colon));
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const std::optional<std::string> value = environment(name);
    // Only the first set, non-empty variable counts, so LANG set to "C" ends the search with no
    // language.
    if (value && !value->empty()) {
      add(*value);
      break;
    }
  }
  return identifiers;
}

std::vector<std::string> preferredLanguages() {
  return preferredLanguages([](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  });
}

std::string firstPreferredLanguage() {
  const std::vector<std::string> languages = preferredLanguages();
  return languages.empty() ? std::string("en") : languages.front();
}

}  // namespace platform
