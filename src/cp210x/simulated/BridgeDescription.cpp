/*
 * Turns the description text into simulated bridges, and edits that text in place when a bridge is
 * written or reset. Parse keeps the raw lines. Index finds the [bridge] sections and the line of
 * each key, then ReadBridges applies each section's keys, in kKeys order, to a fresh
 * SimulatedBridge. Write and Reset change only the lines of the keys involved, through SetKey and
 * RemoveKey. They must call Index after each change, since inserting or erasing a line shifts the
 * line indices that sections_ holds. Compile-time checks keep the key table consistent with the
 * field rows.
 */
#include "cp210x/simulated/BridgeDescription.h"

#include "core/Text.h"
#include "cp210x/DeviceText.h"
#include "cp210x/KeyValueText.h"
#include "cp210x/TextCodecs.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <type_traits>
#include <variant>

namespace n5::cp210x {
namespace {

// Gathers several lambdas into one visitor whose call operator overloads all of theirs, so
// ReadValue and FormatValue can give one case per value type.
template <typename... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <typename... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// What a key's value is to the bridge.
enum class Holds {
  Shown,    // a configuration value that the bridge also shows on the USB now
  Pending,  // a written value of a shown key's field, shown from the next reset on
  Stored,   // a configuration value that writes replace
  Fixed,    // a configuration value that no write changes
  Other,    // not in the configuration: the key reads it with its own function
};

// One row of the key table: how a key's value reaches the bridge, either through a configuration
// field or through its own read function.
struct Key {
  std::string_view name;  // in lower case
  // A required key missing from a section makes ReadBridges fail, and the error names the
  // section's header line.
  bool required = false;
  Holds holds;
  std::optional<Field> field;                                               // all but Other
  bool (*read)(std::string_view value, SimulatedBridge& bridge) = nullptr;  // Other
};

std::string LineLabel(std::size_t line) { return "line " + std::to_string(line + 1) + ": "; }

// Entry point names separated by commas.
std::optional<EntryPointSet> ParseEntryPoints(std::string_view value) {
  EntryPointSet result;
  // Each pass takes the text up to the next comma. Blank pieces are skipped, so "a, ,b," reads two
  // names, but any unknown name fails the whole list.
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

// On a bad list, bridge.failing is left as it was and false is returned.
bool ReadFailing(std::string_view value, SimulatedBridge& bridge) {
  auto failing = ParseEntryPoints(value);
  if (failing) bridge.failing = *failing;
  return failing.has_value();
}

bool ReadPath(std::string_view value, SimulatedBridge& bridge) {
  // Printable ASCII only: the path is handed out as 8-bit text.
  if (value.empty() || value.size() >= kMaxTextBytes) return false;
  for (char c : value)
    if (c < 0x20 || c > 0x7E) return false;
  bridge.path = std::string(value);
  return true;
}

// In the order keys are applied, so that a pending value overrides the shown one it follows.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
constexpr Key kKeys[] = {
    {.name = "vid", .required = true, .holds = Holds::Shown, .field = Field::Vid},
    {.name = "pid", .required = true, .holds = Holds::Shown, .field = Field::Pid},
    {.name = "serial", .required = true, .holds = Holds::Shown, .field = Field::SerialNumber},
    {.name = "product", .required = true, .holds = Holds::Shown, .field = Field::ProductString},
    {.name = "part", .required = true, .holds = Holds::Fixed, .field = Field::PartNumber},
    {.name = "self-power", .holds = Holds::Stored, .field = Field::SelfPower},
    {.name = "max-power", .holds = Holds::Stored, .field = Field::MaxPower},
    {.name = "device-version", .holds = Holds::Stored, .field = Field::DeviceVersion},
    {.name = "lock", .holds = Holds::Stored, .field = Field::LockValue},
    {.name = "baud-rate-config", .holds = Holds::Stored, .field = Field::BaudRateConfig},
    {.name = "port-config", .holds = Holds::Stored, .field = Field::PortConfig},
    {.name = "fail", .holds = Holds::Other, .read = ReadFailing},
    {.name = "pending-vid", .holds = Holds::Pending, .field = Field::Vid},
    {.name = "pending-pid", .holds = Holds::Pending, .field = Field::Pid},
    {.name = "pending-serial", .holds = Holds::Pending, .field = Field::SerialNumber},
    {.name = "pending-product", .holds = Holds::Pending, .field = Field::ProductString},
    {.name = "path", .holds = Holds::Other, .read = ReadPath},
};
#pragma GCC diagnostic pop

constexpr const Key* KeyNamed(std::string_view name) {
  for (const Key& key : kKeys)
    if (key.name == name) return &key;
  return nullptr;
}

// Returns the first key in table order with this role and field, or nullptr. Other keys never
// match, since their field is empty.
constexpr const Key* KeyHolding(Holds holds, Field field) {
  for (const Key& key : kKeys)
    if (key.holds == holds && key.field == field) return &key;
  return nullptr;
}

// The key a write of field changes: its pending form for a shown field.
constexpr const Key* KeyWritten(Field field) {
  // Vid has pending-vid, so that key is returned. SelfPower has no pending key and gets
  // self-power. PartNumber is only Fixed, so the result is nullptr.
  if (const Key* pending = KeyHolding(Holds::Pending, field)) return pending;
  return KeyHolding(Holds::Stored, field);
}

// KeyNamed returns the first key of a name, so a later duplicate finds the earlier entry and fails
// the check.
constexpr bool NamesAreLowerCaseAndUnique() {
  for (const Key& key : kKeys) {
    for (const char c : key.name)
      if (c >= 'A' && c <= 'Z') return false;
    if (KeyNamed(key.name) != &key) return false;
  }
  return true;
}

// A key must have a read function exactly when it holds Other, and a field exactly when it has no
// read function.
constexpr bool EachKeyIsReadOneWay() {
  for (const Key& key : kKeys) {
    const bool ownFunction = key.read != nullptr;
    if (ownFunction != (key.holds == Holds::Other) || ownFunction == key.field.has_value()) return false;
  }
  return true;
}

// A pending key must come after its shown key, so that ReadBridges applies it later. Its name must
// be the shown key's name after "pending-", whose eight characters substr(8) skips.
constexpr bool PendingKeysFollowTheirShownKeys() {
  for (const Key& key : kKeys) {
    if (key.holds != Holds::Pending) continue;
    const Key* shown = KeyHolding(Holds::Shown, *key.field);
    if (shown == nullptr || shown > &key) return false;
    if (!key.name.starts_with("pending-") || key.name.substr(8) != shown->name) return false;
  }
  return true;
}

// Each configuration value has one key; the values a bridge lets be written
// have a key for writes; the identity's values are shown and pending.
constexpr bool EachFieldHasItsKeys() {
  for (const FieldRow& row : kFieldRows) {
    int keys = 0;
    // Exactly one of the Shown, Stored and Fixed roles must have a key for each field.
    for (const Holds holds : {Holds::Shown, Holds::Stored, Holds::Fixed}) keys += KeyHolding(holds, row.field) ? 1 : 0;
    if (keys != 1) return false;
    if (row.write.has_value() != (KeyWritten(row.field) != nullptr)) return false;
    // A field the USB shows needs both a shown and a pending key; any other field has neither.
    const bool shownOnTheUsb = !std::holds_alternative<std::monostate>(row.shownAs);
    if (shownOnTheUsb != (KeyHolding(Holds::Shown, row.field) != nullptr)) return false;
    if (shownOnTheUsb != (KeyHolding(Holds::Pending, row.field) != nullptr)) return false;
  }
  return true;
}

// These checks run at compile time, so an edit of kKeys that breaks them stops the build.
static_assert(NamesAreLowerCaseAndUnique());
static_assert(EachKeyIsReadOneWay());
static_assert(PendingKeysFollowTheirShownKeys());
static_assert(EachFieldHasItsKeys());

// Numbers in hex, texts as UTF-8, byte blocks as hex pairs; written numbers as wide as their type.
bool ReadValue(Field field, std::string_view value, BridgeConfig& config) {
  // Parses a hex number of at most max and casts it to the target's type. On failure the target
  // keeps its value. A bool gets max 1, so only 0 or 1 is accepted.
  const auto number = [&](auto& target, std::uint32_t max) {
    const auto n = ParseHexNumber(value, max);
    if (n) target = static_cast<std::remove_reference_t<decltype(target)>>(*n);
    return n.has_value();
  };
  return VisitField(field, config,
                    Overloaded{
                        [&](bool& flag) { return number(flag, 1); },
                        [&](Byte& byte) { return number(byte, 0xFF); },
                        [&](Word& word) { return number(word, 0xFFFF); },
                        [&](std::u16string& text) {
                          // The length limit comes from the field's row; a text that fails to
                          // parse leaves the stored one unchanged.
                          auto t = ParseText(value, FieldRowOf(field).maxLength);
                          if (t) text = std::move(*t);
                          return t.has_value();
                        },
                        [&](std::span<Byte> block) { return ParseBlock(value, block); },
                    });
}

// Writes a value in the form ReadValue reads back: a Word 0x5 becomes "0005", a Byte 0xA5 becomes
// "A5", and a flag becomes "1" or "0".
std::string FormatValue(Field field, const BridgeConfig& config) {
  return VisitField(field, config,
                    Overloaded{
                        [](bool flag) { return std::string(flag ? "1" : "0"); },
                        [](Byte byte) { return FormatHex(byte, 2); },
                        [](Word word) { return FormatHex(word, 4); },
                        [](const std::u16string& text) { return FormatText(text); },
                        [](std::span<const Byte> block) { return FormatBlock(block); },
                    });
}

// Stored, Fixed and Pending values go only into config. A Shown value is also copied into the
// identity shown on the USB, and a failed copy fails the key. Because ReadBridges follows kKeys
// order, a pending value then overwrites the shown one in config, while usb keeps the shown value.
bool Read(const Key& key, std::string_view value, SimulatedBridge& bridge) {
  if (key.read != nullptr) return key.read(value, bridge);
  if (!ReadValue(*key.field, value, bridge.config)) return false;
  return key.holds != Holds::Shown || CopyToIdentity(*key.field, bridge.config, bridge.usb);
}

}  // namespace

std::optional<BridgeDescription> BridgeDescription::Parse(std::string_view text, std::string& error) {
  // The size is checked before the byte-order mark is removed, so the limit counts the mark.
  if (text.size() > kMaxDescriptionBytes) {
    error = "the description is larger than " + std::to_string(kMaxDescriptionBytes) + " bytes";
    return std::nullopt;
  }
  // A UTF-8 byte-order mark at the start is dropped, and Text does not write it back.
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
    // The first line's break decides the break that Text puts after every line.
    if (line->number == 1 && line->lineBreak == "\r\n") description.newline_ = "\r\n";
    // Lines are kept as raw text, comments and blank lines included, so edits can rewrite single
    // lines and leave the rest untouched.
    description.lines_.emplace_back(line->text);
  }
  if (!description.Index(error)) return std::nullopt;
  return description;
}

// Rebuilds sections_ and bridges_ from lines_ from scratch. On an error it returns false with the
// reason, and the two may be left partly filled.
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
    // Keys are matched and stored in lower case, so "VID" and "vid" in one section count as the
    // same key given twice.
    const std::string key = LowerAscii(line.name);
    if (KeyNamed(key) == nullptr) {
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
    for (const Key& key : kKeys) {
      const auto found = section.keyLines.find(key.name);
      if (found == section.keyLines.end()) {
        if (key.required) {
          error = LineLabel(section.header) + "this bridge has no \"" + std::string(key.name) + "\"";
          return false;
        }
        continue;
      }
      // The line is split again here because only its index was kept.
      if (!Read(key, ReadKeyValueLine(lines_[found->second]).value, bridge)) {
        error = LineLabel(found->second) + "bad value for \"" + found->first + "\"";
        return false;
      }
    }
    bridges_.push_back(std::move(bridge));
  }
  return true;
}

