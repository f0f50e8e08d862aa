/*
 * Shared bundle texts for the language tests, and a writer that stores them as the three resource
 * files.
 */
#pragma once

#include <fstream>
#include <string>
#include <string_view>

#include "tumarly_testing/TempFolder.h"
#include "tumarly_text/Utf.h"
#include "ustin/LanguageData.h"

namespace ustin::testing {

// A small table: enough letters for the fixture words; "ж" and Latin "i" left out on purpose.
inline constexpr std::u32string_view kMapping =
    U"# code\tcyrillic\tlatin\tarabic\n"
    U"a\tа\ta\tا\n"
    U"ae\tә\tä\tە\n"
    U"e\tе\te\tە\n"
    U"i\tі\tı\tى\n"
    U"k\tк\tk\tك\n"
    U"l\tл\tl\tل\n"
    U"m\tм\tm\tم\n"
    U"n\tн\tn\tن\n"
    U"q\tқ\tq\tق\n"
    U"s\tс\ts\tس\n"
    U"t\tт\tt\tت\n"
    U"u\tу\tu\tۋ\n"
    U"y\tы\ty\tى\n";

// Each row gives a script, then base, mark and composed scalar in hex, as SourceText reads them.
inline constexpr std::u32string_view kPairs = U"LATIN\t61\t308\tE4\nLATIN\t41\t308\tC4\n";

// Columns are code, Arabic-based, Cyrillic and Latin spelling, status and provenance, with each
// status used.
inline constexpr std::u32string_view kSessionWords =
    U"salem\tسالەم\tсәлем\tsälem\treviewed\tfixture\n"
    U"sa\tسا\tса\tsa\treviewed\tfixture\n"
    U"sau\tساۋ\tсау\tsau\tuser\tfixture\n"
    U"saq\tساق\tсақ\tsaq\tpending\tfixture\n";

// Writes UTF-8 in binary mode, so line ends stay as given. The folder must already exist.
inline void WriteBundle(const std::filesystem::path& folder, std::u32string_view mapping,
                        std::u32string_view pairs, std::u32string_view words) {
  std::ofstream(folder / "phonetic.tsv", std::ios::binary) << text_core::ScalarsToUtf8(mapping);
  std::ofstream(folder / "canonical-pairs.tsv", std::ios::binary)
      << text_core::ScalarsToUtf8(pairs);
  std::ofstream(folder / "review-words.tsv", std::ios::binary) << text_core::ScalarsToUtf8(words);
}

}  // namespace ustin::testing
