/*
 * Tests the desktop keyboard layouts and per-script preferences: key tables, the phonetic and
 * regional layouts, and binding choice under Shift and Caps Lock. It also covers display through a
 * mapping engine loaded from a test bundle, validation of typed bindings, fallback to phonetic,
 * and JSON round trips. Bindings carry a prefix: "=" for literal text, "@" for a code the engine
 * maps per script.
 */
#include "Settings/DesktopKeyboardLayout.h"

#include <gtest/gtest.h>

#include <set>

#include "Settings/DesktopKeyboardPreferences.h"
#include "ustin/LanguageData.h"

namespace tumarly {
namespace {

using Choice = DesktopKeyboardLayout::Choice;
// Indexes into the layout's key arrays, which tests below check against keys().
constexpr std::size_t kQ = 13;      // position of the Q key
constexpr std::size_t kGrave = 0;   // the grave-accent key
constexpr std::size_t kQuote = 36;  // the apostrophe key

// Loaded once from the test bundle directory and shared by every test that needs an engine.
const ustin::MappingEngine& Engine() {
  static const ustin::LanguageData data{std::filesystem::path(TUMARLY_TEST_USTIN_BUNDLE_DIR)};
  return data.engine;
}

// A phonetic copy with one key's normal and Shift bindings replaced.
DesktopKeyboardLayout LayoutWith(std::size_t position, std::string normal, std::string shift) {
  DesktopKeyboardLayout layout = DesktopKeyboardLayout::phonetic();
  layout.normal[position] = std::move(normal);
  layout.shift[position] = std::move(shift);
  return layout;
}

TEST(DesktopKeyboardLayoutStatics, KeysRowsAndKeyCodes) {
  const auto& keys = DesktopKeyboardLayout::keys();
  ASSERT_EQ(keys.size(), DesktopKeyboardLayout::kKeyCount);
  EXPECT_EQ(keys[kGrave], "`");
  EXPECT_EQ(keys[kQ], "Q");
  EXPECT_EQ(keys[kQuote], "'");
  const auto& rows = DesktopKeyboardLayout::rows();
  EXPECT_EQ(rows.front().first, 0u);
  EXPECT_EQ(rows.back().last, DesktopKeyboardLayout::kKeyCount - 1);
  const auto& positions = DesktopKeyboardLayout::keyPositions();
  // One position per key code, so the key codes must be distinct; code 50 maps to the grave key.
  EXPECT_EQ(positions.size(), DesktopKeyboardLayout::kKeyCount) << "47 distinct codes";
  EXPECT_EQ(positions.at(50), kGrave);
  EXPECT_EQ(positions.at(18), 1u);
  EXPECT_EQ(positions.at(23), 5u);
}

TEST(DesktopKeyboardLayoutStatics, PhoneticAndRegionalLayouts) {
  const DesktopKeyboardLayout& phonetic = DesktopKeyboardLayout::phonetic();
  ASSERT_TRUE(phonetic.isComplete());
  EXPECT_FALSE(phonetic.direct);
  const struct {
    std::size_t position;
    const char* normal;
    const char* shift;
  } cases[] = {
      {kGrave, "=`", "@~"}, {1, "=1", "=!"},       {11, "=-", "=_"},  {12, "==", "=+"},
      {kQ, "@q", "@Q"},     {kQuote, "@'", "=\""}, {25, "=\\", "=|"}, {46, "=/", "=?"},
      {23, "=[", "={"},     {44, "=,", "=<"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(phonetic.normal[c.position], c.normal) << c.position;
    EXPECT_EQ(phonetic.shift[c.position], c.shift) << c.position;
  }
  const auto& regional = DesktopKeyboardLayout::regionalLayouts();
  ASSERT_EQ(regional.size(), 3u);
  for (const DesktopKeyboardLayout& layout : regional) {
    EXPECT_TRUE(layout.direct);
    EXPECT_TRUE(layout.isComplete());
  }
}

TEST(DesktopKeyboardLayoutBinding, ShiftCapsLockAndScripts) {
  const DesktopKeyboardLayout phonetic = DesktopKeyboardLayout::phonetic();
  // The unshifted code "ii" and the literal İ form a case pair in the Latin script; "unrelated"
  // pairs "q" with "!", which do not.
  const DesktopKeyboardLayout dotted = LayoutWith(kQ, "@ii", "=\u0130");
  const DesktopKeyboardLayout unrelated = LayoutWith(kQ, "@q", "=!");
  const struct {
    const DesktopKeyboardLayout& layout;
    std::size_t position;
    bool shifted;
    bool caps;
    Script script;
    std::optional<std::string> expected;
    const char* why;
  } cases[] = {
      {phonetic, kQ, false, false, Script::cyrillic, "@q", "plain Q"},
      {phonetic, kQ, true, false, Script::cyrillic, "@Q", "Shift Q"},
      {phonetic, kQ, false, true, Script::cyrillic, "@Q", "Caps Lock inverts a case pair"},
      {phonetic, kQ, true, true, Script::cyrillic, "@q", "Shift with Caps Lock"},
      {phonetic, kQ, false, true, Script::arabic, "@q", "no case in the Arabic-based script"},
      {phonetic, kQ, true, true, Script::arabic, "@Q", "Shift still counts there"},
      {phonetic, 1, false, true, Script::latin, "=1", "a digit is no case pair"},
      {dotted, kQ, false, true, Script::latin, "=\u0130", "@ii and İ are a case pair"},
      {dotted, kQ, true, true, Script::latin, "@ii", "and invert back with Shift"},
      {unrelated, kQ, false, true, Script::cyrillic, "@q", "different letters are no pair"},
      {phonetic, DesktopKeyboardLayout::kKeyCount, false, false, Script::cyrillic, std::nullopt,
       "beyond the keys"},
  };
  for (const auto& c : cases) {
    const std::optional<std::string_view> binding =
        c.layout.binding(c.position, c.shifted, c.caps, c.script);
    EXPECT_EQ(binding ? std::optional<std::string>(*binding) : std::nullopt, c.expected) << c.why;
  }
  // Dropping the last entry leaves the layout incomplete, and an incomplete layout returns no
  // binding for any key.
  DesktopKeyboardLayout short46 = phonetic;
  short46.normal.pop_back();
  short46.shift.pop_back();
  EXPECT_FALSE(short46.binding(kQ, false, false, Script::cyrillic).has_value())
      << "an incomplete layout binds nothing";
}

TEST(DesktopKeyboardLayoutDisplay, LiteralsCodesAndEngineRendering) {
  // Literals show as their text, codes are rendered by the engine per script ("sh" becomes ш, ş or
  // ش), without an engine the raw code shows, and a position past the keys shows an empty string.
  const DesktopKeyboardLayout comma = LayoutWith(kQ, "=,", "@sh");
  EXPECT_EQ(comma.display(kQ, false, Script::cyrillic, &Engine()), ",");
  EXPECT_EQ(comma.display(kQ, true, Script::cyrillic, &Engine()), "ш");
  EXPECT_EQ(comma.display(kQ, true, Script::latin, &Engine()), "ş");
  EXPECT_EQ(comma.display(kQ, true, Script::arabic, &Engine()), "ش");
  EXPECT_EQ(comma.display(kQ, true, Script::cyrillic, nullptr), "sh") << "no engine: the code";
  EXPECT_EQ(comma.display(DesktopKeyboardLayout::kKeyCount, false, Script::cyrillic, &Engine()),
            "");
}

TEST(DesktopKeyboardLayoutValidatedBinding, NormalisesOrRefuses) {
  const std::string long24(24, 'x');
  const std::string long23(23, 'x');
  const struct {
    std::string text;
    bool direct;
    bool withEngine;
    std::optional<std::string> expected;
    const char* why;
  } cases[] = {
      {"x", false, true, "=x", "plain text is a literal"},
      {"=,", true, true, "=,", "a literal stays"},
      {"@SH", false, true, "@SH", "a known code keeps the typed case"},
      {"@sh", true, true, "@sh", "a known code in a direct layout"},
      {"@", false, true, std::nullopt, "empty code"},
      {"=", false, true, std::nullopt, "empty literal"},
      {"", false, true, std::nullopt, "nothing typed"},
      {"=" + long24, false, true, std::nullopt, "24 units"},
      {"=" + long23, false, true, "=" + long23, "23 units"},
      {"=\U0001F600", false, true, "=\U0001F600", "one scalar of two units"},
      {"=a\tb", false, true, std::nullopt, "a control character"},
      {"=a\u200Db", false, true, std::nullopt, "a format character"},
      {"@~", false, true, "@~", "the tilde joins a typed code"},
      {"@~", true, true, std::nullopt, "not in a direct layout"},
      {"@'", false, false, "@'", "the separator without an engine"},
      {"@zz", false, true, std::nullopt, "an unknown code"},
      {"@sh", false, false, std::nullopt, "no engine knows no codes"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DesktopKeyboardLayout::validatedBinding(c.text, c.direct,
                                                      c.withEngine ? &Engine() : nullptr),
              c.expected)
        << c.why;
}

TEST(DesktopKeyboardPreferencesChoice, FallsBackToPhonetic) {
  // Default preferences choose phonetic for every script, and phonetic reports no active layout.
  DesktopKeyboardPreferences none;
  for (const Script script : text_core::kAllScripts) {
    EXPECT_EQ(none.choice(script), Choice::phonetic);
    EXPECT_EQ(none.activeLayout(script), nullptr);
  }
  DesktopKeyboardLayout short46 = DesktopKeyboardLayout::phonetic();
  short46.normal.pop_back();
  short46.shift.pop_back();
  DesktopKeyboardLayout custom = LayoutWith(kQ, "=!", "=?");
  // Keys 0, 1 and 2 are the Arabic-based, Cyrillic and Latin scripts. Custom falls back to
  // phonetic when its layout is missing (key 1) or incomplete (key 2).
  const DesktopKeyboardPreferences chosen{
      {{0, Choice::regional}, {1, Choice::custom}, {2, Choice::custom}}, {{2, short46}}};
  EXPECT_EQ(chosen.choice(Script::arabic), Choice::regional);
  EXPECT_EQ(chosen.activeLayout(Script::arabic), &DesktopKeyboardLayout::regionalLayouts()[0]);
  EXPECT_EQ(chosen.choice(Script::cyrillic), Choice::phonetic) << "custom without a layout";
  EXPECT_EQ(chosen.choice(Script::latin), Choice::phonetic) << "custom with 46 entries";
  const DesktopKeyboardPreferences complete{{{1, Choice::custom}}, {{1, custom}}};
  EXPECT_EQ(complete.choice(Script::cyrillic), Choice::custom);
  ASSERT_NE(complete.activeLayout(Script::cyrillic), nullptr);
  EXPECT_EQ(*complete.activeLayout(Script::cyrillic), custom);
}

TEST(DesktopKeyboardPreferencesJson, RoundTripsAndRefusesMalformedForms) {
  DesktopKeyboardLayout custom = LayoutWith(kQ, "=\u0130", "@sh");
  custom.direct = true;
  const DesktopKeyboardPreferences chosen{{{0, Choice::regional}, {1, Choice::custom}},
                                          {{1, custom}}};
  const std::optional<std::string> json = chosen.encode();
  ASSERT_TRUE(json.has_value());
  // Decoding the encoded JSON gives back equal preferences, direct flag and literal İ included.
  EXPECT_EQ(DesktopKeyboardPreferences::decode(*json), chosen);

  // One entry per array still decodes, so decoding does not require a complete layout.
  const std::string layout = R"({"direct": false, "normal": ["=a"], "shift": ["=A"]})";
  const struct {
    std::string json;
    bool accepted;
    const char* why;
  } cases[] = {
      {R"({"choices": {}, "custom": {}})", true, "empty"},
      {R"({"custom": {}, "extra": 1, "choices": {"2": "custom"}})", true, "order, extra members"},
      {R"({"choices": {"0": "regional"}, "custom": {"1": )" + layout + "}}", true, "a layout"},
      {R"({"choices": {}})", false, "custom missing"},
      {R"({"custom": {}})", false, "choices missing"},
      {R"({"choices": {"0": "Regional"}, "custom": {}})", false, "unknown choice"},
      {R"({"choices": {"zero": "regional"}, "custom": {}})", false, "non-numeric key"},
      {R"({"choices": {"0": 1}, "custom": {}})", false, "choice not a string"},
      {R"({"choices": {}, "custom": {"1": {"normal": [], "shift": []}}})", false, "no direct"},
      {R"({"choices": {}, "custom": {"1": {"direct": 1, "normal": [], "shift": []}}})", false,
       "direct not a Boolean"},
      {R"({"choices": {}, "custom": {"1": {"direct": true, "normal": [1], "shift": []}}})", false,
       "a binding that is not a string"},
      {R"([])", false, "not an object"},
      {"{\"choices\": {", false, "truncated"},
      {"", false, "empty text"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DesktopKeyboardPreferences::decode(c.json).has_value(), c.accepted) << c.why;
}

}  // namespace
}  // namespace tumarly
