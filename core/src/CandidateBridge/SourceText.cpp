/*
 * Prepares source text for matching against lexicon spellings. ForMatching composes a base unit
 * and a following combining mark into one precomposed unit when the script's pair table lists
 * them. It also records where each view unit ends in the input, so matched view ranges map back to
 * input ranges. LoweredForMatching lowers that view, or skips building it when the text has no
 * mark.
 */
#include "CandidateBridge/SourceText.h"

#include "CandidateBridge/CandidatePlatform.h"
#include "tumarly_text/CharClass.h"

namespace source_text {

// Each row holds a script value, a base unit, a combining mark and the composed unit; FindPair
// compares the first field with the script's raw value.
const std::array<ComposePair, kComposePairCount> kComposePairs = {{
    {2, 0x0061, 0x0308, 0x00E4}, {2, 0x0041, 0x0308, 0x00C4}, {2, 0x006F, 0x0308, 0x00F6},
    {2, 0x004F, 0x0308, 0x00D6}, {2, 0x0075, 0x0308, 0x00FC}, {2, 0x0055, 0x0308, 0x00DC},
    {2, 0x0075, 0x0304, 0x016B}, {2, 0x0055, 0x0304, 0x016A}, {2, 0x0067, 0x0306, 0x011F},
    {2, 0x0047, 0x0306, 0x011E}, {2, 0x006E, 0x0303, 0x00F1}, {2, 0x004E, 0x0303, 0x00D1},
    {2, 0x0073, 0x0327, 0x015F}, {2, 0x0053, 0x0327, 0x015E}, {2, 0x0049, 0x0307, 0x0130},
    {1, 0x0435, 0x0308, 0x0451}, {1, 0x0415, 0x0308, 0x0401}, {1, 0x0438, 0x0306, 0x0439},
    {1, 0x0418, 0x0306, 0x0419},
}};

namespace {

const ComposePair* FindPair(std::uint32_t script, char16_t base, char16_t mark) {
  // The table is small, so a linear scan serves.
  for (const ComposePair& pair : kComposePairs) {
    if (pair.script == script && pair.base == base && pair.mark == mark) return &pair;
  }
  return nullptr;
}

}  // namespace

View ForMatching(desktop_core::WideView text, desktop_core::Script script) {
  View view;
  view.text.reserve(text.size());
  view.offsets.reserve(text.size() + 1);
  // offsets[k] is the input position where view unit k starts, giving one more entry than view
  // units; a listed base and mark yield one view unit with offsets {0, 2}.
  view.offsets.push_back(0);
  const auto raw = text_core::RawValue(script);
  std::size_t i = 0;
  while (i < text.size()) {
    if (i + 1 < text.size()) {
      // Marks start at U+0300, so a unit below it can never begin a pair's second half.
      const ComposePair* pair =
          text[i + 1] >= 0x300 ? FindPair(raw, text[i], text[i + 1]) : nullptr;
      // If another non-base mark follows, composing is skipped and both units are copied one by
      // one.
      const bool markFollows =
          i + 2 < text.size() && text[i + 2] > 0x2FF && text_core::IsNonBase(text[i + 2]);
      if (pair != nullptr && !markFollows) {
        view.text.push_back(static_cast<char16_t>(pair->composed));
        view.offsets.push_back(i + 2);
        i += 2;
        continue;
      }
    }
    view.text.push_back(text[i]);
    view.offsets.push_back(i + 1);
    ++i;
  }
  return view;
}

bool HasCombiningMark(desktop_core::WideView text) {
  for (char16_t unit : text) {
    // Only the basic combining-diacritics block is checked; every mark in the pair table lies
    // within it.
    if (unit >= 0x300 && unit <= 0x36F) return true;
  }
  return false;
}

desktop_core::WideText LoweredForMatching(desktop_core::WideView text,
                                          desktop_core::Script script) {
  // Most spellings have no mark; they skip building the view.
  if (!HasCombiningMark(text)) return candidate_platform::Lower(text, script);
  // Composing before lowering gives a decomposed spelling and its precomposed form the same key.
  return candidate_platform::Lower(ForMatching(text, script).text, script);
}

}  // namespace source_text
