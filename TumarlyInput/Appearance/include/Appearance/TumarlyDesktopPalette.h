#pragma once

#include <QColor>
#include <cstdint>

namespace tumarly {

// Ten colours written 0xRRGGBB, shared by the candidate panel, the dictation status panel and the
// settings window.
struct TumarlyDesktopPalette {
  std::uint32_t page;
  std::uint32_t surface;
  std::uint32_t ink;
  std::uint32_t muted;
  std::uint32_t line;
  std::uint32_t accent;
  std::uint32_t selection;
  std::uint32_t key;
  std::uint32_t keyInk;
  std::uint32_t navy;

  static const TumarlyDesktopPalette light;
  static const TumarlyDesktopPalette dark;

  friend bool operator==(const TumarlyDesktopPalette&, const TumarlyDesktopPalette&) = default;
};

inline constexpr TumarlyDesktopPalette TumarlyDesktopPalette::light = {
    0xF2F7FA, 0xFCFEFF, 0x132D41, 0x496477, 0xD4E3EB,
    0x075C87, 0xDDEFF9, 0xE9F1F6, 0x30546C, 0x0B3049};
inline constexpr TumarlyDesktopPalette TumarlyDesktopPalette::dark = {
    0x101C29, 0x172737, 0xF0F6FC, 0xACC1D0, 0x364D60,
    0x95DDF8, 0x29495F, 0x263A4D, 0xC6E0EE, 0x0B3049};

// An sRGB colour with alpha 1; the top byte of the value is ignored.
QColor paletteColor(std::uint32_t rgb);

}  // namespace tumarly
