#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tumarly_text/Script.h"

namespace tumarly {

class DesktopCandidates;

// A worker's transcript made fit for the core's voice preview, which refuses any unit below
// U+0020 and more than 8,192 units at once: a long or multi-line transcript would otherwise
// be lost whole.
namespace dictation_transcript {

// The most UTF-16 units converted at once; well inside the core's limit.
inline constexpr std::size_t kPieceUnits = 4'096;

// Each run of TAB, CR and LF becomes one space; other C0 controls, C1 controls and the
// bidirectional controls are dropped.
std::u16string cleaned(std::u16string_view transcript);

// Consecutive pieces of at most `limit` units that join back into the text; each cut falls
// after a space when the piece has one, and never inside a surrogate pair.
std::vector<std::u16string_view> pieces(std::u16string_view text, std::size_t limit = kPieceUnits);

// The transcript (UTF-8) in the three scripts: cleaned, converted piece by piece, joined.
// Nothing when it is not UTF-8, is empty once cleaned, or a piece does not convert.
std::optional<std::map<text_core::Script, std::string>> voicePreview(DesktopCandidates& service,
                                                                     std::string_view transcript);

}  // namespace dictation_transcript
}  // namespace tumarly
