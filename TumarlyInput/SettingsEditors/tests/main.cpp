/*
 * Runs these editor tests under a QApplication on a private desktop.
 */
#include <QApplication>

#include "DesktopTestSupport.h"

int main(int argc, char** argv) {
  return tumarly::testing::runTestsOnPrivateDesktop<QApplication>(argc, argv);
}
