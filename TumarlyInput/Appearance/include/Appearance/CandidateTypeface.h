#pragma once

#include <QFont>
#include <QString>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string_view>

#include "tumarly_text/Script.h"

namespace tumarly {

// One row of the typeface table. Sizes are logical pixels.
struct CandidateTypefaceRow {
  std::uint32_t id;
  std::string_view familyName;
  std::string_view displayName;
  std::string_view postScriptName;
  std::string_view fontFile;  // inside the bundle's Fonts folder; empty for the system font
  int size;
  int rowHeight;
};

inline constexpr std::uint32_t kSystemTypeface = 0;
inline constexpr std::uint32_t kArabicDefaultTypeface = 1;

// The typeface table; row 0 is the desktop's own font, whose name columns find nothing.
inline constexpr std::array<CandidateTypefaceRow, 8> kCandidateTypefaces = {{
    {0, "", "Segoe UI", "", "", 17, 34},
    {1, "Scheherazade New Medium", "Scheherazade New Medium", "ScheherazadeNew-Medium",
     "ScheherazadeNew-Medium.ttf", 23, 42},
    {2, "Noto Sans Arabic", "Noto Sans Arabic", "NotoSansArabic-Regular", "NotoSansArabic.ttf", 21,
     40},
    {3, "Noto Naskh Arabic", "Noto Naskh Arabic", "NotoNaskhArabic-Regular", "NotoNaskhArabic.ttf",
     23, 42},
    {4, "UKIJ Tuz Tom", "UKIJ Tuz Tom", "UKIJTuzTom", "UKIJTuT.ttf", 21, 40},
    {5, "UKIJ Tuz Kitab", "UKIJ Tuz Kitab", "UKIJTuzKitab", "UKIJTuzK.ttf", 21, 40},
    {6, "Noto Sans", "Noto Sans", "NotoSans-Regular", "NotoSans.ttf", 18, 34},
    {7, "Noto Serif", "Noto Serif", "NotoSerif-Regular", "NotoSerif.ttf", 18, 34},
}};

// The fonts of the table that registered for the process, by id, with the family names the
// font database gave each file.
struct RegisteredTypefaces {
  std::set<std::uint32_t> ids;
  std::map<std::uint32_t, QString> families;
};

// Registers every font file of the table found in the folder; a missing or unreadable file leaves
// its id out. Needs a GUI application.
RegisteredTypefaces registerCandidateFonts(const QString& fontsFolder);

// A row of the typeface table chosen for a script.
struct CandidateTypeface {
  std::uint32_t id = kSystemTypeface;

  CandidateTypeface() = default;
  // The stored id when the script allows it; otherwise (nothing stored, a value outside 32 bits,
  // an id the script does not offer) the script's default: 1 for the Arabic-based script, 0 else.
  CandidateTypeface(text_core::Script script, std::optional<std::int64_t> saved);

  // The ids offered for a script, in the order the settings list them.
  static std::span<const std::uint32_t> choices(text_core::Script script);

  // Ids of 8 and above read row 0.
  const CandidateTypefaceRow& row() const;

  // The ids among 1 to 7 whose file in the bundle's Fonts folder registered; built once, on first
  // use, which needs a GUI application.
  static const std::set<std::uint32_t>& registered();

  // The candidate word font: this typeface at its size when it registered, else the desktop's
  // font of that size with medium weight.
  QFont wordFont() const;
  QFont wordFont(const RegisteredTypefaces& typefaces) const;

  friend bool operator==(const CandidateTypeface&, const CandidateTypeface&) = default;
};

}  // namespace tumarly
