// The stored keyboard choices: any bytes either decode or are refused; decoded choices give a
// layout in force for every script whose bindings can be looked up at every key, and written
// again they read the same.
#include <fstream>
#include <iterator>
#include <string>

#include "FuzzCheck.h"
#include "Settings/DesktopKeyboardPreferences.h"
#include "tumarly_text/Utf.h"
#include "ustin/MappingEngine.h"

using fuzz_check::Check;
using tumarly::DesktopKeyboardLayout;
using tumarly::DesktopKeyboardPreferences;
using tumarly::Script;

namespace {

std::u32string SourceText(const char* path) {
  std::ifstream in(std::string(TUMARLY_SOURCE_DIR) + path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::optional<std::u32string> scalars = text_core::Utf8ToScalars(bytes);
  Check(in.good() || in.eof(), "the shipped table reads");
  Check(scalars.has_value() && !scalars->empty(), "the shipped table is UTF-8");
  return *scalars;
}

// The shipped mapping, which draws "@" bindings on the on-screen keyboard.
const ustin::MappingEngine& Engine() {
  static const ustin::MappingEngine engine(SourceText("/resources/Dictionary/phonetic.tsv"),
                                           SourceText("/UstinCore/Resources/canonical-pairs.tsv"));
  return engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<DesktopKeyboardPreferences> keyboard =
      DesktopKeyboardPreferences::decode(fuzz_check::Bytes(data, size));
  if (!keyboard) return 0;
  for (const Script script : {Script::arabic, Script::cyrillic, Script::latin}) {
    const DesktopKeyboardLayout* layout = keyboard->activeLayout(script);
    if (!layout) continue;
    Check(layout->isComplete(), "a layout in force has every key");
    for (std::size_t position = 0; position <= DesktopKeyboardLayout::kKeyCount; ++position) {
      for (const bool shifted : {false, true}) {
        for (const bool caps : {false, true}) {
          Check(layout->binding(position, shifted, caps, script).has_value() ==
                    (position < DesktopKeyboardLayout::kKeyCount),
                "every key and no other has a binding");
        }
        layout->display(position, shifted, script, &Engine());
      }
    }
  }
  const std::optional<std::string> written = keyboard->encode();
  Check(written.has_value(), "decoded choices can be written");
  Check(DesktopKeyboardPreferences::decode(*written) == keyboard,
        "written again they read the same");
  return 0;
}
