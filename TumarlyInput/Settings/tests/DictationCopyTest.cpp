/*
 * Tests how the copy language follows the locale environment and checks localized script and
 * dictation-output titles. The fixture saves and clears LANGUAGE, LC_ALL, LC_MESSAGES and LANG
 * before each test and restores them afterwards.
 */
#include "Settings/DictationCopy.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "Settings/SettingsValues.h"

namespace tumarly {
namespace {

// Sets the locale variables for one test and restores them after.
class LanguageEnvironment : public ::testing::Test {
 protected:
  static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  LanguageEnvironment() {
    for (const char* name : kNames) {
      const char* value = ::getenv(name);
      // An unset variable is saved as nullopt, so the destructor unsets it again rather than
      // setting it empty.
      saved_.emplace_back(value ? std::optional<std::string>(value) : std::nullopt);
      ::unsetenv(name);
    }
  }
  ~LanguageEnvironment() override {
    for (std::size_t i = 0; i < saved_.size(); ++i) {
      if (saved_[i])
        ::setenv(kNames[i], saved_[i]->c_str(), 1);
      else
        ::unsetenv(kNames[i]);
    }
  }
  std::vector<std::optional<std::string>> saved_;
};

TEST_F(LanguageEnvironment, TheChooserFollowsTheFirstPreferredLanguage) {
  const struct {
    const char* language;  // LANGUAGE, or nothing set
    const char* expected;
    const char* why;
  } cases[] = {
      {nullptr, "en", "no preferred language"},
      {"zh_TW", "zh", "zh-TW picks Chinese"},
      {"kk", "kk", "kk picks Kazakh"},
      {"kk_CN@arabic", "kk", "Kazakh in the Arabic script"},
      {"ru_KZ", "en", "ru-KZ picks English"},
      {"en:zh_CN", "en", "only the first counts"},
  };
  // Only LANGUAGE changes per case; the other variables stay cleared by the fixture. In the colon
  // list "en:zh_CN" only the first entry counts, and "ru_KZ" falls back to English.
  for (const auto& c : cases) {
    if (c.language)
      ::setenv("LANGUAGE", c.language, 1);
    else
      ::unsetenv("LANGUAGE");
    EXPECT_STREQ(DictationCopy::text("en", "zh", "kk"), c.expected) << c.why;
  }
}

TEST_F(LanguageEnvironment, ScriptTitlesAndDictationOutputTitles) {
  EXPECT_EQ(InputCopy::scriptTitle(Script::arabic, "zh-Hans-CN"), "新疆哈萨克文");
  EXPECT_EQ(InputCopy::scriptTitle(Script::cyrillic, "kk-KZ"), "Кирилл жазуы");
  EXPECT_EQ(InputCopy::scriptTitle(Script::latin, "en-US"), "Latin draft");
  EXPECT_EQ(InputCopy::scriptTitle(Script::latin, "ru"), "Latin draft");
  // With every locale variable cleared, the preferred language list gives English.
  EXPECT_EQ(title(DictationOutput::followInput), "Follow input script") << "no language: English";
  ::setenv("LANG", "kk_KZ.UTF-8", 1);
  EXPECT_EQ(title(DictationOutput::followInput), "Ағымдағы жазуды қолдану");
  EXPECT_EQ(title(DictationOutput::arabic), "Шыңжаң қазақ жазуы");
  ::setenv("LANGUAGE", "zh_CN", 1);
  EXPECT_EQ(title(DictationOutput::latin), "拉丁草案");
}

}  // namespace
}  // namespace tumarly
