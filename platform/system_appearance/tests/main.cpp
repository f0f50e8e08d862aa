/*
 * Hands argc and argv to runTestsOnPrivateDesktop with QGuiApplication as the application type.
 */
#include <QGuiApplication>

#include "tumarly_testing/PrivateDesktop.h"

int main(int argc, char** argv) {
  return tumarly::testing::runTestsOnPrivateDesktop<QGuiApplication>(argc, argv);
}
