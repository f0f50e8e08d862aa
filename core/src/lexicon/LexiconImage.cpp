/*
 * Saves a built input lexicon as one binary image and restores it, so the lists need not be
 * rebuilt on each start. An image is a fixed-size header followed by a payload: the shared status
 * and note texts, every entry, the code order, the Latin index and the flattened rank tables, all
 * in native little-endian byte order. Write lays out the payload, then Seal stamps the header with
 * the program and list digests and with digests of payload and header. Read accepts an image only
 * when that header matches the expected stamp and the payload parses exactly to its end; LoadIndex
 * tries the given images before building from the lists and caching the result.
 */
#include "lexicon/LexiconImage.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "lexicon/CandidateCore.h"
#include "lexicon/MappedFile.h"

namespace lexicon_image {
namespace {

using desktop_core::LexiconEntry;
using desktop_core::SharedText;
using desktop_core::WideText;

// Integers are copied in and out with memcpy in host order, so this is what makes the stored order
// little-endian.
static_assert(std::endian::native == std::endian::little, "images are stored little-endian");

#ifndef TUMARLY_PROGRAM_VERSION
#define TUMARLY_PROGRAM_VERSION "unversioned"
#endif
// Part of the program digest in StampFor, so an image stamped under another version string is
// rejected.
constexpr std::string_view kProgramVersion = TUMARLY_PROGRAM_VERSION;

constexpr std::uint64_t kDigestSeed = 0x9E3779B97F4A7C15ull;
constexpr std::uint64_t kDigestMultiplier = 0xC2B2AE3D27D4EB4Full;  // odd: a bijection

// Header fields, at these byte offsets.
constexpr std::size_t kFormatAt = 8;
constexpr std::size_t kHeaderSizeAt = 12;
constexpr std::size_t kProgramAt = 16;
constexpr std::size_t kListsAt = 24;
// Each of the kListCount list digests takes 8 bytes from kListsAt; the payload fields follow them.
constexpr std::size_t kPayloadSizeAt = kListsAt + 8 * kListCount;
constexpr std::size_t kPayloadDigestAt = kPayloadSizeAt + 8;
constexpr std::size_t kEntryCountAt = kPayloadDigestAt + 8;
// The header digest sits in the header's last 8 bytes and covers every byte before it.
constexpr std::size_t kHeaderDigestAt = kHeaderBytes - 8;
static_assert(kEntryCountAt + 8 <= kHeaderDigestAt);

// Bits of the single flags byte per entry; ReadEntry rejects any other bit.
enum EntryFlag : std::uint8_t { kPinned = 1, kConfirmed = 2, kPhrase = 4 };

// One digest round: mix in a 64-bit word, multiply, then rotate left by 29 bits.
std::uint64_t Step(std::uint64_t h, std::uint64_t word) {
  return std::rotl((h ^ word) * kDigestMultiplier, 29);
}

// Appends values to a growing byte string in host byte order; Bytes gives access so the header can
// be patched in place afterwards.
class Writer {
 public:
  void U8(std::uint8_t value) { out_.push_back(static_cast<char>(value)); }
  void U32(std::uint32_t value) { Raw(&value, sizeof value); }
  void U64(std::uint64_t value) { Raw(&value, sizeof value); }
  // A text is its length in UTF-16 units as 4 bytes, then the units; e.g. a 3-unit code takes 4 +
  // 6 = 10 bytes.
  void Text(desktop_core::WideView text) {
    U32(static_cast<std::uint32_t>(text.size()));
    Raw(text.data(), text.size() * sizeof(char16_t));
  }
  // A counted list: a 4-byte count, then the words.
  void Words(const std::vector<std::uint32_t>& words) {
    U32(static_cast<std::uint32_t>(words.size()));
    Raw(words.data(), words.size() * sizeof(std::uint32_t));
  }
  std::string& Bytes() { return out_; }

 private:
  void Raw(const void* data, std::size_t size) {
    out_.append(static_cast<const char*>(data), size);
  }
  std::string out_;
};

// Reads the payload front to back; every read checks what is left first, and a failed read
// fails every later one.
class Reader {
 public:
  explicit Reader(std::span<const std::byte> bytes) : bytes_(bytes) {}

