/*
 * Test doubles: MakeID builds document IDs from one byte, FakeDocument records inserts and
 * deletions and reports the id and context the test sets, and FakeClock gives a time that the test
 * moves by hand.
 */
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "ustin/DocumentID.h"
#include "ustin/GuardedEditor.h"
#include "ustin/TextDocumentPort.h"

namespace ustin::testing {

// Only the first byte varies, so different n give different IDs.
inline DocumentID MakeID(std::uint8_t n) {
  DocumentID::Bytes bytes{};
  bytes[0] = n;
  bytes[DocumentID::kByteCount - 1] = 0xA5;
  return DocumentID(bytes);
}

// Records what reaches the client; its context is whatever the test says the client shows.
class FakeDocument : public TextDocumentPort {
 public:
  std::optional<DocumentID> id;
  std::optional<DocumentContext> shown;
  std::vector<std::u32string> inserted;
  int deletions = 0;

  std::optional<DocumentID> documentID() const override { return id; }
  std::optional<DocumentContext> context() const override { return shown; }
  void insert(std::u32string_view text) override { inserted.emplace_back(text); }
  void deleteBackward() override { ++deletions; }

  std::u32string written() const {
    std::u32string all;
    for (const auto& piece : inserted) all += piece;
    return all;
  }
};

class FakeClock {
 public:
  std::chrono::steady_clock::time_point now{std::chrono::seconds(1000)};
  GuardedEditor::Clock clock() {
    // The returned clock reads now through this, so later changes to now are seen, and the
    // FakeClock must outlive the clock.
    return [this] { return now; };
  }
};

}  // namespace ustin::testing
