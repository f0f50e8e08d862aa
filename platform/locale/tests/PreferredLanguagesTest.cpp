/*
 * Table tests for languageIdentifier and preferredLanguages; each case carries a reason printed on
 * failure, and each environment is a map read through a lookup function instead of the process's
 * variables.
 */
#include <gtest/gtest.h>

#include <map>

#include "platform/locale/PreferredLanguages.h"

namespace platform {
namespace {

// "C.UTF-8" is rejected because the codeset is cut before the C check, and "../etc" loses
// everything from its first dot, leaving an empty language.
TEST(LanguageIdentifier, LocaleNamesBecomeIdentifiers) {
  const struct {
    const char* locale;
    std::optional<std::string> expected;
    const char* why;
  } cases[] = {
      {"kk_KZ.UTF-8", "kk-KZ", "codeset dropped, territory kept"},
      {"zh_CN", "zh-CN", "plain territory"},
      {"zh_TW.UTF-8", "zh-TW", "Chinese stays Chinese"},
      {"kk@arabic", "kk-Arab", "the Arabic modifier is a script"},
      {"kk_CN.UTF-8@arabic", "kk-Arab-CN", "script before territory"},
      {"kk_CN", "kk-CN", "Kazakh of China"},
      {"en_US", "en-US", "English"},
      {"ru", "ru", "language alone"},
      {"C", std::nullopt, "C is no language"},
      {"C.UTF-8", std::nullopt, "C with a codeset is no language"},
      {"POSIX", std::nullopt, "POSIX is no language"},
      {"", std::nullopt, "empty"},
      {"x", std::nullopt, "too short for a language"},
      {"../etc", std::nullopt, "not a locale"},
  };
  for (const auto& c : cases) EXPECT_EQ(languageIdentifier(c.locale), c.expected) << c.why;
}

// In the last case "::kk::kk" splits into empty, empty, kk, empty, kk: the empties yield nothing,
// the repeat is dropped, and LANG=POSIX adds nothing.
TEST(PreferredLanguages, LanguageListThenFirstLocaleVariable) {
  const struct {
    std::map<std::string, std::string> environment;
    std::vector<std::string> expected;
    const char* why;
  } cases[] = {
      {{}, {}, "nothing set"},
      {{{"LANG", "kk_KZ.UTF-8"}}, {"kk-KZ"}, "LANG alone"},
      {{{"LANGUAGE", "zh_CN:kk:en"}, {"LANG", "kk_KZ.UTF-8"}},
       {"zh-CN", "kk", "en", "kk-KZ"},
       "LANGUAGE entries first, then the locale"},
      {{{"LC_ALL", "ru_RU.UTF-8"}, {"LC_MESSAGES", "zh_CN"}, {"LANG", "kk_KZ"}},
       {"ru-RU"},
       "LC_ALL wins over the others"},
      {{{"LC_MESSAGES", "zh_CN"}, {"LANG", "kk_KZ"}}, {"zh-CN"}, "LC_MESSAGES before LANG"},
      {{{"LC_ALL", ""}, {"LANG", "kk_KZ"}}, {"kk-KZ"}, "an empty variable counts as unset"},
      {{{"LANG", "C"}}, {}, "C gives no language"},
      {{{"LANGUAGE", "::kk::kk"}, {"LANG", "POSIX"}}, {"kk"}, "empty entries and repeats dropped"},
  };
  for (const auto& c : cases) {
    // An unset name answers nullopt, while a name mapped to "" answers an empty value, which
    // preferredLanguages skips like an unset one.
    const auto lookup = [&](const char* name) -> std::optional<std::string> {
      const auto found = c.environment.find(name);
      if (found == c.environment.end()) return std::nullopt;
      return found->second;
    };
    EXPECT_EQ(preferredLanguages(lookup), c.expected) << c.why;
  }
}

}  // namespace
}  // namespace platform
