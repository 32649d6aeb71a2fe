/*
 * Splits a text into lines and classifies each one by its first non-blank character. The reader
 * tracks the byte offset and the line count, so each result also carries where in the text it came
 * from.
 */
#include "cp210x/KeyValueText.h"

#include "cp210x/TextCodecs.h"

namespace n5::cp210x {

KeyValueLine ReadKeyValueLine(std::string_view line) {
  KeyValueLine result;
  result.text = line;
  line = TrimBlanks(line);
  if (line.empty()) return result;
  if (line.front() == '#' || line.front() == ';') {
    result.kind = KeyValueLine::Kind::Comment;
  } else if (line.front() == '[') {
    // A lone "[" or a header without its closing bracket is Malformed; "[]" gives a Section with
    // an empty name.
    if (line.size() >= 2 && line.back() == ']') {
      result.kind = KeyValueLine::Kind::Section;
      result.name = line.substr(1, line.size() - 2);
    } else {
      result.kind = KeyValueLine::Kind::Malformed;
    }
  } else if (const std::size_t equals = line.find('='); equals != std::string_view::npos) {
    result.kind = KeyValueLine::Kind::Entry;
    result.name = TrimBlanks(line.substr(0, equals));
    result.value = TrimBlanks(line.substr(equals + 1));
  } else {
    result.kind = KeyValueLine::Kind::Malformed;
  }
  return result;
}

std::optional<KeyValueLine> KeyValueReader::Next() {
  if (offset_ >= text_.size()) return std::nullopt;
  const std::size_t start = offset_;
  const std::size_t end = text_.find('\n', start);
  std::string_view line = text_.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
  std::string_view lineBreak;
  if (end != std::string_view::npos) {
    // Only a CR directly before the LF is removed; a last line that has no LF keeps any trailing
    // CR in its text.
    const bool crlf = line.ends_with('\r');
    if (crlf) line.remove_suffix(1);
    lineBreak = text_.substr(start + line.size(), crlf ? 2 : 1);
  }
  offset_ = start + line.size() + lineBreak.size();
  KeyValueLine result = ReadKeyValueLine(line);
  result.number = ++number_;
  result.offset = start;
  result.lineBreak = lineBreak;
  return result;
}

}  // namespace n5::cp210x
