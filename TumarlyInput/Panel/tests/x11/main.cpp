#include <gtest/gtest.h>

#include <QApplication>
#include <QtGlobal>
#include <cstdio>

#include "PrivateXServer.h"

// The panel on an X server of the test's own, with no window manager and no compositor.
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  tumarly::testing::PrivateXServer server;
  if (server.display().empty()) {
    std::fprintf(stderr, "Xvfb did not start (scripts/setup installs xvfb)\n");
    return 1;
  }
  qputenv("QT_QPA_PLATFORM", "xcb");
  qputenv("GSETTINGS_BACKEND", "memory");
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
