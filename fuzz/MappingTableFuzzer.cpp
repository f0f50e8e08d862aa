// Mapping table: the same text through both engines' loaders. A table either loads or is
// refused with a message and leaves the engine as it was; every code of a loaded table is a
// code, and drawing and converting with it never fail.
#include <algorithm>

#include "FuzzCheck.h"
#include "MappingCore/MappingEngine.h"
#include "tumarly_text/Utf.h"
#include "ustin/MappingEngine.h"

using desktop_core::WideText;
using fuzz_check::Check;

namespace {

// Caps how many codes each input exercises; every checked code is drawn once in each script and
// each drawing is converted to every script, so the work grows with this number times the square
// of the script count.
constexpr std::size_t kCheckedCodes = 64;
constexpr std::u32string_view kPairs = U"LATIN\t61\t308\tE4\nCYRILLIC\t438\t306\t439\n";

// A table the core engine refuses must come back with a non-empty message and no table held; only
// an accepted table goes on to the drawing and conversion checks.
void CheckCore(std::string_view table) {
  desktop_core::MappingEngine engine;
  WideText error;
  if (!engine.LoadText(table, &error)) {
    Check(!error.empty(), "a refused table has a message");
    Check(!engine.HasTable(), "a refused table leaves the engine empty");
    return;
  }
  const std::vector<WideText> codes = engine.Codes();
  Check(!codes.empty(), "a loaded table has codes");
  WideText typed;
  for (std::size_t i = 0; i < std::min(codes.size(), kCheckedCodes); ++i) {
    Check(engine.IsCode(codes[i]), "every code of the table is a code");
    // The checked codes are joined with no separator, so the final drawing and reading-back see
    // codes run together, where the longest match may cross the join between two codes.
    typed += codes[i];
    for (desktop_core::Script from : text_core::kAllScripts) {
      const WideText drawn = engine.Render(codes[i], from);
      for (desktop_core::Script to : text_core::kAllScripts) {
        const desktop_core::ConversionResult result = engine.Convert(drawn, from, to);
        for (const desktop_core::ConversionIssue& issue : result.issues) {
          // Each reported issue must end within the converted text: an offset of 10 with a length
          // of 4 needs a text of at least 14 units.
          Check(issue.offset + issue.length <= result.text.size(), "issues lie in the text");
        }
      }
    }
  }
  // Both results are discarded; these calls only have to return without aborting, and CodeFor
  // reads back the Cyrillic drawing of the joined codes.
  engine.Render(typed, desktop_core::Script::latin);
  engine.CodeFor(engine.Render(typed, desktop_core::Script::cyrillic));
}

// Input that is not valid UTF-8 is skipped. The module engine refuses a table by throwing
// LinguisticError from its constructor, and that error must carry a description.
void CheckModule(std::string_view table) {
  const auto scalars = text_core::Utf8ToScalars(table);
  if (!scalars) return;
  try {
    const ustin::MappingEngine engine(*scalars, kPairs);
    std::u32string typed;
    for (std::size_t i = 0; i < std::min(engine.codes().size(), kCheckedCodes); ++i) {
      typed += engine.codes()[i];
      for (ustin::Script from : text_core::kAllScripts) {
        const std::u32string drawn = engine.render(engine.codes()[i], from);
        for (ustin::Script to : text_core::kAllScripts) engine.convert(drawn, from, to);
      }
    }
    engine.render(typed, ustin::Script::latin);
  } catch (const ustin::LinguisticError& error) {
    Check(!error.errorDescription().empty(), "a refused table has a message");
  }
}

}  // namespace

// Each engine gets the same bytes, but nothing compares the two outcomes; each loader is held only
// to its own invariants.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view table = fuzz_check::Bytes(data, size);
  CheckCore(table);
  CheckModule(table);
  return 0;
}
