/*
 * Checks that ExitSteps runs registered steps newest first, skips a cancelled one, carries on past
 * a step that throws and never runs a step twice.
 */
#include "core/ExitSteps.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace n5 {
namespace {

TEST(ExitSteps, RunMostRecentFirstOnceEvenWhenOneThrows) {
  std::string order;
  {
    ExitSteps steps;
    steps.Register([&] { order += 'a'; });
    steps.Register([&] { throw std::runtime_error("x"); });
    const auto cancelled = steps.Register([&] { order += 'c'; });
    steps.Register([&] { order += 'd'; });
    steps.Cancel(cancelled);
    steps.RunAll();
    EXPECT_EQ(order, "da");
    steps.RunAll();
  }
  EXPECT_EQ(order, "da");
}

}  // namespace
}  // namespace n5