  bool Ok() const { return ok_; }
  bool AtEnd() const { return ok_ && at_ == bytes_.size(); }
  std::uint8_t U8() {
    std::uint8_t value = 0;
    Raw(&value, sizeof value);
    return value;
  }
  std::uint32_t U32() {
    std::uint32_t value = 0;
    Raw(&value, sizeof value);
    return value;
  }
  // The length is checked before allocating, so a damaged length cannot request a huge text; on
  // failure the result is empty and the reader stays failed.
  WideText Text() {
    const std::size_t size = U32();
    if (!Fits(size, sizeof(char16_t))) return {};
    WideText text(size, u'\0');
    Raw(text.data(), size * sizeof(char16_t));
    return text;
  }
  // `count` words, or nothing when fewer are left.
  std::vector<std::uint32_t> Words(std::size_t count) {
    if (!Fits(count, sizeof(std::uint32_t))) return {};
    std::vector<std::uint32_t> words(count);
    Raw(words.data(), count * sizeof(std::uint32_t));
    return words;
  }
  std::vector<std::uint32_t> CountedWords() { return Words(U32()); }
  // Whether `count` items of at least `size` bytes each can still be there; reserving for
  // a count a damaged image claims is safe only after this.
  bool Fits(std::size_t count, std::size_t size) {
    // Dividing the bytes left by `size` avoids the overflow `count * size` could hit with a
    // damaged count; e.g. 100 bytes left and size 33 allow at most 3 items.
    if (ok_ && count > (bytes_.size() - at_) / size) ok_ = false;
    return ok_;
  }

 private:
  // Once failed, the reader stays failed and leaves `out` untouched, so values read after a
  // failure are zeros or empty texts.
  void Raw(void* out, std::size_t size) {
    if (!ok_ || bytes_.size() - at_ < size) {
      ok_ = false;
      return;
    }
    // memcpy is skipped for zero bytes, where `out` may be the data of an empty vector.
    if (size > 0) std::memcpy(out, bytes_.data() + at_, size);
    at_ += size;
  }

