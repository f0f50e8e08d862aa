#include <QApplication>

#include "DesktopTestSupport.h"

int main(int argc, char** argv) {
  QApplication::setStyle(QStringLiteral("Fusion"));
  return tumarly::testing::runTestsOnPrivateDesktop<QApplication>(argc, argv);
}
