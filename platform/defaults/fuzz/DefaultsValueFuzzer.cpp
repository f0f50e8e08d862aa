// A stored row's nested value: any bytes either decode or are refused; a decoded value is
// written back in as many bytes as it was read from, and reads back as the same value.
#include <string>

#include "FuzzCheck.h"
#include "platform/defaults/DefaultsValue.h"

using fuzz_check::Check;
namespace encoding = platform::defaults_encoding;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<platform::DefaultsValue> value =
      encoding::decode(fuzz_check::Bytes(data, size));
  if (!value) return 0;
  const std::string written = encoding::encode(*value);
  Check(written.size() == size, "every byte read belongs to the value");
  const std::optional<platform::DefaultsValue> again = encoding::decode(written);
  Check(again.has_value(), "a written value reads");
  // Compared through their bytes, since a stored NaN is not equal to itself.
  Check(encoding::encode(*again) == written, "written again it reads the same");
  return 0;
}
