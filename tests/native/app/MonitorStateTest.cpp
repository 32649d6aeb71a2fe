/*
 * Checks StateFor against a table of product IDs and the driver62 flag, one row per case.
 */
#include "app/MonitorState.h"

#include <gtest/gtest.h>

namespace n5 {
namespace {

TEST(MonitorState, FollowsTheTableOfAttachmentAndDriverHistory) {
  struct Row {
    std::uint16_t pid;
    bool driver62;
    // The four flags run update, complete, plug in, re-install. For example, 0xEA61 without
    // driver62 expects only complete and with it complete and plug in, while pid 0 expects only
    // plug in either way.
    MonitorWindowState state;  // update, complete, plug in, re-install
  } rows[] = {
      {0, false, {false, false, true, false}},
      {0, true, {false, false, true, false}},
      {0xEA61, false, {false, true, false, false}},
      {0xEA61, true, {false, true, true, false}},
      {0xEA60, false, {true, false, false, true}},
      {0xEA62, false, {true, false, false, true}},
      {0x1234, false, {true, false, false, true}},
      {0xEA60, true, {true, false, true, false}},
      {0xEA62, true, {true, false, true, false}},
  };
  for (const auto& r : rows) EXPECT_EQ(StateFor(r.pid, r.driver62), r.state) << std::hex << r.pid << " " << r.driver62;
}

}  // namespace
}  // namespace n5
