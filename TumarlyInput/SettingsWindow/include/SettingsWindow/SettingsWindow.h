#pragma once

#include <QPointer>
#include <functional>
#include <map>
#include <memory>

#include "SettingsWindow/SettingsSection.h"
#include "SettingsWindow/SettingsView.h"

class QWidget;

namespace tumarly {

class SettingsModel;

// The program's one settings window: made on demand, reused while it is open, forgotten when
// it closes (with its model). Main thread only.
class SettingsWindow {
 public:
  // The window's size in logical pixels.
  static constexpr int kMinimumWidth = 650;
  static constexpr int kMinimumHeight = 565;
  static constexpr int kWidth = 730;
  static constexpr int kHeight = 650;
  static constexpr const char* kTitle = "Tumarly";

  static SettingsWindow& shared();

  // The page of a section, made each time the section is chosen in a window opened after
  // this. The General and Guide pages are built in; a section with no page shows nothing.
  void setPage(SettingsSection section, SettingsPageFactory factory);
  const SettingsPageFactory* page(SettingsSection section) const;

  // Shows the window, making it with a new model first when there is none; an open window
  // only comes to the front (it keeps the preview flag it was made with).
  void show(bool preview);

  // The window while it exists.
  SettingsView* window() const { return window_; }

  // Runs after the window closed and was forgotten (the preview program quits here).
  std::function<void()> onClosed;
  // Where new windows' models come from; SettingsModel::make when unset.
  std::function<std::unique_ptr<SettingsModel>(bool preview)> makeModel;

 private:
  void windowWillClose();

  std::map<SettingsSection, SettingsPageFactory> pages_;
  QPointer<SettingsView> window_;
};

}  // namespace tumarly
