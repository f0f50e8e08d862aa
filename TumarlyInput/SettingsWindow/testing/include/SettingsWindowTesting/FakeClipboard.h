#pragma once

#include <QString>

#include "SettingsWindow/Clipboard.h"

namespace tumarly::testing {

// A clipboard in memory; one that refuses keeps its old text, as a desktop clipboard that
// lost the copy would.
class FakeClipboard final : public Clipboard {
 public:
  QString contents;
  bool accepts = true;

  bool copy(const QString& text) override {
    if (accepts) contents = text;
    return contents == text;
  }
  QString text() const override { return contents; }
};

}  // namespace tumarly::testing
