// Lexicon image: whatever the bytes, reading either refuses them and leaves the index as it
// was, or gives an index that answers every search and writes an image that reads back to
// the same words. Each input is read as given and again with its digests mended, so that the
// checks behind the digests are reached too.
#include <algorithm>
#include <string>

#include "FuzzCheck.h"
#include "lexicon/LexiconImage.h"

using desktop_core::InputLexicon;
using desktop_core::WideView;
using fuzz_check::Check;

namespace {

constexpr std::size_t kCheckedCodes = 24;  // per input, so that big seeds stay quick
constexpr lexicon_image::ImageStamp kStamp = {.program = 1, .lists = {2, 3, 4, 5}};

std::span<const std::byte> AsBytes(const std::string& bytes) {
  return std::as_bytes(std::span(bytes.data(), bytes.size()));
}

void CheckRead(const std::string& bytes) {
  InputLexicon index;
  if (!lexicon_image::Read(AsBytes(bytes), kStamp, index)) {
    Check(index.Dictionary().Size() == 0 && index.Order().empty(),
          "a refused image leaves the index as it was");
    return;
  }
  const auto& entries = index.Dictionary().Entries();
  const std::size_t count = std::min(entries.size(), kCheckedCodes);
  for (std::size_t i = 0; i < count; ++i) {
    const desktop_core::WideText& code = entries[i * entries.size() / count].code;
    for (std::size_t length = 1; length <= code.size(); length += 2) {
      for (desktop_core::Script script : text_core::kAllScripts) {
        (void)index.Suggest(WideView(code).substr(0, length), 5, script, false, nullptr, u"", 0);
        (void)index.Suggest(WideView(code).substr(0, length), 5, script, false, nullptr, u"a", 0);
      }
    }
    Check(index.Find(code).has_value(), "every code read is found");
  }
  InputLexicon again;
  Check(lexicon_image::Read(AsBytes(lexicon_image::Write(index, kStamp)), kStamp, again),
        "the image of what was read reads back");
  Check(again.Dictionary().Entries() == entries && again.Order() == index.Order() &&
            again.LatinIndex() == index.LatinIndex(),
        "writing and reading again gives the same words and order");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(fuzz_check::Bytes(data, size));
  CheckRead(bytes);
  if (bytes.size() >= lexicon_image::kHeaderBytes) {
    std::string mended = bytes;
    lexicon_image::Seal(mended, kStamp);
    CheckRead(mended);
  }
  return 0;
}
