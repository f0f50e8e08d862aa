/*
 * Sets the Fusion style first, then runs the tests through runTestsOnPrivateDesktop.
 */
#include <QApplication>

#include "tumarly_testing/PrivateDesktop.h"

int main(int argc, char** argv) {
  QApplication::setStyle(QStringLiteral("Fusion"));
  return tumarly::testing::runTestsOnPrivateDesktop<QApplication>(argc, argv);
}
