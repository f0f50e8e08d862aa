/*
 * Keeps the running server in a file-level pointer that setServer replaces (null clears it), and
 * decides preview mode from the main bundle's identifier.
 */
#include "InputMethodRuntime.h"

#include "platform/bundle/Bundle.h"
#include "platform/bundle/BundleIdentifiers.h"

namespace tumarly {
namespace {
platform::InputMethodServer* runningServer = nullptr;
}

platform::InputMethodServer* InputMethodRuntime::server() { return runningServer; }
void InputMethodRuntime::setServer(platform::InputMethodServer* server) { runningServer = server; }

bool InputMethodRuntime::isPreview() {
  // A function-local static: the bundle is read once, on the first call.
  static const bool preview = [] {
    const auto& bundle = platform::Bundle::main();
    const auto identifier = bundle ? bundle->identifier() : std::nullopt;
    return identifier && *identifier == platform::kPreviewBundleIdentifier;
  }();
  return preview;
}

}  // namespace tumarly
