// The strict UTF-8 test and the canonical form of a recognised text.
#pragma once

#include <string>
#include <string_view>

#include "Export.h"

namespace dybys {

struct Decoded {
  bool valid = false;
  bool cyrillic = false;  // a code point of U+0400-U+052F occurs
};

// Strict UTF-8 that is safe to type into a document: no overlong forms, surrogates or code
// points above U+10FFFF, and no control characters but TAB, LF and CR. C1 controls and the
// bidirectional embedding, override and isolate controls fail as well, since they would
// silently reorder or hide what the user dictated.
DYBYS_EXPORT Decoded Decode(std::string_view text);
DYBYS_EXPORT bool ValidUtf8(std::string_view text);
// `out` becomes `raw` without its leading and trailing TAB, LF, CR and spaces. False for a
// text that fails the strict test or holds something other than blanks but no Cyrillic.
DYBYS_EXPORT bool Canonical(std::string_view raw, std::string& out);

}  // namespace dybys
