#include "installer/HardwareIdList.h"

#include <gtest/gtest.h>

#include <string>

namespace n5::installer {
namespace {

using namespace std::string_view_literals;

TEST(HardwareIdListTest, FindsTheIdInTheDevicesListWhateverItsCase) {
  const struct {
    std::wstring_view list;
    bool has;
  } cases[] = {
      {L"USB\\VID_10C4&PID_EA61&REV_0100\0USB\\VID_10C4&PID_EA61\0\0"sv, true},
      {L"usb\\vid_10c4&pid_ea61\0\0"sv, true},
      {L"USB\\VID_10C4&PID_EA61&REV_0100\0\0"sv, false},  // a longer id is another id
      {L"USB\\VID_10C4&PID_EA6\0\0"sv, false},
      {L"USB\\VID_10C4&PID_EA61"sv, true},  // cut short without its NULs
      {L"USB\\VID_10C4&PID_EA6"sv, false},
      {L"\0USB\\VID_10C4&PID_EA61\0\0"sv, false},  // after the list's end
      {L""sv, false},
  };
  for (const auto& c : cases) EXPECT_EQ(HardwareIdListHas(c.list, L"USB\\Vid_10C4&Pid_EA61"), c.has);
  EXPECT_FALSE(HardwareIdListHas(L"\0\0"sv, L""));
}

}  // namespace
}  // namespace n5::installer
