#include <QApplication>

#include "tumarly_testing/PrivateXServer.h"

// The panel on an X server of the test's own, with no window manager and no compositor.
int main(int argc, char** argv) {
  return tumarly::testing::runTestsOnPrivateXServer<QApplication>(argc, argv);
}
