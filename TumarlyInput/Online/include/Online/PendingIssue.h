#pragma once
// The report sent last and not yet confirmed by a receipt: sending again with the same body
// repeats its id, so the service keeps the report once however often it is retried.

#include <optional>
#include <string>
#include <string_view>

#include "platform/defaults/DefaultsValue.h"

namespace tumarly {

struct PendingIssue {
  static constexpr std::string_view kKey = "issuePendingDelivery";

  std::string id;    // a random lower-case UUID, 36 characters: the idempotency key
  std::string body;  // the exact body of the send
  bool operator==(const PendingIssue&) const = default;

  // Stored as {"body": base64, "id": id}. Nothing for a value that does not decode (the
  // empty default included), and for an id that is not a lower-case UUID.
  static std::optional<PendingIssue> decode(std::string_view bytes);
  std::string encode() const;
};

// A fresh random UUID in lower-case text form.
std::string MakeLowerCaseUuid();
// Whether a text is a UUID in lower-case text form (8-4-4-4-12 hexadecimal digits).
bool IsLowerCaseUuid(std::string_view text);

}  // namespace tumarly
