/*
 * Checks that appearance modes parse only from their exact raw strings and print back to them. It
 * also checks that a forced mode wins over the desktop, and that palette colours come from each
 * value's low three bytes.
 */
#include "Appearance/AppearanceMode.h"

#include <gtest/gtest.h>

#include "Appearance/DesktopAppearance.h"
#include "Appearance/TumarlyDesktopPalette.h"

namespace tumarly {
namespace {

TEST(AppearanceMode, RawValuesRoundTripAndNothingElseReads) {
  struct Case {
    std::string_view raw;
    std::optional<AppearanceMode> expected;
    const char* why;
  } cases[] = {
      {"system", AppearanceMode::system, "first raw value"},
      {"light", AppearanceMode::light, "second raw value"},
      {"dark", AppearanceMode::dark, "third raw value"},
      {"Dark", std::nullopt, "raw values are case-sensitive"},
      {"dark ", std::nullopt, "no trimming"},
      {"", std::nullopt, "empty text"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(appearanceModeFromRaw(c.raw), c.expected) << c.why;
    // The round trip back to raw text is checked only for strings that parse.
    if (c.expected) {
      EXPECT_EQ(rawValue(*c.expected), c.raw) << c.why;
    }
  }
}

TEST(AppearanceMode, DarkPaletteFollowsTheSettingThenTheDesktop) {
  struct Case {
    AppearanceMode mode;
    SystemAppearance desktop;
    bool dark;
    const char* why;
  } cases[] = {
      {AppearanceMode::light, SystemAppearance::dark, false, "light ignores a dark desktop"},
      {AppearanceMode::dark, SystemAppearance::light, true, "dark ignores a light desktop"},
      {AppearanceMode::system, SystemAppearance::dark, true, "system follows a dark desktop"},
      {AppearanceMode::system, SystemAppearance::light, false, "system follows a light desktop"},
  };
  for (const Case& c : cases) EXPECT_EQ(usesDarkPalette(c.mode, c.desktop), c.dark) << c.why;
  // Only a forced mode imposes an appearance; system leaves it to the desktop.
  EXPECT_EQ(imposedAppearance(AppearanceMode::system), std::nullopt);
  EXPECT_EQ(imposedAppearance(AppearanceMode::dark), SystemAppearance::dark);
}

TEST(TumarlyDesktopPalette, ColoursAreOpaqueSrgbFromTheLowThreeBytes) {
  const QColor accent = paletteColor(TumarlyDesktopPalette::light.accent);
  EXPECT_EQ(accent, QColor(0x07, 0x5C, 0x87));
  EXPECT_EQ(accent.alpha(), 255);
  // A top byte of 0xFF must not become alpha; the colour stays opaque either way.
  EXPECT_EQ(paletteColor(0xFF172737), QColor(0x17, 0x27, 0x37)) << "the top byte is not alpha";
  EXPECT_NE(TumarlyDesktopPalette::light, TumarlyDesktopPalette::dark);
  // The two palettes differ overall, but navy is shared.
  EXPECT_EQ(TumarlyDesktopPalette::light.navy, TumarlyDesktopPalette::dark.navy);
}

TEST(DesktopAppearance, ForcedModesPickTheirPaletteAndColorReadsAField) {
  EXPECT_EQ(DesktopAppearance::forMode(AppearanceMode::dark).palette, TumarlyDesktopPalette::dark);
  EXPECT_EQ(DesktopAppearance::forMode(AppearanceMode::light).palette,
            TumarlyDesktopPalette::light);
  const DesktopAppearance dark{TumarlyDesktopPalette::dark};
  // The member pointer picks which field of the held palette is converted.
  EXPECT_EQ(dark.color(&TumarlyDesktopPalette::selection), QColor(0x29, 0x49, 0x5F));
}

}  // namespace
}  // namespace tumarly
