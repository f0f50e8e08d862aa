/*
 * Opens a URL with the desktop's default handler, returning false without trying when the URL is
 * invalid.
 */
#include "SettingsWindow/UrlOpener.h"

#include <QDesktopServices>

namespace tumarly {

bool DesktopUrlOpener::open(const QUrl& url) {
  if (!url.isValid()) return false;
  return QDesktopServices::openUrl(url);
}

}  // namespace tumarly
