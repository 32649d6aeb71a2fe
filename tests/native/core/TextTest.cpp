/*
 * Checks the text helpers: UTF-8 and wide conversion in both directions, U+FFFD for malformed
 * UTF-8, strict hex parsing, ASCII-only case changes, trailing backslashes and zero-padded
 * upper-case hex.
 */
#include "core/Text.h"

#include <gtest/gtest.h>

namespace n5 {
namespace {

TEST(Text, Utf8RoundTripKeepsEveryPlane) {
  // The last sample lies beyond the Basic Multilingual Plane, so where wchar_t is 16 bits it must
  // pass through a surrogate pair and come back whole.
  const std::wstring samples[] = {L"", L"plain", L"B\u0142\u0119du", L"P\u0159eru\u0161it", L"\U0001F600 x"};
  for (const auto& s : samples) EXPECT_EQ(WideFromUtf8(Utf8FromWide(s)), s);
  EXPECT_EQ(Utf8FromWide(L"\u00e9"), "\xC3\xA9");
}

TEST(Text, MalformedUtf8BecomesReplacementCharacters) {
  struct Case {
    std::string in;
    std::wstring out;
  } cases[] = {
      {"\xC3", L"\uFFFD"},                                // cut short
      {"\x80z", L"\uFFFDz"},                              // stray continuation byte
      {"\xC0\xAF", L"\uFFFD\uFFFD"},                      // overlong
      {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},             // encoded surrogate
      {"a\xF4\x90\x80\x80", L"a\uFFFD\uFFFD\uFFFD\uFFFD"}, // beyond U+10FFFF
      {"\xE2\x82z", L"\uFFFD\uFFFDz"},                    // cut short before a letter
  };
  // Each byte of a rejected sequence becomes its own U+FFFD, so the cut-short "\xE2\x82" gives two
  // before the z.
  for (const auto& c : cases) EXPECT_EQ(WideFromUtf8(c.in), c.out) << c.in;
}

TEST(Text, ParseHexAcceptsOnlyHexDigits) {
  EXPECT_EQ(ParseHex("EA60"), 0xEA60u);
  EXPECT_EQ(ParseHex("ea6f"), 0xEA6Fu);
  EXPECT_FALSE(ParseHex(""));
  EXPECT_FALSE(ParseHex("EA6G"));
  EXPECT_FALSE(ParseHex("12 4"));
  // Nine digits are refused although each one is a hex digit.
  EXPECT_FALSE(ParseHex("123456789"));
}

TEST(Text, SmallRules) {
  // Only ASCII letters change; the byte above 0x7F passes through as it was.
  EXPECT_EQ(UpperAscii(std::string("vid_10c4&pid_ea60\xe9")), "VID_10C4&PID_EA60\xe9");
  EXPECT_EQ(LowerAscii("VID_10C4&PID_EA60\xc9"), "vid_10c4&pid_ea60\xc9");
  EXPECT_EQ(WithTrailingBackslash(L"C:\\a"), L"C:\\a\\");
  EXPECT_EQ(WithTrailingBackslash(L"C:\\a\\"), L"C:\\a\\");
  EXPECT_EQ(WithTrailingBackslash(L""), L"");
  EXPECT_EQ(HexUpper(0xEA61, 4), L"EA61");
  EXPECT_EQ(HexUpper(0x1, 4), L"0001");
}

}  // namespace
}  // namespace n5
