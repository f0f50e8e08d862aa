/*
 * Runs the gtest suite under a QApplication on a private X server.
 */
#include <QApplication>

#include "tumarly_testing/PrivateXServer.h"

int main(int argc, char** argv) {
  return tumarly::testing::runTestsOnPrivateXServer<QApplication>(argc, argv);
}
