#pragma once
// The boundary of every function GLib calls: an exception that unwinds into GLib's C frames
// ends the program, and with it typing in every application.

#include <exception>
#include <utility>

namespace platform {

// Journals, under the callback's name, an exception that reached it.
void journalEscapedException(const char* callback, const std::exception_ptr& exception) noexcept;

// Runs `body`; should it throw, journals it once and returns `fallback` instead.
template <typename Result, typename Body>
Result guardedCallback(const char* callback, Result fallback, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    journalEscapedException(callback, std::current_exception());
    return fallback;
  }
}

template <typename Body>
void guardedCallback(const char* callback, Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
  } catch (...) {
    journalEscapedException(callback, std::current_exception());
  }
}

}  // namespace platform
