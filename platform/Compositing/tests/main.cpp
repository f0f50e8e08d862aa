#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QtGlobal>
#include <cstdio>

#include "PrivateXServer.h"

// A real X server of the test's own: the answer comes from the X protocol, not from Qt.
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  tumarly::testing::PrivateXServer server;
  if (server.display().empty()) {
    std::fprintf(stderr, "Xvfb did not start (scripts/setup installs xvfb)\n");
    return 1;
  }
  qputenv("QT_QPA_PLATFORM", "xcb");
  QGuiApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
