#include <QApplication>

#include "tumarly_testing/PrivateDesktop.h"

int main(int argc, char** argv) {
  // The window's own style, as the program sets it.
  QApplication::setStyle(QStringLiteral("Fusion"));
  return tumarly::testing::runTestsOnPrivateDesktop<QApplication>(argc, argv);
}
