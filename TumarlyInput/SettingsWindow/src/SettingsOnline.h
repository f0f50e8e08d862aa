#pragma once

#include <memory>

namespace platform {
class DefaultsStore;
}

namespace tumarly {

class ProductMetrics;
class DesktopOnline;

// The metrics store and the service client a new settings window works with: the shared
// ones over the standard store, or in preview ones of its own that store nothing.
struct SettingsOnline {
  std::shared_ptr<ProductMetrics> metrics;
  std::shared_ptr<DesktopOnline> online;

  static SettingsOnline make(bool preview, platform::DefaultsStore* defaults);
  // A new window appeared: the pending metrics batch goes, then the daily update check.
  static void windowAppeared(DesktopOnline* online);
};

}  // namespace tumarly
