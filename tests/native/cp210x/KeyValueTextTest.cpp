/*
 * Checks the line reader for the key = value text: KeyValueReader yields each line with its kind,
 * 1-based number, byte offset, text without its break and the break itself, and ReadKeyValueLine
 * classifies a single line as blank, comment, section, entry or malformed.
 */
#include "cp210x/KeyValueText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace n5::cp210x {
namespace {

using Kind = KeyValueLine::Kind;

// Drains the reader until Next returns nothing, copying each line.
std::vector<KeyValueLine> ReadAll(std::string_view text) {
  std::vector<KeyValueLine> lines;
  KeyValueReader reader(text);
  while (auto line = reader.Next()) lines.push_back(*line);
  return lines;
}

TEST(KeyValueText, ReadsEveryKindOfLineWithItsPlace) {
  const std::string text =
      "# saved\r\n"
      "[Bridge]\n"
      "  vid = 10C4 \r\n"
      "\n"
      "no equals sign\n"
      "; last\n"
      "checksum = 1A2B";
  struct Expected {
    Kind kind;
    std::string_view name;
    std::string_view value;
    std::size_t offset;
    std::string_view text;
    std::string_view lineBreak;
  };
  // Offsets add up each earlier line with its break: "# saved\r\n" is 9 bytes, "[Bridge]\n" 9 more
  // gives 18, and the 15-byte vid line gives 33; the last line has no break, so its lineBreak is
  // empty.
  const Expected expected[] = {
      {Kind::Comment, "", "", 0, "# saved", "\r\n"},
      {Kind::Section, "Bridge", "", 9, "[Bridge]", "\n"},
      {Kind::Entry, "vid", "10C4", 18, "  vid = 10C4 ", "\r\n"},
      {Kind::Blank, "", "", 33, "", "\n"},
      {Kind::Malformed, "", "", 34, "no equals sign", "\n"},
      {Kind::Comment, "", "", 49, "; last", "\n"},
      {Kind::Entry, "checksum", "1A2B", 56, "checksum = 1A2B", ""},
  };
  const std::vector<KeyValueLine> lines = ReadAll(text);
  ASSERT_EQ(lines.size(), std::size(expected));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i].text);
    EXPECT_EQ(lines[i].number, i + 1);
    EXPECT_EQ(lines[i].kind, expected[i].kind);
    // Name and value are trimmed of spaces, while text keeps the line as written, less its break.
    EXPECT_EQ(lines[i].name, expected[i].name);
    EXPECT_EQ(lines[i].value, expected[i].value);
    EXPECT_EQ(lines[i].offset, expected[i].offset);
    EXPECT_EQ(lines[i].text, expected[i].text);
    EXPECT_EQ(lines[i].lineBreak, expected[i].lineBreak);
    // The offset counts every byte before the line, as a checksum over them needs.
    EXPECT_EQ(text.substr(lines[i].offset, lines[i].text.size()), lines[i].text);
  }
}

TEST(KeyValueText, ATextEndingWithALineBreakHasNoEmptyLineAfterIt) {
  EXPECT_TRUE(ReadAll("").empty());
  EXPECT_EQ(ReadAll("a = 1\n").size(), 1u);
  EXPECT_EQ(ReadAll("a = 1\r\n").size(), 1u);
  // A break ends a line rather than starting one: only a second break makes an extra blank line,
  // and "\n" alone is one blank line.
  ASSERT_EQ(ReadAll("a = 1\n\n").size(), 2u);
  EXPECT_EQ(ReadAll("a = 1\n\n")[1].kind, Kind::Blank);
  EXPECT_EQ(ReadAll("\n").size(), 1u);
}

TEST(KeyValueText, ClassifiesSingleLines) {
  struct Case {
    std::string line;
    Kind kind;
    std::string_view name;
    std::string_view value;
  };
  // Comments may be indented; a section keeps the spaces inside its brackets and wins over an '=';
  // an entry splits at the first '=', may have an empty name or value and keeps quotes raw;
  // unclosed brackets, ':' and a line of control bytes are malformed.
  const Case cases[] = {
      {" \t", Kind::Blank, "", ""},
      {"  # vid = 10C4", Kind::Comment, "", ""},
      {";[bridge]", Kind::Comment, "", ""},
      {" [ a b ] ", Kind::Section, " a b ", ""},
      {"[]", Kind::Section, "", ""},
      {"[a = b]", Kind::Section, "a = b", ""},
      {"a = b = c", Kind::Entry, "a", "b = c"},
      {"key=", Kind::Entry, "key", ""},
      {" = value", Kind::Entry, "", "value"},
      {"serial = \" 0001 \"", Kind::Entry, "serial", "\" 0001 \""},
      {"[bridge", Kind::Malformed, "", ""},
      {"[", Kind::Malformed, "", ""},
      {"bridge]", Kind::Malformed, "", ""},
      {"pid EA60", Kind::Malformed, "", ""},
      {"key : value", Kind::Malformed, "", ""},
      {std::string("\0\x01\x02", 3), Kind::Malformed, "", ""},
  };
  for (const Case& c : cases) {
    const KeyValueLine line = ReadKeyValueLine(c.line);
    EXPECT_EQ(line.kind, c.kind) << c.line;
    EXPECT_EQ(line.name, c.name) << c.line;
    EXPECT_EQ(line.value, c.value) << c.line;
  }
}

}  // namespace
}  // namespace n5::cp210x
