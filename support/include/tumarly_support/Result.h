// What a creation that can fail gives back: the made value, or why there is none.
//
//   creation::Result<std::unique_ptr<Server>, Server::Failure> started = Server::start(...);
//   if (!started) return describe(started.error());
//   std::unique_ptr<Server> server = std::move(started).value();
//   std::unique_ptr<Server> orNone = Server::start(...).valueOr(nullptr);
#pragma once

#include <utility>
#include <variant>

namespace creation {

// Why a creation failed, as its result is made: `return creation::Failed{reason};`.
template <typename E>
struct Failed {
  E error;
};
template <typename E>
Failed(E) -> Failed<E>;

template <typename T, typename E>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit
  template <typename F>
  Result(Failed<F> failed)  // NOLINT: implicit
      : state_(std::in_place_index<1>, std::move(failed.error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // The value; only of a result that is ok.
  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  // The value, or `fallback` when there is none.
  T valueOr(T fallback) && { return ok() ? std::move(value()) : std::move(fallback); }

  // Why there is no value; only of a result that is not ok.
  const E& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, E> state_;
};

}  // namespace creation
