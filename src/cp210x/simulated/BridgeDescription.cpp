#include "cp210x/simulated/BridgeDescription.h"

#include "core/Text.h"
#include "cp210x/DeviceText.h"
#include "cp210x/KeyValueText.h"
#include "cp210x/TextCodecs.h"

#include <algorithm>
#include <array>

namespace n5::cp210x {
namespace {

enum class Key {
  Vid,
  Pid,
  Serial,
  Product,
  Part,
  SelfPower,
  MaxPower,
  DeviceVersion,
  Lock,
  BaudRateConfig,
  PortConfig,
  Fail,
  PendingVid,
  PendingPid,
  PendingSerial,
  PendingProduct,
  Path,
};

// Applied in this order, so that a pending value overrides the identity it follows.
constexpr std::array<std::string_view, 17> kKeyNames = {
    "vid",
    "pid",
    "serial",
    "product",
    "part",
    "self-power",
    "max-power",
    "device-version",
    "lock",
    "baud-rate-config",
    "port-config",
    "fail",
    "pending-vid",
    "pending-pid",
    "pending-serial",
    "pending-product",
    "path",
};
constexpr std::size_t kRequiredKeys = 5;

std::string LineLabel(std::size_t line) { return "line " + std::to_string(line + 1) + ": "; }

// Entry point names separated by commas.
std::optional<EntryPointSet> ParseEntryPoints(std::string_view value) {
  EntryPointSet result;
  while (!value.empty()) {
    const std::size_t comma = value.find(',');
    const std::string_view name = TrimBlanks(value.substr(0, comma));
    value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
    if (name.empty()) continue;
    const auto entryPoint = EntryPointByName(name);
    if (!entryPoint) return std::nullopt;
    result.Add(*entryPoint);
  }
  return result;
}

bool Apply(Key key, std::string_view value, SimulatedBridge& bridge) {
  BridgeConfig& config = bridge.config;
  UsbIdentity& usb = bridge.usb;
  const auto word = [&](Word& target) {
    const auto n = ParseHexNumber(value, 0xFFFF);
    if (n) target = static_cast<Word>(*n);
    return n.has_value();
  };
  const auto byte = [&](Byte& target) {
    const auto n = ParseHexNumber(value, 0xFF);
    if (n) target = static_cast<Byte>(*n);
    return n.has_value();
  };
  const auto text = [&](std::u16string& target, std::size_t limit) {
    auto t = ParseText(value, limit);
    if (t) target = std::move(*t);
    return t.has_value();
  };
  switch (key) {
    case Key::Vid:
      return word(usb.vid) && word(config.vid);
    case Key::Pid:
      return word(usb.pid) && word(config.pid);
    case Key::Serial:
      return text(usb.serialNumber, kMaxSerialNumberLength) && text(config.serialNumber, kMaxSerialNumberLength);
    case Key::Product:
      return text(usb.productString, kMaxProductStringLength) && text(config.productString, kMaxProductStringLength);
    case Key::Part:
      return byte(config.partNumber);
    case Key::SelfPower: {
      const auto n = ParseHexNumber(value, 1);
      if (n) config.selfPower = *n != 0;
      return n.has_value();
    }
    case Key::MaxPower:
      return byte(config.maxPower);
    case Key::DeviceVersion:
      return word(config.deviceVersion);
    case Key::Lock:
      return byte(config.lockValue);
    case Key::BaudRateConfig:
      return ParseBlock(value, config.baudRateConfig);
    case Key::PortConfig:
      return ParseBlock(value, config.portConfig);
    case Key::Fail: {
      auto failing = ParseEntryPoints(value);
      if (failing) bridge.failing = *failing;
      return failing.has_value();
    }
    case Key::PendingVid:
      return word(config.vid);
    case Key::PendingPid:
      return word(config.pid);
    case Key::PendingSerial:
      return text(config.serialNumber, kMaxSerialNumberLength);
    case Key::PendingProduct:
      return text(config.productString, kMaxProductStringLength);
    case Key::Path: {
      // Printable ASCII only: the path is handed out as 8-bit text.
      if (value.empty() || value.size() >= kMaxTextBytes) return false;
      for (char c : value)
        if (c < 0x20 || c > 0x7E) return false;
      bridge.path = std::string(value);
      return true;
    }
  }
  return false;
}

}  // namespace

std::optional<BridgeDescription> BridgeDescription::Parse(std::string_view text, std::string& error) {
  if (text.size() > kMaxDescriptionBytes) {
    error = "the description is larger than " + std::to_string(kMaxDescriptionBytes) + " bytes";
    return std::nullopt;
  }
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  if (!IsValidUtf8(text)) {
    error = "the description is not UTF-8 text";
    return std::nullopt;
  }
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
    error = "the description is empty";
    return std::nullopt;
  }
  BridgeDescription description;
  KeyValueReader reader(text);
  while (const auto line = reader.Next()) {
    if (line->text.size() > kMaxDescriptionLineBytes) {
      error = LineLabel(line->number - 1) + "longer than " + std::to_string(kMaxDescriptionLineBytes) + " bytes";
      return std::nullopt;
    }
    if (line->number == 1 && line->lineBreak == "\r\n") description.newline_ = "\r\n";
    description.lines_.emplace_back(line->text);
  }
  if (!description.Index(error)) return std::nullopt;
  return description;
}

