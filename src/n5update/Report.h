#pragma once
// What n5-update prints: the texts of values, the status listing in text and
// JSON, and the lines that show a change.
#include "cp210x/usb/UsbBridge.h"
#include "n5update/Inspection.h"
#include "n5update/Machine.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace n5::update {

// For terminals: control characters (an answer may hold escape sequences) become '?'.
std::string Printable(std::u16string_view text);
std::string Quoted(const std::optional<std::u16string>& text);
std::string Hex2(cp210x::Byte value);
std::string Hex4(cp210x::Word value);
std::string IdText(cp210x::Word vendorId, cp210x::Word productId);
std::string Seconds(std::chrono::milliseconds duration);
// What gives this user the bridge, as far as the machine tells.
std::string PermissionAdvice(const UdevRule& rule);
// Where the configuration before a write is kept, and the command that writes it back.
std::string RestoreAdvice(const std::filesystem::path& backup);
// That the bridge's serial ports go away during the reset; empty without any.
std::string SerialPortNote(const std::vector<std::string>& ports);
// What a user of USB/IP (usbipd-win, WSL 2) does for a re-plug to reach n5-update.
std::string UsbIpReplugAdvice(const Identity& expected);

// "bus 1, port 1-1.4, address 7"
std::string Where(const cp210x::usb::BridgeEntry& entry);
// The status of each bridge, as text or as one JSON document.
std::string StatusText(const std::vector<Inspection>& inspections);
std::string StatusJson(const std::vector<Inspection>& inspections);

// "  serial number   "F00D"  ->  "0001"", or "(unchanged)".
std::string ChangeLine(std::string_view label, const std::string& before, const std::string& after);
// The identity's three values as change lines.
std::string ChangeLines(const Identity& before, const Identity& after, bool factorySerialBefore);
// "product id 10c4:ea61, serial number "0001" and product text "..."".
std::string IdentityText(const Identity& identity);
// "3 byte(s) differ (product text), at offsets 0208, 0209, 020a".
std::string OffsetsText(const std::vector<std::size_t>& offsets, const cp210x::usb::ConfigurationLayout& layout);

}  // namespace n5::update
