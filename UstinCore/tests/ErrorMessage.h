#pragma once

#include <functional>
#include <string>

#include "ustin/Types.h"

namespace ustin::testing {

// The message of the LinguisticError that `action` raises, or `otherwise` when it raises none.
inline std::string MessageOf(const std::function<void()>& action, const std::string& otherwise) {
  try {
    action();
  } catch (const LinguisticError& error) {
    return error.what();
  }
  return otherwise;
}

}  // namespace ustin::testing
