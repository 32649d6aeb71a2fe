// How a bridge that came back is judged, and how the wait for it wakes: on the
// emulated libusb's hotplug events, or by looking again every poll interval.
#include "EmulatorState.h"
#include "n5update/Reappearance.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace n5::update {
namespace {

using cp210x::Identity;
using cp210x::usb::UsbChangeWatch;
using cp210x::usb::UsbContext;
using namespace std::chrono_literals;

// JudgeReturn(found, old, target) sorts a bridge that came back. The exact target is Expected. Old
// vendor and product ids are NotTaken, whatever texts changed, since new ids only show after a
// re-plug. New ids that do not match the target fully, or any other ids, are Other.
TEST(JudgeReturn, OldIdsWaitForAReplugAndAnythingElseIsWrong) {
  const Identity before{0x10C4, 0xEA60, u"F00D", u"Dive link"};
  const Identity n5{0x10C4, 0xEA61, u"0001", u"N5"};
  const Identity ea61Before{0x10C4, 0xEA61, u"F00D", u"Dive link"};
  struct Case {
    std::string name;
    Identity old;
    Identity found;
    Return judged;
  };
  const std::vector<Case> cases = {
      {"as written", before, n5, Return::Expected},
      {"nothing taken", before, before, Return::NotTaken},
      {"texts taken, ids not", before, {0x10C4, 0xEA60, u"0001", u"N5"}, Return::NotTaken},
      {"one text taken, ids not", before, {0x10C4, 0xEA60, u"0001", u"Dive link"}, Return::NotTaken},
      {"new ids, old texts", before, {0x10C4, 0xEA61, u"F00D", u"Dive link"}, Return::Other},
      {"new ids, a text not as written", before, {0x10C4, 0xEA61, u"0001", u"Dive"}, Return::Other},
      {"other ids", before, {0x10C4, 0x0000, u"0001", u"N5"}, Return::Other},
      {"another vendor", before, {0x0000, 0xEA60, u"F00D", u"Dive link"}, Return::Other},
      {"ids unchanged by the write, nothing taken", ea61Before, ea61Before, Return::NotTaken},
      {"ids unchanged by the write, a text taken", ea61Before, {0x10C4, 0xEA61, u"0001", u"Dive link"}, Return::Other},
  };
  for (const Case& c : cases) EXPECT_EQ(JudgeReturn(c.found, c.old, n5), c.judged) << c.name;
}

// Each test gets its own emulator state, and a libusb context that reads that state.
class ChangeWatch : public ::testing::Test {
 protected:
  std::unique_ptr<UsbContext> Context() { return state_.Context(); }

  cp210x::usb::emulated::EmulatorState state_;
};

TEST_F(ChangeWatch, WakesWhenTheBridgeLeavesOrComesBackAndNotOtherwise) {
  auto bridge = cp210x::usb::emulated::MakeBridge(0x02, 0xEA60, u"F00D", u"Dive link");
  bridge.replugLeft = 2;  // the user pulls it out at the second look, and plugs it in at the next
  state_.Write({bridge});
  auto context = Context();
  // The poll interval is 250 ms. With hotplug on, the leave and the return must both wake the
  // watch within 1 s in total, far short of the 5 s deadline.
  const auto watch = context->WatchChanges(250ms);
  ASSERT_TRUE(watch->HasEvents());
  const auto start = UsbChangeWatch::Clock::now();
  EXPECT_TRUE(watch->WaitForChange(start + 5s)) << "left";
  EXPECT_FALSE(state_.Read()[0].present);
  EXPECT_TRUE(watch->WaitForChange(start + 5s)) << "came back";
  EXPECT_TRUE(state_.Read()[0].present);
  EXPECT_LT(UsbChangeWatch::Clock::now() - start, 1s);
  // When nothing more changes, the wait runs to its 100 ms deadline and returns false.
  EXPECT_FALSE(watch->WaitForChange(UsbChangeWatch::Clock::now() + 100ms)) << "nothing more happens";
}

TEST_F(ChangeWatch, WithoutHotplugItLooksAgainEveryPollInterval) {
  // This turns off the emulated hotplug events for this process. The variable is removed at the
  // end so that later tests get hotplug again.
  setenv("N5_LIBUSB_EMULATOR_HOTPLUG", "no", 1);
  state_.Write({cp210x::usb::emulated::MakeBridge(0x02, 0xEA60, u"F00D", u"Dive link")});
  auto context = Context();
  const auto watch = context->WatchChanges(50ms);
  EXPECT_FALSE(watch->HasEvents());
  const auto start = UsbChangeWatch::Clock::now();
  // Without events, the watch wakes once a 50 ms poll interval has passed, even though the bridge
  // stayed put. The caller is then expected to look again.
  EXPECT_TRUE(watch->WaitForChange(start + 5s));
  EXPECT_GE(UsbChangeWatch::Clock::now() - start, 50ms);
  EXPECT_LT(UsbChangeWatch::Clock::now() - start, 1s);
  // A 20 ms deadline comes before the next 50 ms poll, so the wait returns false.
  EXPECT_FALSE(watch->WaitForChange(UsbChangeWatch::Clock::now() + 20ms)) << "the deadline comes first";
  unsetenv("N5_LIBUSB_EMULATOR_HOTPLUG");
}

}  // namespace
}  // namespace n5::update
