/*
 * Reads what the version row needs from the service client: the release version, the update status
 * mapped onto its own enum, and the download page. It also starts manual checks and forwards the
 * client's two change signals to one callback.
 */
#include "SettingsVersionSource.h"

#include "Online/DesktopOnline.h"

namespace tumarly {

std::optional<QString> SettingsVersionSource::releaseVersion(const DesktopOnline& online) {
  // When no release is known yet, the result is nullopt, not an empty string.
  if (!online.release()) return std::nullopt;
  return QString::fromStdString(online.release()->version);
}

SettingsVersionSource::Status SettingsVersionSource::status(const DesktopOnline& online) {
  switch (online.updateStatus()) {
    case DesktopOnline::Status::idle:
      return Status::idle;
    case DesktopOnline::Status::checking:
      return Status::checking;
    case DesktopOnline::Status::current:
      return Status::current;
    case DesktopOnline::Status::unavailable:
      return Status::unavailable;
    case DesktopOnline::Status::sent:
      return Status::sent;
    case DesktopOnline::Status::empty:
      return Status::empty;
  }
  return Status::idle;
}

QUrl SettingsVersionSource::downloadPage(const DesktopOnline&) {
  return DesktopOnline::downloadPage();
}

// Passing true marks this as a manual check, while the first-appearance check passes false.
void SettingsVersionSource::check(DesktopOnline& online) { online.check(true); }

void SettingsVersionSource::observe(DesktopOnline& online, QObject* context,
                                    std::function<void()> changed) {
  QObject::connect(&online, &DesktopOnline::releaseChanged, context, changed);
  QObject::connect(&online, &DesktopOnline::updateStatusChanged, context, changed);
}

}  // namespace tumarly
