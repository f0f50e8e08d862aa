#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "suggestion/InputLexicon.h"

// The built-in lexicon and its index in one binary image, so that a start reads them back
// instead of parsing, merging and sorting the four lists again. An image is never trusted:
// its header, sizes, checksum and every position are checked before anything is taken.
namespace lexicon_image {

inline constexpr std::array<char, 8> kMagic = {'T', 'U', 'M', 'L', 'X', 'I', 'M', 'G'};
// Raised whenever the layout below or what the index holds changes.
inline constexpr std::uint32_t kFormatVersion = 2;
inline constexpr std::size_t kHeaderBytes = 96;
inline constexpr std::size_t kListCount = 4;  // review, source, frequency, Xinjiang
// Four full lists; a header claiming more is refused before anything is reserved.
inline constexpr std::size_t kMaxImageWords = kListCount * desktop_core::kMaxLexiconWords;
inline constexpr std::string_view kImageFileName = "lexicon.image";

// What an image was made from: the program's version and the four lists' bytes. An image
// with another stamp is stale.
struct ImageStamp {
  std::uint64_t program = 0;
  std::array<std::uint64_t, kListCount> lists{};
  bool operator==(const ImageStamp&) const = default;
};

// A 64-bit digest in which any change of one aligned 8-byte word changes the result, so a
// flipped byte is always caught.
std::uint64_t Digest(std::span<const std::byte> bytes);
std::uint64_t Digest(std::string_view bytes);

// The stamp of this program for the four lists, given as their UTF-8 bytes.
ImageStamp StampFor(std::string_view review, std::string_view source, std::string_view frequency,
                    std::string_view xinjiang);

// The image of `index`, which holds the built-in words alone.
std::string Write(const desktop_core::InputLexicon& index, const ImageStamp& stamp);

// Writes `stamp`, the payload's size and digest and the header's digest into `image` (at
// least kHeaderBytes long), leaving the rest of the header and the payload as they are.
void Seal(std::string& image, const ImageStamp& stamp);

// Fills `index` from `bytes` when they are a whole, undamaged image with `stamp`; false,
// leaving `index` as it was, otherwise.
bool Read(std::span<const std::byte> bytes, const ImageStamp& stamp,
          desktop_core::InputLexicon& index);

enum class IndexSource { lists, image };

// Fills `index` from the first of `images` (empty paths passed over) that holds an undamaged
// image with `stamp`. Otherwise `build` fills it from the lists, and when that succeeds and
// `cache` is given, the image of the result is written there for the next start (a failed
// write only costs that start its speed). Nothing when `build` fails.
std::optional<IndexSource> LoadIndex(const ImageStamp& stamp,
                                     std::span<const std::filesystem::path> images,
                                     const std::filesystem::path& cache,
                                     const std::function<bool(desktop_core::InputLexicon&)>& build,
                                     desktop_core::InputLexicon& index);

}  // namespace lexicon_image
