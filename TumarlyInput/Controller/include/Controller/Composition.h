#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/input/InputClient.h"

namespace tumarly {

// The word being typed, as the client should show it.
struct Composition {
  // The phonetic code typed so far (letters, apostrophes, tildes, or the joined direct units).
  std::u32string codes;
  // Present when built from direct units of a direct layout; each unit is drawn on its own.
  std::optional<std::vector<std::u32string>> directUnits;
  // The text drawn from the code (or the units) in the chosen script: the marked text.
  std::u16string text;
  // The client's marked range after the text was drawn; nothing when nothing is marked.
  std::optional<platform::TextRange> markedRange;
  // The client's selection after the text was drawn.
  platform::TextRange selection;

  // Whether the client still shows this composition. `chromium`: the client composes the
  // Chromium way and its selection is not compared; with `requireText` off it is then not
  // asked for its text either.
  bool matches(const platform::InputClient& client, bool requireText, bool chromium) const;
};

}  // namespace tumarly