// An existing key's line is rewritten as "key = value", losing its former spacing and case. A new
// key goes after the last key line of the section, or after its header: with the header at 4 and
// keys at 5 and 7, it is inserted at 8. This shifts later lines, so sections_ is stale until Index
// runs.
void BridgeDescription::SetKey(std::size_t index, std::string_view key, const std::string& value) {
  const Section& section = sections_[index];
  std::string line = std::string(key) + " = " + value;
  const auto found = section.keyLines.find(key);
  if (found != section.keyLines.end()) {
    lines_[found->second] = std::move(line);
    return;
  }
  std::size_t last = section.header;
  for (const auto& [name, lineIndex] : section.keyLines) last = std::max(last, lineIndex);
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(last + 1), std::move(line));
}

// Does nothing when the section lacks the key. Erasing shifts later lines, so Index must follow.
void BridgeDescription::RemoveKey(std::size_t index, std::string_view key) {
  const Section& section = sections_[index];
  const auto found = section.keyLines.find(key);
  if (found != section.keyLines.end()) lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(found->second));
}

bool BridgeDescription::Write(std::size_t index, Field field, const BridgeConfig& config) {
  const Identity& usb = bridges_.at(index).usb;
  // A field with no written key, such as the fixed part number, is refused before any line
  // changes.
  const Key* key = KeyWritten(field);
  if (key == nullptr) return false;
  // A written identity value equal to the one on the USB leaves nothing pending.
  if (key->holds == Holds::Pending && IdentityShows(usb, field, config)) {
    RemoveKey(index, key->name);
  } else {
    SetKey(index, key->name, FormatValue(field, config));
  }
  // Index re-reads the edited lines into sections_ and bridges_. If it fails, the edit stays in
  // lines_ and false is returned.
  std::string error;
  return Index(error);
}

bool BridgeDescription::Reset(std::size_t index) {
  // Taken as a copy, since Index clears bridges_. Its identity fields hold the pending values,
  // because ReadBridges applies pending keys after the shown ones.
  const BridgeConfig config = bridges_.at(index).config;
  std::string error;
  // For each pending key present, the shown key takes its value and the pending line is removed.
  // With vid = 10C4 and pending-vid = 1234, config.vid is 1234, the vid line becomes "vid = 1234",
  // and pending-vid is removed.
  for (const Key& pending : kKeys) {
    if (pending.holds != Holds::Pending || !sections_[index].keyLines.contains(pending.name)) continue;
    SetKey(index, KeyHolding(Holds::Shown, *pending.field)->name, FormatValue(*pending.field, config));
    // SetKey may have inserted a line, so the indices must be refreshed before RemoveKey uses
    // them.
    if (!Index(error)) return false;
    RemoveKey(index, pending.name);
    if (!Index(error)) return false;
  }
  return true;
}

std::string BridgeDescription::Text() const {
  std::string text;
  // Every line, the last included, ends with newline_.
  for (const std::string& line : lines_) text += line + newline_;
  return text;
}

}  // namespace n5::cp210x
