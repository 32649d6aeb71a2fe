#pragma once
// Values as the bridge's text files write them (the description of simulated
// bridges, the backup, device paths): hexadecimal numbers, texts (UTF-8,
// optionally in double quotes to keep outer spaces) and byte blocks as hex pairs.
#include "cp210x/EntryPoints.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace n5::cp210x {

// Without the spaces and tabs at either end.
std::string_view TrimBlanks(std::string_view text);

// Hex digits with an optional 0x prefix; nullopt beyond max or for anything else.
std::optional<std::uint32_t> ParseHexNumber(std::string_view value, std::uint32_t max);
// A storable text of at most maxLength UTF-16 code units.
std::optional<std::u16string> ParseText(std::string_view value, std::size_t maxLength);
// Exactly out.size() bytes as hex pairs; blanks between digits are ignored.
bool ParseBlock(std::string_view value, std::span<Byte> out);
// As many bytes as there are hex pairs; nullopt for an odd digit or anything else.
std::optional<std::vector<Byte>> ParseBytes(std::string_view value);

// The lowest width hex digits of value, zero-padded: upper case in files,
// lower case where USB ids are shown as lsusb shows them.
std::string FormatHex(std::uint32_t value, int width);
std::string FormatHexLower(std::uint32_t value, int width);
std::string FormatText(std::u16string_view text);
std::string FormatBlock(std::span<const Byte> bytes);

}  // namespace n5::cp210x
