/*
 * Turns a DefaultsValue into a little-endian byte string and back. Encode writes a kind byte, then
 * either a fixed-width payload or a 32-bit length followed by the bytes, and recurses into
 * dictionaries and arrays. Decode walks the same layout through a Reader that keeps a position and
 * never reads past the end. The public decode also requires that every byte is consumed, and it
 * refuses nesting past kMaxDepth.
 */
#include <bit>
#include <cstring>

#include "platform/defaults/DefaultsValue.h"

namespace platform::defaults_encoding {
namespace {

// Least significant byte first: 0x01020304 is written as 04 03 02 01.
void PutU32(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(value >> shift));
}

void PutU64(std::string& out, std::uint64_t value) {
  for (int shift = 0; shift < 64; shift += 8) out.push_back(static_cast<char>(value >> shift));
}

// A 32-bit length prefix, then the raw bytes; Reader::bytes reads this back.
void PutBytes(std::string& out, std::string_view bytes) {
  PutU32(out, static_cast<std::uint32_t>(bytes.size()));
  out.append(bytes);
}

void Encode(std::string& out, const DefaultsValue& value) {
  // The kind byte is Kind's number (variant index plus one), which Decode switches on.
  out.push_back(static_cast<char>(value.kind()));
  struct Visitor {
    std::string& out;
    void operator()(bool v) const { out.push_back(v ? 1 : 0); }
    void operator()(std::int64_t v) const { PutU64(out, static_cast<std::uint64_t>(v)); }
    // The double's raw bit pattern is stored, so -0.0 and NaN payloads come back unchanged.
    void operator()(double v) const { PutU64(out, std::bit_cast<std::uint64_t>(v)); }
    void operator()(const std::string& v) const { PutBytes(out, v); }
    void operator()(const DefaultsData& v) const {
      PutBytes(out, std::string_view(reinterpret_cast<const char*>(v.data()), v.size()));
    }
    // Nanoseconds since the epoch in two's complement; a date before the epoch is negative and
    // returns through the int64 cast in Decode.
    void operator()(const DefaultsDate& v) const {
      PutU64(
          out,
          static_cast<std::uint64_t>(
              std::chrono::duration_cast<std::chrono::nanoseconds>(v.time_since_epoch()).count()));
    }
    // Keys follow the map's sorted order, so equal dictionaries encode to equal bytes.
    void operator()(const DefaultsDictionary& v) const {
      PutU32(out, static_cast<std::uint32_t>(v.size()));
      for (const auto& [key, item] : v) {
        PutBytes(out, key);
        Encode(out, item);
      }
    }
    void operator()(const DefaultsArray& v) const {
      PutU32(out, static_cast<std::uint32_t>(v.size()));
      for (const DefaultsValue& item : v) Encode(out, item);
    }
  };
  std::visit(Visitor{out}, value.storage());
}

class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}

  // decode uses this to refuse input with bytes left over after the value.
  bool done() const { return at_ == bytes_.size(); }
  std::size_t left() const { return bytes_.size() - at_; }

  std::optional<std::uint8_t> u8() {
    if (left() < 1) return std::nullopt;
    return static_cast<std::uint8_t>(bytes_[at_++]);
  }
  std::optional<std::uint32_t> u32() {
    if (left() < 4) return std::nullopt;
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
      value |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes_[at_++])) << (8 * i);
    return value;
  }
  std::optional<std::uint64_t> u64() {
    if (left() < 8) return std::nullopt;
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
      value |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(bytes_[at_++])) << (8 * i);
    return value;
  }
  std::optional<std::string_view> bytes() {
    const std::optional<std::uint32_t> size = u32();
    // The size is checked against what remains before slicing. The piece is a view into the input,
    // so it lives only as long as the caller's bytes.
    if (!size || left() < *size) return std::nullopt;
    const std::string_view piece = bytes_.substr(at_, *size);
    at_ += *size;
    return piece;
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

// The smallest encoding of one value: its kind byte and a Boolean's one byte.
constexpr std::size_t kMinValueBytes = 2;

std::optional<DefaultsValue> Decode(Reader& in, int depth) {
  // Depth is 0 for the top value, and each dictionary or array item adds one.
  if (depth > kMaxDepth) return std::nullopt;
  const std::optional<std::uint8_t> kind = in.u8();
  if (!kind) return std::nullopt;
  switch (static_cast<DefaultsValue::Kind>(*kind)) {
    case DefaultsValue::Kind::boolean: {
      const std::optional<std::uint8_t> v = in.u8();
      // Only 0 and 1 are accepted, so each Boolean has exactly one encoding.
      if (!v || *v > 1) return std::nullopt;
      return DefaultsValue(*v == 1);
    }
    case DefaultsValue::Kind::integer: {
      const std::optional<std::uint64_t> v = in.u64();
      if (!v) return std::nullopt;
      return DefaultsValue(static_cast<std::int64_t>(*v));
    }
    case DefaultsValue::Kind::real: {
      const std::optional<std::uint64_t> v = in.u64();
      if (!v) return std::nullopt;
      return DefaultsValue(std::bit_cast<double>(*v));
    }
    case DefaultsValue::Kind::string: {
      const std::optional<std::string_view> v = in.bytes();
      if (!v) return std::nullopt;
      return DefaultsValue(std::string(*v));
    }
    case DefaultsValue::Kind::data: {
      const std::optional<std::string_view> v = in.bytes();
      if (!v) return std::nullopt;
      return DefaultsValue::data(*v);
    }
    case DefaultsValue::Kind::date: {
      const std::optional<std::uint64_t> v = in.u64();
      if (!v) return std::nullopt;
      return DefaultsValue(DefaultsDate(std::chrono::duration_cast<DefaultsDate::duration>(
          std::chrono::nanoseconds(static_cast<std::int64_t>(*v)))));
    }
    case DefaultsValue::Kind::dictionary: {
      const std::optional<std::uint32_t> count = in.u32();
      // Each entry needs at least a 4-byte key length plus kMinValueBytes, so a count that cannot
      // fit in the remaining bytes is refused before any work: with 12 bytes left, at most 2
      // entries.
      if (!count || *count > in.left() / (4 + kMinValueBytes)) return std::nullopt;
      DefaultsDictionary dictionary;
      for (std::uint32_t i = 0; i < *count; ++i) {
        const std::optional<std::string_view> key = in.bytes();
        if (!key) return std::nullopt;
        std::optional<DefaultsValue> item = Decode(in, depth + 1);
        // A repeated key makes emplace fail, and the whole value is refused.
        if (!item || !dictionary.emplace(std::string(*key), std::move(*item)).second)
          return std::nullopt;
      }
      return DefaultsValue(std::move(dictionary));
    }
    case DefaultsValue::Kind::array: {
      const std::optional<std::uint32_t> count = in.u32();
      // The count is checked against the remaining bytes before reserve, so a forged count cannot
      // cause a huge allocation: 10 bytes left allow at most 5 items.
      if (!count || *count > in.left() / kMinValueBytes) return std::nullopt;
      DefaultsArray array;
      array.reserve(*count);
      for (std::uint32_t i = 0; i < *count; ++i) {
        std::optional<DefaultsValue> item = Decode(in, depth + 1);
        if (!item) return std::nullopt;
        array.push_back(std::move(*item));
      }
      return DefaultsValue(std::move(array));
    }
  }
  // A kind byte outside 1 to 8 matches no case and ends here.
  return std::nullopt;
}

}  // namespace

std::string encode(const DefaultsValue& value) {
  std::string out;
  Encode(out, value);
  return out;
}

std::optional<DefaultsValue> decode(std::string_view bytes) {
  Reader in(bytes);
  std::optional<DefaultsValue> value = Decode(in, 0);
  // A valid value followed by extra bytes still fails.
  if (!value || !in.done()) return std::nullopt;
  return value;
}

}  // namespace platform::defaults_encoding
