#include "SettingsVersionSource.h"

namespace tumarly {

std::optional<QString> SettingsVersionSource::releaseVersion(const DesktopOnline&) {
  return std::nullopt;
}
SettingsVersionSource::Status SettingsVersionSource::status(const DesktopOnline&) {
  return Status::idle;
}
QUrl SettingsVersionSource::downloadPage(const DesktopOnline&) { return {}; }
void SettingsVersionSource::check(DesktopOnline&) {}
void SettingsVersionSource::observe(DesktopOnline&, QObject*, std::function<void()>) {}

}  // namespace tumarly
