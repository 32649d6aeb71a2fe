#pragma once
// A step's result: its value, or the exit code the program ends with because
// the step failed and has said why.
#include "n5update/ExitCodes.h"

#include <optional>
#include <utility>

namespace n5::update {

template <class T>
class Outcome {
 public:
  Outcome(T value) : value_(std::move(value)) {}  // NOLINT: a value is an outcome
  Outcome(ExitCode code) : code_(code) {}         // NOLINT: so is the end of the program

  explicit operator bool() const { return value_.has_value(); }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  ExitCode Code() const { return code_; }

 private:
  std::optional<T> value_;
  ExitCode code_ = ExitCode::Failed;
};

}  // namespace n5::update