bool BridgeDescription::Index(std::string& error) {
  sections_.clear();
  bridges_.clear();
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const KeyValueLine line = ReadKeyValueLine(lines_[i]);
    if (line.kind == KeyValueLine::Kind::Blank || line.kind == KeyValueLine::Kind::Comment) continue;
    if (line.kind == KeyValueLine::Kind::Section) {
      if (LowerAscii(line.name) != "bridge") {
        error = LineLabel(i) + "unknown section [" + std::string(line.name) + "] (only [bridge] is known)";
        return false;
      }
      if (sections_.size() == kMaxSimulatedBridges) {
        error = LineLabel(i) + "more than " + std::to_string(kMaxSimulatedBridges) + " bridges";
        return false;
      }
      sections_.push_back(Section{i, {}});
      continue;
    }
    if (line.kind == KeyValueLine::Kind::Malformed) {
      error = LineLabel(i) + "expected \"key = value\"";
      return false;
    }
    if (sections_.empty()) {
      error = LineLabel(i) + "a key before the first [bridge] section";
      return false;
    }
    const std::string key = LowerAscii(line.name);
    if (std::find(kKeyNames.begin(), kKeyNames.end(), key) == kKeyNames.end()) {
      error = LineLabel(i) + "unknown key \"" + key + "\"";
      return false;
    }
    if (!sections_.back().keyLines.emplace(key, i).second) {
      error = LineLabel(i) + "\"" + key + "\" is given twice in this bridge";
      return false;
    }
  }
  return ReadBridges(error);
}

bool BridgeDescription::ReadBridges(std::string& error) {
  for (const Section& section : sections_) {
    SimulatedBridge bridge;
    for (std::size_t k = 0; k < kKeyNames.size(); ++k) {
      const auto found = section.keyLines.find(std::string(kKeyNames[k]));
      if (found == section.keyLines.end()) {
        if (k < kRequiredKeys) {
          error = LineLabel(section.header) + "this bridge has no \"" + std::string(kKeyNames[k]) + "\"";
          return false;
        }
        continue;
      }
      if (!Apply(static_cast<Key>(k), ReadKeyValueLine(lines_[found->second]).value, bridge)) {
        error = LineLabel(found->second) + "bad value for \"" + found->first + "\"";
        return false;
      }
    }
    bridges_.push_back(std::move(bridge));
  }
  return true;
}

void BridgeDescription::SetKey(std::size_t index, const std::string& key, const std::string& value) {
  const Section& section = sections_[index];
  std::string line = key + " = " + value;
  const auto found = section.keyLines.find(key);
  if (found != section.keyLines.end()) {
    lines_[found->second] = std::move(line);
    return;
  }
  std::size_t last = section.header;
  for (const auto& [name, lineIndex] : section.keyLines) last = std::max(last, lineIndex);
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(last + 1), std::move(line));
}

void BridgeDescription::RemoveKey(std::size_t index, const std::string& key) {
  const Section& section = sections_[index];
  const auto found = section.keyLines.find(key);
  if (found != section.keyLines.end()) lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(found->second));
}

// A written identity value equal to the one on the USB leaves nothing pending.
void BridgeDescription::SetIdentity(std::size_t index, const std::string& key, const std::string& value,
                                    bool unchanged) {
  if (unchanged) {
    RemoveKey(index, "pending-" + key);
  } else {
    SetKey(index, "pending-" + key, value);
  }
}

bool BridgeDescription::Write(std::size_t index, Field field, const BridgeConfig& config) {
  const UsbIdentity& usb = bridges_.at(index).usb;
  switch (field) {
    case Field::Vid:
      SetIdentity(index, "vid", FormatHex(config.vid, 4), config.vid == usb.vid);
      break;
    case Field::Pid:
      SetIdentity(index, "pid", FormatHex(config.pid, 4), config.pid == usb.pid);
      break;
    case Field::SerialNumber:
      SetIdentity(index, "serial", FormatText(config.serialNumber), config.serialNumber == usb.serialNumber);
      break;
    case Field::ProductString:
      SetIdentity(index, "product", FormatText(config.productString), config.productString == usb.productString);
      break;
    case Field::SelfPower:
      SetKey(index, "self-power", config.selfPower ? "1" : "0");
      break;
    case Field::MaxPower:
      SetKey(index, "max-power", FormatHex(config.maxPower, 2));
      break;
    case Field::DeviceVersion:
      SetKey(index, "device-version", FormatHex(config.deviceVersion, 4));
      break;
    case Field::BaudRateConfig:
      SetKey(index, "baud-rate-config", FormatBlock(config.baudRateConfig));
      break;
    case Field::LockValue:
      SetKey(index, "lock", FormatHex(config.lockValue, 2));
      break;
    case Field::PortConfig:
      SetKey(index, "port-config", FormatBlock(config.portConfig));
      break;
    case Field::PartNumber:
      return false;
  }
  std::string error;
  return Index(error);
}

bool BridgeDescription::Reset(std::size_t index) {
  const BridgeConfig config = bridges_.at(index).config;
  const std::pair<std::string, std::string> identity[] = {
      {"vid", FormatHex(config.vid, 4)},
      {"pid", FormatHex(config.pid, 4)},
      {"serial", FormatText(config.serialNumber)},
      {"product", FormatText(config.productString)},
  };
  std::string error;
  for (const auto& [key, value] : identity) {
    if (!sections_[index].keyLines.contains("pending-" + key)) continue;
    SetKey(index, key, value);
    if (!Index(error)) return false;
    RemoveKey(index, "pending-" + key);
    if (!Index(error)) return false;
  }
  return true;
}

std::string BridgeDescription::Text() const {
  std::string text;
  for (const std::string& line : lines_) text += line + newline_;
  return text;
}

}  // namespace n5::cp210x
