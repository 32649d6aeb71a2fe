#pragma once
// What n5-update reports: the status listing in text and JSON, the lines that
// show a change, and its advice.
#include "cp210x/Identity.h"
#include "n5update/Inspection.h"
#include "n5update/Machine.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace n5::update {

// What gives this user the bridge, as far as the machine tells.
std::string PermissionAdvice(const UdevRule& rule);
// Where the configuration before a write is kept, and the command that writes it back.
std::string RestoreAdvice(const std::filesystem::path& backup);
// That the bridge's serial ports go away during the reset; empty without any.
std::string SerialPortNote(const std::vector<std::string>& ports);
// What a user of USB/IP (usbipd-win, WSL 2) does for a re-plug to reach n5-update.
std::string UsbIpReplugAdvice(const cp210x::Identity& expected);
// "bus 1, port 1-1.4, address 7"
std::string Where(const cp210x::usb::BridgeEntry& entry);
// The status of each bridge, as text or as one JSON document.
std::string StatusText(const std::vector<Inspection>& inspections);
std::string StatusJson(const std::vector<Inspection>& inspections);

// "  serial number   "F00D"  ->  "0001"", or "(unchanged)".
std::string ChangeLine(std::string_view label, const std::string& before, const std::string& after);
// The identity's three values as change lines.
std::string ChangeLines(const cp210x::Identity& before, const cp210x::Identity& after, bool factorySerialBefore);

}  // namespace n5::update
