#pragma once

#include <cstddef>
#include <limits>

namespace platform {

// A span of a client's text in UTF-16 code units, as input clients count it. A location of
// `notFound` means "no such range" (no marked text) or, passed in, "wherever you see fit".
struct TextRange {
  static constexpr std::size_t notFound = std::numeric_limits<std::size_t>::max();

  std::size_t location = notFound;
  std::size_t length = 0;

  constexpr bool found() const { return location != notFound; }
  // Found and at least one unit long: how clients tell that marked text is on show.
  constexpr bool showsText() const { return found() && length > 0; }
  constexpr std::size_t end() const { return location + length; }
  constexpr bool intersects(const TextRange& other) const {
    return found() && other.found() && location < other.end() && other.location < end();
  }
  bool operator==(const TextRange&) const = default;
};

// A rectangle in desktop coordinates: logical pixels, origin at the top left of the virtual
// desktop, y growing downwards (X11 root-window and Qt screen coordinates).
struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  constexpr double right() const { return x + width; }
  constexpr double bottom() const { return y + height; }
  constexpr Rect grownBy(double d) const { return {x - d, y - d, width + 2 * d, height + 2 * d}; }
  constexpr bool intersects(const Rect& o) const {
    return width > 0 && height > 0 && o.width > 0 && o.height > 0 && x < o.right() &&
           o.x < right() && y < o.bottom() && o.y < bottom();
  }
  bool operator==(const Rect&) const = default;
};

// One screen: its whole frame and the part windows may use (without panels and docks).
struct Screen {
  Rect frame;
  Rect visibleFrame;
};

}  // namespace platform
