/*
 * Parses a gettext binary catalog held in memory and collects its translations. ReadMoCatalog
 * picks the byte order by trying the magic word both ways, then reads the count and table offsets
 * from the header. It resolves each pair of descriptors through Words, which bounds-checks every
 * read. The empty msgid's translation is the header and only decides whether the charset is UTF-8.
 * Every other translation is split at NULs, so plural forms become separate entries.
 */
#include "MoCatalog.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace wordlists {
namespace {

constexpr std::uint32_t kMagic = 0x950412de;
constexpr std::size_t kHeaderBytes = 28;
constexpr std::size_t kDescriptorBytes = 8;  // length, offset
constexpr char kPluralSeparator = '\0';
constexpr std::string_view kCharsetKey = "charset=";
constexpr std::string_view kUtf8 = "utf-8";

class Words {
 public:
  Words(std::string_view bytes, bool swapped) : bytes_(bytes), swapped_(swapped) {}

  std::optional<std::uint32_t> At(std::size_t offset) const {
    // Written as a subtraction so that offset + 4 cannot overflow.
    if (offset > bytes_.size() || bytes_.size() - offset < 4) return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      // Unswapped reads little endian, so the bytes de 12 04 95 give 0x950412de.
      const std::size_t index = swapped_ ? i : 3 - i;
      value = (value << 8) | static_cast<unsigned char>(bytes_[offset + index]);
    }
    return value;
  }

  // The string that the descriptor at `offset` points to; gettext also stores a NUL after
  // it, which the length leaves out.
  std::optional<std::string_view> String(std::size_t offset) const {
    const auto length = At(offset);
    const auto start = At(offset + 4);
    // <= rather than <, because the string plus its trailing NUL must fit. A string ending exactly
    // at the end of the buffer is refused.
    if (!length || !start || *start > bytes_.size() || bytes_.size() - *start <= *length) {
      return std::nullopt;
    }
    return bytes_.substr(*start, *length);
  }

 private:
  std::string_view bytes_;
  bool swapped_;
};

bool DeclaresUtf8(std::string_view header) {
  std::string lowered(header);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const std::size_t key = lowered.find(kCharsetKey);
  // A catalog without a charset is ASCII, which UTF-8 reads as it is.
  if (key == std::string::npos) return true;
  // Only the exact text utf-8 right after charset= counts, compared in lowercase.
  return lowered.compare(key + kCharsetKey.size(), kUtf8.size(), kUtf8) == 0;
}

}  // namespace

std::optional<MoCatalog> ReadMoCatalog(std::string_view bytes) {
  if (bytes.size() < kHeaderBytes) return std::nullopt;
  const Words little(bytes, false);
  const Words big(bytes, true);
  const Words* words = nullptr;
  if (little.At(0) == kMagic) words = &little;
  if (big.At(0) == kMagic) words = &big;
  if (words == nullptr) return std::nullopt;

  // The 28-byte size check above guarantees that these three words exist.
  const std::uint32_t count = *words->At(8);
  const std::uint32_t originals = *words->At(12);
  const std::uint32_t translations = *words->At(16);
  MoCatalog catalog;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t step = static_cast<std::size_t>(i) * kDescriptorBytes;
    const auto original = words->String(originals + step);
    const auto translation = words->String(translations + step);
    // Any descriptor pointing outside the buffer rejects the whole catalog.
    if (!original || !translation) return std::nullopt;
    // The empty msgid marks the header entry, whose text is checked for its charset but not
    // collected.
    if (original->empty()) {
      if (!DeclaresUtf8(*translation)) return std::nullopt;
      continue;
    }
    std::size_t start = 0;
    while (true) {
      const std::size_t end = translation->find(kPluralSeparator, start);
      // substr clamps npos - start to the rest of the string, so the last form needs no special
      // case.
      catalog.translations.emplace_back(translation->substr(start, end - start));
      if (end == std::string_view::npos) break;
      start = end + 1;
    }
  }
  return catalog;
}

}  // namespace wordlists
