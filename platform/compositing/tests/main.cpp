#include <QGuiApplication>

#include "tumarly_testing/PrivateXServer.h"

// A real X server of the test's own: the answer comes from the X protocol, not from Qt.
int main(int argc, char** argv) {
  return tumarly::testing::runTestsOnPrivateXServer<QGuiApplication>(argc, argv);
}
