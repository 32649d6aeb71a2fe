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

  using Token = std::size_t;

  Token Register(std::function<void()> step) {
    steps_.push_back({++lastToken_, std::move(step)});
    return lastToken_;
  }

  // Withdraws a step that has not run yet; an object that registered a step
  // on itself withdraws it when it goes first.
  void Cancel(Token token) noexcept {
    for (auto it = steps_.begin(); it != steps_.end(); ++it) {
      if (it->token == token) {
        steps_.erase(it);
        return;
      }
    }
  }

  // Runs each step once. A step that throws does not keep the others from running.
  void RunAll() noexcept {
    while (!steps_.empty()) {
      auto step = std::move(steps_.back().run);
      steps_.pop_back();
      try {
        step();
      } catch (...) {
      }
    }
  }

  std::size_t Count() const noexcept { return steps_.size(); }

 private:
  struct Step {
    Token token;
    std::function<void()> run;
  };
  std::vector<Step> steps_;
  Token lastToken_ = 0;
};

}  // namespace n5
