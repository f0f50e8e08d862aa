#include <gtest/gtest.h>

#include <QApplication>
#include <QtGlobal>

// GSettings keeps its values in memory and Qt draws offscreen, so the tests never read or change
// the desktop of whoever runs them.
int main(int argc, char** argv) {
  qputenv("GSETTINGS_BACKEND", "memory");
  qputenv("QT_QPA_PLATFORM", "offscreen");
  testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