  std::span<const std::byte> bytes_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

// No bounds check here: called only once the header is known to be at least kHeaderBytes long.
std::uint64_t HeaderU64(std::span<const std::byte> bytes, std::size_t at) {
  std::uint64_t value = 0;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

std::uint32_t HeaderU32(std::span<const std::byte> bytes, std::size_t at) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

void PutU64(std::string& bytes, std::size_t at, std::uint64_t value) {
  std::memcpy(bytes.data() + at, &value, sizeof value);
}

std::span<const std::byte> AsBytes(std::string_view text) {
  return std::as_bytes(std::span<const char>(text.data(), text.size()));
}

// Only these five statuses are accepted from an image; any other status text, kStatusTyped
// included, makes the entry invalid.
bool KnownStatus(desktop_core::WideView status) {
  return status == desktop_core::kStatusPending || status == desktop_core::kStatusReviewed ||
         status == desktop_core::kStatusUser || status == desktop_core::kStatusCyrillic ||
         status == desktop_core::kStatusAttested;
}

// The statuses and source notes of the words, each text once: tens of thousands of words share
// about a thousand of them. A word stores the numbers of its two.
class SharedTexts {
 public:
  // Numbers are handed out in first-seen order, so statuses user, reviewed, user get 0, 1, 0. The
  // map keys are views into the caller's texts and texts_ keeps pointers to them, so those texts
  // must outlive this table and stay in place.
  std::uint32_t Number(const WideText& text) {
    const auto [found, added] =
        numbers_.try_emplace(text, static_cast<std::uint32_t>(texts_.size()));
    if (added) texts_.push_back(&text);
    return found->second;
  }
  // Writes the texts in number order, so a text's position in the table is its number.
  void Write(Writer& out) const {
    out.U32(static_cast<std::uint32_t>(texts_.size()));
    for (const WideText* text : texts_) out.Text(*text);
  }

 private:
  std::unordered_map<desktop_core::WideView, std::uint32_t> numbers_;
  std::vector<const WideText*> texts_;
};

// A word's status and note, as numbers into the shared texts.
struct SharedNumbers {
  std::uint32_t status;
  std::uint32_t note;
};

void WriteEntry(Writer& out, const LexiconEntry& entry, SharedNumbers numbers) {
  for (const WideText* field : {&entry.code, &entry.arabic, &entry.cyrillic, &entry.latin}) {
    out.Text(*field);
  }
  out.U32(numbers.status);
  out.U32(numbers.note);
  out.U32(entry.priority);
  // Absent is stored as 0; the kConfirmed flag is what tells it apart from a stored priority of 0.
  out.U32(entry.xinjiangPriority.value_or(0));
  out.U8(static_cast<std::uint8_t>((entry.pinned ? kPinned : 0) |
                                   (entry.xinjiangPriority ? kConfirmed : 0) |
                                   (entry.attestedPhrase ? kPhrase : 0)));
}

// The texts words share, or nothing when the table runs past the image.
std::optional<std::vector<SharedText>> ReadSharedTexts(Reader& in) {
  const std::size_t count = in.U32();
  // Each text takes at least its 4-byte length, which bounds `count` before reserving.
  if (!in.Fits(count, sizeof(std::uint32_t))) return std::nullopt;
  std::vector<SharedText> texts;
  texts.reserve(count);
  for (std::size_t i = 0; i < count; ++i) texts.emplace_back(in.Text());
  if (!in.Ok()) return std::nullopt;
  return texts;
}

std::optional<LexiconEntry> ReadEntry(Reader& in, const std::vector<SharedText>& shared) {
  LexiconEntry entry;
  for (WideText* field : {&entry.code, &entry.arabic, &entry.cyrillic, &entry.latin}) {
    *field = in.Text();
  }
  // Every field is read before anything is checked; after a failed read they hold zeros, and the
  // single Ok check below catches it.
  const std::uint32_t status = in.U32();
  const std::uint32_t note = in.U32();
  entry.priority = in.U32();
  const std::uint32_t confirmed = in.U32();
  const std::uint8_t flags = in.U8();
  // The numbers must index the shared table, and only known flag bits may be set.
  if (!in.Ok() || status >= shared.size() || note >= shared.size() ||
      (flags & ~(kPinned | kConfirmed | kPhrase)) != 0) {
    return std::nullopt;
  }
  entry.status = shared[status];
  entry.provenance = shared[note];
  // The lists' own rules for a code and a status, so that nothing read here is a word the
  // lists could not have held.
  if (!candidate_core::ValidCode(entry.code) || !KnownStatus(entry.status)) return std::nullopt;
  entry.pinned = (flags & kPinned) != 0;
  if ((flags & kConfirmed) != 0) entry.xinjiangPriority = confirmed;
  entry.attestedPhrase = (flags & kPhrase) != 0;
  return entry;
}

// The smallest an entry can be stored in: four empty texts, the numbers of its status and its
// note, two words and the flags.
constexpr std::size_t kMinEntryBytes = 4 * 4 + 2 * 4 + 2 * 4 + 1;

// The size check comes first so every fixed-offset read below stays in bounds, and the header
// digest is verified before any header field is trusted. The stamp then rejects images of another
// program or other lists, and the payload's stored size and digest must match its actual bytes.
bool HeaderFits(std::span<const std::byte> bytes, const ImageStamp& stamp) {
  if (bytes.size() < kHeaderBytes) return false;
  if (std::memcmp(bytes.data(), kMagic.data(), kMagic.size()) != 0) return false;
  if (HeaderU64(bytes, kHeaderDigestAt) != Digest(bytes.first(kHeaderDigestAt))) return false;
  if (HeaderU32(bytes, kFormatAt) != kFormatVersion ||
      HeaderU32(bytes, kHeaderSizeAt) != kHeaderBytes) {
    return false;
  }
  ImageStamp stored{.program = HeaderU64(bytes, kProgramAt), .lists = {}};
  for (std::size_t i = 0; i < kListCount; ++i) {
    stored.lists[i] = HeaderU64(bytes, kListsAt + 8 * i);
  }
  if (stored != stamp) return false;
  const std::span<const std::byte> payload = bytes.subspan(kHeaderBytes);
  // The entry count is also capped at kMaxImageWords, so Read never works from a larger one.
  return HeaderU64(bytes, kPayloadSizeAt) == payload.size() &&
         HeaderU64(bytes, kPayloadDigestAt) == Digest(payload) &&
         HeaderU64(bytes, kEntryCountAt) <= kMaxImageWords;
}

}  // namespace

std::uint64_t Digest(std::span<const std::byte> bytes) {
  // Seeding with the length keeps apart inputs that differ only by trailing zero bytes, since the
  // tail is zero-padded.
  std::uint64_t h = kDigestSeed ^ bytes.size();
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + i, sizeof word);
    h = Step(h, word);
  }
  std::uint64_t tail = 0;
  // The last 1 to 7 bytes fill the low end of a zeroed word; e.g. 11 bytes give one full word and
  // a 3-byte tail. When the length is a multiple of 8, a zero tail word is still mixed in.
  if (i < bytes.size()) std::memcpy(&tail, bytes.data() + i, bytes.size() - i);
  h = Step(h, tail);
  // The final mix spreads every bit; it is a bijection, so it keeps any difference.
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  return h;
}

std::uint64_t Digest(std::string_view bytes) { return Digest(AsBytes(bytes)); }

ImageStamp StampFor(std::string_view review, std::string_view source, std::string_view frequency,
                    std::string_view xinjiang) {
  // The program part covers both the version string and the format number, joined by a slash.
  const std::string program = std::string(kProgramVersion) + '/' + std::to_string(kFormatVersion);
  return {.program = Digest(program),
          .lists = {Digest(review), Digest(source), Digest(frequency), Digest(xinjiang)}};
}

// The order and each script's rank table are written without counts; Read takes their lengths from
// the entry count in the header.
std::string Write(const desktop_core::InputLexicon& index, const ImageStamp& stamp) {
  const std::vector<LexiconEntry>& entries = index.Dictionary().Entries();
  Writer out;
  // A zeroed header placeholder goes first so the payload starts at kHeaderBytes; the header is
  // filled in only once the payload is complete.
  out.Bytes().assign(kHeaderBytes, '\0');
  SharedTexts shared;
  // All texts are numbered before the table is written, because the table must come before the
  // entries that refer to it.
  std::vector<SharedNumbers> numbers;
  numbers.reserve(entries.size());
  for (const LexiconEntry& entry : entries) {
    numbers.push_back({shared.Number(entry.status), shared.Number(entry.provenance)});
  }
  shared.Write(out);
  for (std::size_t i = 0; i < entries.size(); ++i) WriteEntry(out, entries[i], numbers[i]);
  for (std::size_t position : index.Order()) out.U32(static_cast<std::uint32_t>(position));
  out.U32(static_cast<std::uint32_t>(index.LatinIndex().size()));
  // Each Latin index item is its key text followed by the entry position.
  for (const desktop_core::LatinIndexEntry& item : index.LatinIndex()) {
    out.Text(item.key);
    out.U32(static_cast<std::uint32_t>(item.position));
  }
  const desktop_core::PrefixRankIndex::Flat ranks = index.Ranks().Flatten();
  for (const std::vector<std::uint32_t>& script : ranks.ranks) {
    for (std::uint32_t rank : script) out.U32(rank);
  }
  out.Words(ranks.runs);
  out.Words(ranks.pool);

  std::string& bytes = out.Bytes();
  std::memcpy(bytes.data(), kMagic.data(), kMagic.size());
  const std::uint32_t format = kFormatVersion;
  const std::uint32_t headerBytes = kHeaderBytes;
  std::memcpy(bytes.data() + kFormatAt, &format, sizeof format);
  std::memcpy(bytes.data() + kHeaderSizeAt, &headerBytes, sizeof headerBytes);
  PutU64(bytes, kEntryCountAt, entries.size());
  // Seal goes last, since its digests cover the header fields written just above.
  Seal(bytes, stamp);
  return std::move(bytes);
}

// Can be applied to an existing image: it writes the stamp, then the payload size and digest, and
// the header digest last because it covers all of them.
void Seal(std::string& image, const ImageStamp& stamp) {
  PutU64(image, kProgramAt, stamp.program);
  for (std::size_t i = 0; i < kListCount; ++i) PutU64(image, kListsAt + 8 * i, stamp.lists[i]);
  const std::span<const std::byte> payload = AsBytes(image).subspan(kHeaderBytes);
  PutU64(image, kPayloadSizeAt, payload.size());
  PutU64(image, kPayloadDigestAt, Digest(payload));
  PutU64(image, kHeaderDigestAt, Digest(AsBytes(image).first(kHeaderDigestAt)));
}

bool Read(std::span<const std::byte> bytes, const ImageStamp& stamp,
          desktop_core::InputLexicon& index) {
  if (!HeaderFits(bytes, stamp)) return false;
  const std::size_t count = HeaderU64(bytes, kEntryCountAt);
  Reader in(bytes.subspan(kHeaderBytes));

  const std::optional<std::vector<SharedText>> shared = ReadSharedTexts(in);
  // Each entry takes at least kMinEntryBytes (33 bytes), so the header's count is checked against
  // the bytes left before reserving.
  if (!shared || !in.Fits(count, kMinEntryBytes)) return false;
  std::vector<LexiconEntry> entries;
  entries.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::optional<LexiconEntry> entry = ReadEntry(in, *shared);
    if (!entry) return false;
    entries.push_back(std::move(*entry));
  }
  // The order has no count of its own: exactly one position per entry.
  const std::vector<std::uint32_t> order32 = in.Words(count);
  const std::size_t latinCount = in.U32();
  // Each Latin item is at least a 4-byte key length and a 4-byte position, hence 8.
  if (!in.Fits(latinCount, 8)) return false;
  std::vector<desktop_core::LatinIndexEntry> latin;
  latin.reserve(latinCount);
  for (std::size_t i = 0; i < latinCount; ++i) {
    WideText key = in.Text();
    const std::uint32_t position = in.U32();
    latin.push_back({std::move(key), position});
  }
  desktop_core::PrefixRankIndex::Flat ranks;
  // One rank table per script, each as long as the entry count.
  for (std::vector<std::uint32_t>& script : ranks.ranks) script = in.Words(count);
  ranks.runs = in.CountedWords();
  ranks.pool = in.CountedWords();
  // AtEnd is false after any failed read as well as when bytes are left over, so one check covers
  // both.
  if (!in.AtEnd()) return false;

  // Positions are widened from their stored 32 bits; Restore has the last word on whether the
  // parts fit together.
  std::vector<std::size_t> order(order32.begin(), order32.end());
  return index.Restore(desktop_core::Lexicon(std::move(entries)), std::move(order),
                       std::move(latin), std::move(ranks));
}

// Returns where the index came from, or nothing when no image is accepted and building fails.
std::optional<IndexSource> LoadIndex(const ImageStamp& stamp,
                                     std::span<const std::filesystem::path> images,
                                     const std::filesystem::path& cache,
                                     const std::function<bool(desktop_core::InputLexicon&)>& build,
                                     desktop_core::InputLexicon& index) {
  // Images are tried in the given order and the first accepted one wins; empty paths are skipped.
  for (const std::filesystem::path& path : images) {
    if (path.empty()) continue;
    const MappedFile file(path);
    if (Read(file.Bytes(), stamp, index)) return IndexSource::image;
  }
  if (!build(index)) return std::nullopt;
  // The cache is written only after a successful build and only when a cache path was given.
  if (!cache.empty()) WriteAtomically(cache, Write(index, stamp));
  return IndexSource::lists;
}

}  // namespace lexicon_image
