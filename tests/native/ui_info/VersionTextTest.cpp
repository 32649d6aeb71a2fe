#include "ui/VersionText.h"

#include <gtest/gtest.h>

namespace n5 {
namespace {

TEST(VersionText, QueryPathHasUpperCaseHexAndTheFieldKey) {
  EXPECT_EQ(StringFileInfoPath(0x0409, 0x04E4, 9), L"\\StringFileInfo\\040904E4\\ProductVersion");
  EXPECT_EQ(StringFileInfoPath(0x040c, 0x04b0, 0), L"\\StringFileInfo\\040C04B0\\CompanyName");
  EXPECT_EQ(StringFileInfoPath(0x0007, 0x0000, 3), L"\\StringFileInfo\\00070000\\FileVersion");
  EXPECT_EQ(StringFileInfoPath(0xFFFF, 0xFFFF, 8), L"\\StringFileInfo\\FFFFFFFF\\ProductName");
}

TEST(VersionText, IndexesOutsideTheTableHaveNoKey) {
  for (int index : {-1, 10, 255, 256}) {
    EXPECT_TRUE(VersionFieldKey(index).empty()) << index;
    EXPECT_TRUE(StringFileInfoPath(0x0409, 0x04E4, index).empty()) << index;
  }
  EXPECT_EQ(VersionFieldKey(7), L"\\OriginalFilename");
}

TEST(VersionText, OnlyFileAndProductVersionAreNumbers) {
  for (int index = -1; index <= 10; ++index)
    EXPECT_EQ(IsVersionNumberField(index), index == 3 || index == 9) << index;
}

TEST(VersionText, NonDigitsBecomeTheSeparator) {
  struct Case {
    const wchar_t* text;
    wchar_t separator;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {L"1.04", L'.', L"1.04"},
      {L"1.04", L',', L"1,04"},
      {L"1.04", L'\0', L"1.04"},
      {L"2.1b3", L',', L"2,1b3"},
      {L"2.1c3", L',', L"2,1,3"},
      {L"1.0a", L'.', L"1.0a"},
      {L"1.0 RC-B", L'.', L"1.0....."},
      {L"1\u00e9\u4e2d", L',', L"1,,"},
      {L"", L',', L""},
  };
  for (const Case& c : cases) EXPECT_EQ(WithDecimalSeparator(c.text, c.separator), c.expected) << c.text;
}

}  // namespace
}  // namespace n5
