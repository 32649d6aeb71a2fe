#pragma once
// The lines of a "key = value" text file: comments starting with # or ;,
// blank lines, "[section]" headers and "key = value" entries. Which keys and
// sections exist, whether a key may come twice, and how large a file or a line
// may be are the callers' own rules; so are a byte order mark and the
// encoding.
#include <cstddef>
#include <optional>
#include <string_view>

namespace n5::cp210x {

struct KeyValueLine {
  enum class Kind { Blank, Comment, Section, Entry, Malformed };

  Kind kind = Kind::Blank;
  // Entry: the key before the first '=' and the value after it, both trimmed
  // of blanks (the key may be empty). Section: name is the text between the
  // brackets, as it stands.
  std::string_view name;
  std::string_view value;

  // Where the line stands in the text; ReadKeyValueLine leaves them as they are.
  std::size_t number = 0;      // counted from 1
  std::size_t offset = 0;      // of the line's first byte
  std::string_view text;       // the whole line, without its line break
  std::string_view lineBreak;  // "\n" or "\r\n"; empty for a last line that does not end
};

// What one line (without its line break) holds.
KeyValueLine ReadKeyValueLine(std::string_view line);

// The lines of a text in order; the views point into that text.
class KeyValueReader {
 public:
  explicit KeyValueReader(std::string_view text) : text_(text) {}

  // nullopt after the last line. A text that ends with a line break has no
  // empty line after it.
  std::optional<KeyValueLine> Next();

 private:
  std::string_view text_;
  std::size_t offset_ = 0;
  std::size_t number_ = 0;
};

}  // namespace n5::cp210x
