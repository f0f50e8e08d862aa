#pragma once

#include <QString>

namespace tumarly {

// The desktop's clipboard for plain text. A copy is read back, so a clipboard that did not
// take the text is reported rather than shown as copied.
class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // True when the clipboard holds exactly `text` afterwards.
  virtual bool copy(const QString& text) = 0;
  virtual QString text() const = 0;
};

// QGuiApplication's clipboard.
class DesktopClipboard final : public Clipboard {
 public:
  bool copy(const QString& text) override;
  QString text() const override;
};

}  // namespace tumarly
