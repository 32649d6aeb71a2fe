#pragma once
// The one way in from Windows. Every window procedure, timer tick, idle and
// activation event and enumeration callback runs its body through Dispatch:
// an exception ends that body and goes to the application's error report.
// No C++ exception may unwind through a Windows frame (on i686 that is a crash).
#include <exception>
#include <utility>

namespace n5::gui {

// Hands the exception being handled to the current application's error report
// (a plain message box when there is no application). Never throws.
void ReportCurrentException() noexcept;

template <typename Body>
void Dispatch(Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
  } catch (...) {
    ReportCurrentException();
  }
}

}  // namespace n5::gui
