#pragma once
// Values of the bridge description file: hexadecimal numbers, texts (UTF-8,
// optionally in double quotes to keep outer spaces), byte blocks as hex pairs
// and lists of entry point names.
#include "cp210x/EntryPointNames.h"
#include "cp210x/EntryPoints.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace n5::cp210x {

std::string_view TrimBlanks(std::string_view text);

// Hex digits with an optional 0x prefix; nullopt beyond max or for anything else.
std::optional<std::uint32_t> ParseHexNumber(std::string_view value, std::uint32_t max);
// A storable text of at most maxLength UTF-16 code units.
std::optional<std::u16string> ParseText(std::string_view value, std::size_t maxLength);
// Exactly out.size() bytes as hex pairs; blanks between digits are ignored.
bool ParseBlock(std::string_view value, std::span<Byte> out);
// Entry point names separated by commas.
std::optional<EntryPointSet> ParseEntryPoints(std::string_view value);

std::string FormatHex(std::uint32_t value, int width);
std::string FormatText(std::u16string_view text);
std::string FormatBlock(std::span<const Byte> bytes);

}  // namespace n5::cp210x
