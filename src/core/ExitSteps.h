#pragma once
// Steps registered while the program runs (unloading a library, say) that must
// run when the message loop has ended, before the units are cleaned up; the most
// recently registered first. Owned by the program entry, so the order is explicit
// rather than whatever order C++ destroys globals in.
#include <functional>
#include <vector>

namespace n5 {

class ExitSteps {
 public:
  ExitSteps() = default;
  ExitSteps(const ExitSteps&) = delete;
  ExitSteps& operator=(const ExitSteps&) = delete;
  ~ExitSteps() { RunAll(); }

  void Register(std::function<void()> step) { steps_.push_back(std::move(step)); }

  // Runs each step once. A step that throws does not keep the others from running.
  void RunAll() noexcept {
    while (!steps_.empty()) {
      auto step = std::move(steps_.back());
      steps_.pop_back();
      try {
        step();
      } catch (...) {
      }
    }
  }

  std::size_t Count() const noexcept { return steps_.size(); }

 private:
  std::vector<std::function<void()>> steps_;
};

}  // namespace n5
