#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace tumarly {

class DesktopOnline;

// What the version row reads of the service client, in one place.
struct SettingsVersionSource {
  enum class Status { idle, checking, current, unavailable, sent, empty };

  static std::optional<QString> releaseVersion(const DesktopOnline& online);
  static Status status(const DesktopOnline& online);
  static bool checking(const DesktopOnline& online) { return status(online) == Status::checking; }
  static QUrl downloadPage(const DesktopOnline& online);
  // Starts a manual check; its outcome arrives through observe.
  static void check(DesktopOnline& online);
  // Calls `changed` whenever the release or the status changes, while `context` lives.
  static void observe(DesktopOnline& online, QObject* context, std::function<void()> changed);
};

}  // namespace tumarly
