#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace platform {

class DefaultsValue;

using DefaultsData = std::vector<std::uint8_t>;
using DefaultsDate = std::chrono::system_clock::time_point;
using DefaultsDictionary = std::map<std::string, DefaultsValue, std::less<>>;
using DefaultsArray = std::vector<DefaultsValue>;

// One stored value with its kind. The kind is kept exactly: an integer is never read back
// as a Boolean or a double, so a reader that asks for the wrong kind finds nothing.
class DefaultsValue {
 public:
  enum class Kind : int {
    boolean = 1,
    integer = 2,
    real = 3,
    string = 4,
    data = 5,
    date = 6,
    dictionary = 7,
    array = 8
  };
  using Storage = std::variant<bool, std::int64_t, double, std::string, DefaultsData, DefaultsDate,
                               DefaultsDictionary, DefaultsArray>;

  DefaultsValue() : storage_(false) {}
  DefaultsValue(bool value) : storage_(value) {}
  template <class Integer>
  requires(std::is_integral_v<Integer> && !std::is_same_v<Integer, bool> &&
           !std::is_same_v<Integer, char>) DefaultsValue(Integer value)
      : storage_(static_cast<std::int64_t>(value)) {}
  DefaultsValue(double value) : storage_(value) {}
  DefaultsValue(std::string value) : storage_(std::move(value)) {}
  DefaultsValue(std::string_view value) : storage_(std::string(value)) {}
  DefaultsValue(const char* value) : storage_(std::string(value)) {}
  DefaultsValue(DefaultsData value) : storage_(std::move(value)) {}
  DefaultsValue(DefaultsDate value) : storage_(value) {}
  DefaultsValue(DefaultsDictionary value) : storage_(std::move(value)) {}
  DefaultsValue(DefaultsArray value) : storage_(std::move(value)) {}

  // Data from bytes held in a string (UTF-8 JSON, a TSV text).
  static DefaultsValue data(std::string_view bytes) {
    return DefaultsValue(DefaultsData(bytes.begin(), bytes.end()));
  }

  Kind kind() const { return static_cast<Kind>(storage_.index() + 1); }
  const Storage& storage() const { return storage_; }

  // The value when it is of the asked kind, else nothing.
  template <class T>
  const T* get() const {
    return std::get_if<T>(&storage_);
  }
  const bool* boolean() const { return get<bool>(); }
  const std::int64_t* integer() const { return get<std::int64_t>(); }
  const double* real() const { return get<double>(); }
  const std::string* string() const { return get<std::string>(); }
  const DefaultsData* data() const { return get<DefaultsData>(); }
  const DefaultsDate* date() const { return get<DefaultsDate>(); }
  const DefaultsDictionary* dictionary() const { return get<DefaultsDictionary>(); }
  const DefaultsArray* array() const { return get<DefaultsArray>(); }

  bool operator==(const DefaultsValue& other) const { return storage_ == other.storage_; }

 private:
  Storage storage_;
};

// The nested encoding of dictionaries and arrays inside one stored row. Decoding refuses
// any malformed, truncated or too deeply nested input.
namespace defaults_encoding {
inline constexpr int kMaxDepth = 32;
std::string encode(const DefaultsValue& value);
std::optional<DefaultsValue> decode(std::string_view bytes);
}  // namespace defaults_encoding

}  // namespace platform
