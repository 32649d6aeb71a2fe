#pragma once
// How n5-update writes values in its messages: texts a bridge serves, ids,
// bytes, durations, an identity, and the places of differing bytes.
#include "cp210x/Identity.h"
#include "cp210x/usb/ConfigurationLayout.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace n5::update {

// For terminals and text files: control characters (an answer may hold escape
// sequences or line breaks) become '?'.
std::string Printable(std::u16string_view text);
std::string Quoted(const std::u16string& text);
// "(not read)" for what was not read.
std::string Quoted(const std::optional<std::u16string>& text);
std::string Hex2(cp210x::Byte value);
std::string Hex4(cp210x::Word value);
using cp210x::usb::IdText;
// "1.5 s"
std::string Seconds(std::chrono::milliseconds duration);
// "product id 10c4:ea61, serial number "0001" and product text "..."".
std::string IdentityText(const cp210x::Identity& identity);
// "3 byte(s) differ (product text), at offsets 0208, 0209, 020a".
std::string OffsetsText(const std::vector<std::size_t>& offsets, const cp210x::usb::ConfigurationLayout& layout);

}  // namespace n5::update
