/*
 * Table-driven checks of the text conversions for configuration values: bounded hexadecimal
 * numbers, UTF-8 text turned into UTF-16 within a length, hex byte strings of fixed or free
 * length, and formatting values back into text. A nullopt or false expectation means the input is
 * refused. Each failing case streams its input so the case can be found.
 */
#include "cp210x/TextCodecs.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace n5::cp210x {
namespace {

TEST(TextCodecs, ParseHexNumberTakesDigitsUpToTheLimit) {
  struct Case {
    std::string value;
    std::uint32_t max;
    std::optional<std::uint32_t> expected;
  };
  // The limit bounds the value, not the number of digits: twelve digits with leading zeros pass as
  // 0xFF, while "100" exceeds 0xFF. A 0x or 0X prefix is optional, but it must be followed by
  // digits.
  const Case cases[] = {
      {"EA60", 0xFFFF, 0xEA60},
      {"0x10c4", 0xFFFF, 0x10C4},
      {"0X1", 1, 1},
      {"0", 0, 0},
      {"0000000000FF", 0xFF, 0xFF},
      {"FFFFFFFF", 0xFFFFFFFF, 0xFFFFFFFF},
      {"100", 0xFF, std::nullopt},
      // Nine digits do not fit in 32 bits; they must not wrap around to a small number.
      {"100000000", 0xFFFFFFFF, std::nullopt},
      {"1ABCDEF01", 0xFFFFFFFF, std::nullopt},
      {"", 0xFFFF, std::nullopt},
      {"0x", 0xFFFF, std::nullopt},
      {"-1", 0xFFFF, std::nullopt},
      {" 1", 0xFFFF, std::nullopt},
      {"EA6G", 0xFFFF, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseHexNumber(c.value, c.max), c.expected) << c.value;
}

TEST(TextCodecs, ParseTextTakesStorableUtf8WithinTheLength) {
  struct Case {
    std::string value;
    std::size_t maxLength;
    std::optional<std::u16string> expected;
  };
  const Case cases[] = {
      {"CP2102", 63, u"CP2102"},
      {"\" 0001 \"", 63, u" 0001 "},
      {"\"\"", 63, u""},
      {"\"", 63, u"\""},
      {"Gr\xC3\xBC\xC3\x9F"
       "e",
       5, u"Gr\u00FC\u00DFe"},
      {"123456", 5, std::nullopt},
      {"\xF0\x9F\x90\x9F", 1, std::nullopt},  // one character, two UTF-16 code units
      {"a\tb", 63, std::nullopt},
      {"\xC0\xAF", 63, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseText(c.value, c.maxLength), c.expected) << c.value;
}

TEST(TextCodecs, ParseBlockTakesExactlyTheBlocksBytes) {
  std::vector<Byte> three(3);
  // Blanks, tabs included, may separate the pairs, and the digits may be of either case.
  ASSERT_TRUE(ParseBlock("00 1f\tA0", three));
  EXPECT_EQ(three, (std::vector<Byte>{0x00, 0x1F, 0xA0}));
  EXPECT_TRUE(ParseBlock("", std::span<Byte>()));

  struct Case {
    std::string value;
    std::size_t size;
  };
  // Refused: an odd digit count, more or fewer bytes than the span holds, a non-hex digit, and a
  // 0x prefix.
  const Case refused[] = {{"001", 2}, {"0011", 1}, {"00", 2}, {"0G", 1}, {"0x00", 2}};
  for (const Case& c : refused) {
    std::vector<Byte> out(c.size);
    EXPECT_FALSE(ParseBlock(c.value, out)) << c.value;
  }
}

TEST(TextCodecs, ParseBytesTakesAsManyBytesAsThereArePairs) {
  EXPECT_EQ(ParseBytes("00 1f\tA0"), (std::vector<Byte>{0x00, 0x1F, 0xA0}));
  EXPECT_EQ(ParseBytes(""), std::vector<Byte>());
  // A blank may not split a pair, as "0 01" shows.
  for (std::string_view refused : {"001", "0 01", "0G", "0x00"}) EXPECT_FALSE(ParseBytes(refused)) << refused;
}

TEST(TextCodecs, Formats) {
  EXPECT_EQ(FormatHex(0xEA61, 4), "EA61");
  EXPECT_EQ(FormatHex(0x1, 4), "0001");
  // Only the lowest digits are kept: 0x12345 at width 4 loses its top digit.
  EXPECT_EQ(FormatHex(0x12345, 4), "2345");
  EXPECT_EQ(FormatHex(0xFFFFFFFF, 8), "FFFFFFFF");
  EXPECT_EQ(FormatHexLower(0x10C4, 4), "10c4");
  EXPECT_EQ(FormatBlock(std::vector<Byte>{0x00, 0xAB, 0x5F}), "00AB5F");
  EXPECT_EQ(FormatText(u"plain text"), "plain text");
  EXPECT_EQ(FormatText(u""), "");
  // Text with a leading blank or a quote is wrapped in quotes, which ParseText strips again. Empty
  // text stays unquoted.
  EXPECT_EQ(FormatText(u" padded"), "\" padded\"");
  EXPECT_EQ(FormatText(u"\"quoted\""), "\"\"quoted\"\"");
  EXPECT_EQ(FormatText(u"\u00C4"), "\xC3\x84");
  EXPECT_EQ(TrimBlanks(" \t a b \t"), "a b");
  // Only spaces and tabs are trimmed; a carriage return stays.
  EXPECT_EQ(TrimBlanks("a\r"), "a\r");
}

}  // namespace
}  // namespace n5::cp210x
