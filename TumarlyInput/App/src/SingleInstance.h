#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tumarly {

// The program runs once per user session, so that two processes never write the same stored
// state. The first start owns a name on the session bus; a later start hands its arguments
// to it and ends.
class SingleInstance {
 public:
  enum class Outcome {
    first,      // this process owns the name and runs
    handedOff,  // the running one got our arguments: exit
    noBus,      // no session bus: run alone, unchecked
    noAnswer,   // another process owns the name but did not take the arguments
  };
  using ArgumentsHandler = std::function<void(const std::vector<std::string>& arguments)>;

  // `name` is a D-Bus well-known name (the bundle identifier). The handler runs on the main
  // loop when a later start hands its arguments over.
  static std::unique_ptr<SingleInstance> claim(const std::string& name,
                                               const std::vector<std::string>& arguments,
                                               ArgumentsHandler handler, Outcome& outcome);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  struct State;

 private:
  explicit SingleInstance(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace tumarly
