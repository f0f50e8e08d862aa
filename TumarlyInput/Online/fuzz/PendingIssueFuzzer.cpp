// The stored undelivered report: any bytes either decode or count as none; a decoded one has
// an id fit for a request header, and written again it reads the same.
#include <string>

#include "FuzzCheck.h"
#include "Online/PendingIssue.h"

using fuzz_check::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<tumarly::PendingIssue> pending =
      tumarly::PendingIssue::decode(fuzz_check::Bytes(data, size));
  if (!pending) return 0;
  Check(tumarly::IsLowerCaseUuid(pending->id), "the id is a lower-case UUID");
  for (char c : pending->id) Check(c != '\r' && c != '\n', "the id holds no line break");
  const std::string written = pending->encode();
  const std::optional<tumarly::PendingIssue> again = tumarly::PendingIssue::decode(written);
  Check(again.has_value() && *again == *pending, "written again it reads the same");
  return 0;
}
