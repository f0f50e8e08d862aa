/*
 * Runs the appearance tests offscreen with a private home and in-memory GSettings.
 */
#include <QGuiApplication>

#include "DesktopTestSupport.h"

int main(int argc, char** argv) {
  return tumarly::testing::runTestsOnPrivateDesktop<QGuiApplication>(argc, argv);
}
