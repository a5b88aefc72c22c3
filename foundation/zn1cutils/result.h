#pragma once

#include <utility>
#include <variant>

#include "platform/win_types.h"

namespace zn1cutils {

// The error alternative of a Result: an HRESULT for the caller to return and
// the system error code behind it.
struct ResultError {
  HRESULT code;
  DWORD system_code;
};

// A value of type T, an error, or nothing at all (empty), as a step that may
// fail without throwing hands it back.
template <typename T>
class Result {
 public:
  Result() = default;
  Result(T value) : state_(std::in_place_index<1>, std::move(value)) {}
  Result(ResultError error) : state_(std::in_place_index<2>, error) {}

  bool empty() const { return state_.index() == 0; }
  bool has_value() const { return state_.index() == 1; }
  bool has_error() const { return state_.index() == 2; }

  // Only for a result that holds the alternative asked for.
  T& value() { return std::get<1>(state_); }
  const T& value() const { return std::get<1>(state_); }
  const ResultError& error() const { return std::get<2>(state_); }

  // Moves the value into `out` and answers S_OK; an error answers its HRESULT
  // and an empty result S_FALSE, leaving `out` as it was.
  HRESULT move_to(T& out) {
    if (has_value()) {
      out = std::move(std::get<1>(state_));
      return S_OK;
    }
    return has_error() ? error().code : S_FALSE;
  }

 private:
  std::variant<std::monostate, T, ResultError> state_;
};

}  // namespace zn1cutils
