#include <gtest/gtest.h>

#include <QApplication>
#include <QtGlobal>

// The candidate panel draws offscreen and GSettings stays in memory, so the tests never show a
// window on, or read the settings of, the desktop of whoever runs them.
int main(int argc, char** argv) {
  qputenv("GSETTINGS_BACKEND", "memory");
  qputenv("QT_QPA_PLATFORM", "offscreen");
  testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
