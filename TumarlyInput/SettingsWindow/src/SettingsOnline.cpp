/*
 * Supplies the metrics store and service client a settings window works with, and the work a
 * window does when it first appears; a preview builds its own pair with no defaults store.
 */
#include "SettingsOnline.h"

#include "Online/DesktopOnline.h"
#include "Online/ProductMetrics.h"

namespace tumarly {

SettingsOnline SettingsOnline::make(bool preview, platform::DefaultsStore* defaults) {
  SettingsOnline made;
  if (preview) {
    // Nothing of the preview's metrics or service state is read or stored.
    made.metrics = std::make_shared<ProductMetrics>(nullptr);
    made.online = std::make_shared<DesktopOnline>(*made.metrics, nullptr);
  } else {
    // The no-op deleter leaves the process-wide metrics alive when the last copy of this pointer
    // goes.
    made.metrics =
        std::shared_ptr<ProductMetrics>(&ProductMetrics::shared(), [](ProductMetrics*) {});
    made.online = std::make_shared<DesktopOnline>(*made.metrics, defaults);
  }
  return made;
}

void SettingsOnline::windowAppeared(DesktopOnline* online) {
  if (!online) return;
  online->send(false);
  online->check(false);
}

}  // namespace tumarly
