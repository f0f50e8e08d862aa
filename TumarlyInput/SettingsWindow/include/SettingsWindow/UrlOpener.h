#pragma once

#include <QUrl>

namespace tumarly {

// Opens an address in the user's browser. Tests record the addresses instead.
class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // False when the desktop could not hand the address to a browser.
  virtual bool open(const QUrl& url) = 0;
};

// QDesktopServices::openUrl, which asks xdg-open.
class DesktopUrlOpener final : public UrlOpener {
 public:
  bool open(const QUrl& url) override;
};

}  // namespace tumarly
