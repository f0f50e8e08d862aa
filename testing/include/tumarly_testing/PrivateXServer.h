#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

namespace tumarly::testing {

// An Xvfb of the test's own on a free display, without a window manager or compositor; unless
// told otherwise it sets DISPLAY for the process. It stops with the value.
class PrivateXServer {
 public:
  struct Options {
    // Given to Xvfb after the test's own: "-terminate", for one that ends with its last client.
    std::vector<std::string> arguments;
    // Off for a server the test names to the programs it starts, leaving its own DISPLAY alone.
    bool setsDisplay = true;
  };

  PrivateXServer() : PrivateXServer(Options{}) {}
  explicit PrivateXServer(const Options& options);
  ~PrivateXServer();
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

  // Empty when Xvfb could not start (scripts/setup installs it).
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// What a Qt program of the tests needs on a private X server: Qt's xcb platform, GSettings in
// memory, and no session bus (without an address libdbus would autolaunch one on the private
// display, which also outlives the test).
void enterPrivateXEnvironment();

// Runs the tests on a private X server through Qt's xcb platform; `Application` is the Qt
// application class the tests need. Listing the tests starts no server.
template <typename Application>
int runTestsOnPrivateXServer(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  PrivateXServer server;
  if (server.display().empty()) {
    std::fprintf(stderr, "Xvfb did not start (scripts/setup installs xvfb)\n");
    return 1;
  }
  enterPrivateXEnvironment();
  Application application(argc, argv);
  return RUN_ALL_TESTS();
}

}  // namespace tumarly::testing
