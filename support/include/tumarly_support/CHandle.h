// Owning a handle of a C interface: std::unique_ptr over the interface's own free function.
#pragma once

#include <memory>

namespace c_handle {

template <auto Free>
struct FreeWith {
  template <typename T>
  void operator()(T* handle) const {
    if (handle != nullptr) Free(handle);
  }
};

// CHandle<TumarlyLexicon, tumarly_lexicon_destroy> frees the lexicon when it goes.
template <typename T, auto Free>
using CHandle = std::unique_ptr<T, FreeWith<Free>>;

}  // namespace c_handle
