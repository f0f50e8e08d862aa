#pragma once

#include <QUrl>
#include <vector>

#include "SettingsWindow/UrlOpener.h"

namespace tumarly::testing {

// Records the addresses instead of starting a browser.
class FakeUrlOpener final : public UrlOpener {
 public:
  std::vector<QUrl> opened;
  bool succeeds = true;

  bool open(const QUrl& url) override {
    opened.push_back(url);
    return succeeds;
  }
};

}  // namespace tumarly::testing
