#include "SettingsOnline.h"

namespace tumarly {

SettingsOnline SettingsOnline::make(bool, platform::DefaultsStore*) { return {}; }

}  // namespace tumarly

namespace tumarly {

void SettingsOnline::windowAppeared(DesktopOnline*) {}

}  // namespace tumarly
