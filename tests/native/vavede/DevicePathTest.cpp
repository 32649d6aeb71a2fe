#include "vavede/DevicePath.h"

#include <gtest/gtest.h>

namespace n5 {
namespace {

using Outcome = PathProductId::Outcome;

TEST(DevicePath, ProductIdFromTheFirstMarker) {
  struct Case {
    const char* path;
    Outcome outcome;
    std::uint16_t pid;
    const char* parsed;
  } cases[] = {
      {R"(\\?\usb#vid_10c4&pid_ea60#0001#{a5dcbf10-6530-11d2-901f-00c04fb951ed})", Outcome::Found, 0xEA60, "$EA60"},
      {R"(\\?\USB#VID_10C4&PID_EA62#X)", Outcome::Found, 0xEA62, "$EA62"},
      {"pid_ea61 then pid_ea60", Outcome::Found, 0xEA61, "$EA61"},
      {"pid_0001", Outcome::Found, 0x0001, "$0001"},
      {"vid_10c4 only", Outcome::NoMarker, 0, ""},
      {"", Outcome::NoMarker, 0, ""},
      {"pid_ea6z#", Outcome::NotHex, 0, "$EA6Z"},
      {"pid_", Outcome::NotHex, 0, "$"},
      {"pid_e a6", Outcome::NotHex, 0, "$E A6"},
      {"pid_ea6", Outcome::Found, 0x0EA6, "$EA6"},
  };
  for (const auto& c : cases) {
    const auto r = ProductIdFromDevicePath(c.path);
    EXPECT_EQ(r.outcome, c.outcome) << c.path;
    EXPECT_EQ(r.productId, c.pid) << c.path;
    EXPECT_EQ(r.parsedText, c.parsed) << c.path;
  }
}

TEST(DevicePath, ReprogrammableIdentities) {
  EXPECT_TRUE(IsReprogrammableDevicePath(R"(\\?\usb#vid_10c4&pid_ea60#1)"));
  EXPECT_TRUE(IsReprogrammableDevicePath("PID_EA61"));
  EXPECT_TRUE(IsReprogrammableDevicePath("x&Pid_Ea62"));
  EXPECT_TRUE(IsReprogrammableDevicePath("pid_ea6 pid_pid_ea61"));  // not the first marker, nor the first "pid_"
  EXPECT_FALSE(IsReprogrammableDevicePath("pid_ea6#pid_xea60"));
  EXPECT_FALSE(IsReprogrammableDevicePath(R"(\\?\usb#vid_10c4&pid_ea63#1)"));
  EXPECT_FALSE(IsReprogrammableDevicePath(""));
}

}  // namespace
}  // namespace n5
