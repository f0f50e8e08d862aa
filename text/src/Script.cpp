/*
 * Maps each of the three Script values to its short label text; any other value yields an empty
 * string.
 */
#include "tumarly_text/Script.h"

namespace text_core {

const char* ScriptLabel(Script script) {
  switch (script) {
    case Script::arabic:
      return "KZ-AR";
    case Script::cyrillic:
      return "KZ-CY";
    case Script::latin:
      return "KZ-LA*";
  }
  return "";
}

}  // namespace text_core
