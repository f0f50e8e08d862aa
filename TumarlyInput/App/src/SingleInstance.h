#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tumarly_support/Result.h"

namespace tumarly {

// The program runs once per user session. The first start owns a name on the session bus; a
// later start hands its arguments to it and ends. (Two login sessions of one user each have a
// bus of their own: the store's own lock keeps them from writing it both.)
//
// The hand-off takes only a few short arguments, each one the program's own option: a call
// of more bytes than that is refused before anything of it reaches the main loop.
class SingleInstance {
 public:
  static constexpr std::size_t kArgumentsMax = 8;
  static constexpr std::size_t kArgumentBytesMax = 64;
  // A hand-off call's body: the arguments, at their longest, with D-Bus's framing.
  static constexpr std::size_t kCallBytesMax = kArgumentsMax * (kArgumentBytesMax + 8) + 16;

  enum class Outcome {
    first,      // this process owns the name and runs
    handedOff,  // the running one got our arguments: exit
    noBus,      // no session bus: run alone, unchecked
    noAnswer,   // another process owns the name but did not take the arguments
  };
  using ArgumentsHandler = std::function<void(const std::vector<std::string>& arguments)>;

  // `name` is a D-Bus well-known name (the bundle identifier); `options` the arguments the
  // program knows: a later start hands over those of its arguments, and the running one
  // refuses a call holding anything else. The handler runs on the main loop.
  // The instance when this process owns the name (Outcome::first), else why there is none.
  static creation::Result<std::unique_ptr<SingleInstance>, Outcome> claim(
      const std::string& name, const std::vector<std::string>& arguments,
      const std::set<std::string>& options, ArgumentsHandler handler);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  struct State;

 private:
  explicit SingleInstance(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace tumarly
