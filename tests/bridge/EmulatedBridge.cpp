/*
 * Builds, checks and stores the memory images of emulated CP210x bridges. BuildMemory lays out a
 * bridge's ids and texts either as a checksummed configuration block or as a field-by-field EEPROM
 * image. IdentityInMemory reads them back, and TakeIdentityFromMemory copies them into what the
 * bridge shows. Bridge state is kept as [bridge] sections of key = value lines. FormatState writes
 * out every field, and ParseState reads them back through Apply and builds memory for any section
 * that gave none. SaveState writes a .new file and renames it over the old one.
 */
#include "EmulatedBridge.h"

#include "cp210x/KeyValueText.h"
#include "cp210x/TextCodecs.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace n5::cp210x::usb::emulated {
namespace {

// LoadState reads at most this many bytes (1 MiB); the rest of a longer file is dropped.
constexpr std::size_t kMaxStateBytes = 1 << 20;

// Settings the emulator does not model, never zero, so that a write that
// strays out of its slot shows.
void FillOtherSettings(std::vector<Byte>& memory, std::size_t from, std::size_t to) {
  // 0x11 plus a value from 0 to 0xDF gives 0x11 to 0xF0, so the fill is never zero: i = 0 gives
  // 0x11 and i = 1 gives 0x18.
  for (std::size_t i = from; i < to; ++i) memory[i] = static_cast<Byte>(0x11 + (i * 7) % 0xE0);
}

void PutSlot(std::vector<Byte>& memory, std::size_t at, std::size_t size, std::u16string_view text) {
  std::fill_n(memory.begin() + static_cast<std::ptrdiff_t>(at), size, Byte{0});
  // A descriptor is two header bytes plus two bytes per character and at most 255 bytes long, so
  // the text is cut to fit: 64 characters in a 130-byte slot and 126 in a 258-byte slot.
  const std::vector<Byte> descriptor = StringDescriptor(text.substr(0, (std::min<std::size_t>(size, 255) - 2) / 2));
  std::copy(descriptor.begin(), descriptor.end(), memory.begin() + static_cast<std::ptrdiff_t>(at));
}

std::u16string SlotText(const std::vector<Byte>& memory, std::size_t at, std::size_t size) {
  // The descriptor's first byte gives its length, capped at the slot size; a slot that does not
  // decode reads as empty.
  const std::size_t length = std::min<std::size_t>(memory[at], size);
  return TextOfStringDescriptor(std::span<const Byte>(memory).subspan(at, length)).value_or(u"");
}

std::string PortsText(const std::vector<Byte>& ports) {
  std::string text;
  // Ports 1, 4 and 2 become "1.4.2".
  for (Byte p : ports) text += (text.empty() ? "" : ".") + std::to_string(p);
  return text;
}

std::optional<std::vector<Byte>> ParsePorts(std::string_view value) {
  std::vector<Byte> ports;
  std::stringstream in{std::string(value)};
  std::string part;
  while (std::getline(in, part, '.')) {
    // Each part must have one to three digits and be at most 255, so "1..2" fails; an empty value
    // gives no ports at all.
    if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos)
      return std::nullopt;
    const int n = std::stoi(part);
    if (n > 255) return std::nullopt;
    ports.push_back(static_cast<Byte>(n));
  }
  return ports;
}

std::optional<unsigned> ParseDecimal(std::string_view value, unsigned max) {
  // With at most five digits stoul cannot overflow, so its exception cannot be reached.
  if (value.empty() || value.size() > 5 || value.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  const unsigned long n = std::stoul(std::string(value));
  return n > max ? std::nullopt : std::optional<unsigned>(static_cast<unsigned>(n));
}

std::string_view AfterResetName(AfterReset value) {
  switch (value) {
    case AfterReset::Normal:
      return "normal";
    case AfterReset::TextsOnly:
      return "texts";
    case AfterReset::Unchanged:
      return "unchanged";
    case AfterReset::Gone:
      return "gone";
  }
  // Reached only for a value outside the four named ones.
  return "normal";
}

bool ApplyFlag(std::string_view value, bool& target) {
  // Any value but "yes" sets false, and anything but "yes" or "no" also returns false, which fails
  // the whole parse.
  target = value == "yes";
  return value == "yes" || value == "no";
}

// What a section says of the memory, applied once the section is read.
struct MemoryKeys {
  // Set when the file gave the memory image, so finish must not rebuild it.
  bool given = false;
  // Applied only when finish builds the memory, because an image given in the file already holds
  // its own flag.
  bool servesFactorySerial = false;
};

bool Apply(EmulatedBridge& bridge, const std::string& key, std::string_view value, MemoryKeys& memoryKeys) {
  const auto hex = [&](std::uint32_t max) { return ParseHexNumber(value, max); };
  if (key == "bus" || key == "address" || key == "replug-in" || key == "replug-left" || key == "leave-after-writes") {
    // bus and address are bytes; the replug and write counters go up to 1000.
    const auto n = ParseDecimal(value, key == "bus" || key == "address" ? 255 : 1000);
    if (!n) return false;
    if (key == "bus") bridge.bus = static_cast<Byte>(*n);
    if (key == "address") bridge.address = static_cast<Byte>(*n);
    if (key == "replug-in") bridge.replugIn = *n;
    if (key == "replug-left") bridge.replugLeft = *n;
    if (key == "leave-after-writes") bridge.leaveAfterWrites = *n;
    return true;
  }
  if (key == "ports" || key == "replug-port") {
    auto ports = ParsePorts(value);
    if (ports) (key == "ports" ? bridge.ports : bridge.replugPort) = std::move(*ports);
    return ports.has_value();
  }
  if (key == "part" || key == "interface-class") {
    const auto n = hex(0xFF);
    if (n) (key == "part" ? bridge.partNumber : bridge.interfaceClass) = static_cast<Byte>(*n);
    return n.has_value();
  }
  if (key == "vid" || key == "pid") {
    const auto n = hex(0xFFFF);
    if (n) (key == "vid" ? bridge.vid : bridge.pid) = static_cast<Word>(*n);
    return n.has_value();
  }
  if (key == "serial" || key == "product" || key == "factory-serial") {
    // 126 is the most characters PutSlot keeps in any slot.
    auto text = ParseText(value, 126);
    if (!text) return false;
    (key == "serial"    ? bridge.serialNumber
     : key == "product" ? bridge.product
                        : bridge.factorySerial) = std::move(*text);
    return true;
  }
  if (key == "memory") {
    auto memory = ParseBytes(value);
    if (memory) bridge.memory = std::move(*memory), memoryKeys.given = true;
    return memory.has_value();
  }
  if (key == "pending-block") {
    auto block = ParseBytes(value);
    if (block) bridge.pendingBlock = std::move(*block);
    return block.has_value();
  }
  if (key == "fail") {
    std::stringstream in{std::string(value)};
    std::string name;
    while (std::getline(in, name, ',')) {
      const std::string_view trimmed = TrimBlanks(name);
      // Names are separated by commas and trimmed of blanks, and empty names are skipped; each
      // fail line adds to the names given before.
      if (!trimmed.empty()) bridge.failing.insert(std::string(trimmed));
    }
    return true;
  }
  if (key == "after-reset") {
    for (AfterReset v : {AfterReset::Normal, AfterReset::TextsOnly, AfterReset::Unchanged, AfterReset::Gone})
      if (value == AfterResetName(v)) return bridge.afterReset = v, true;
    return false;
  }
  if (key == "serves-factory-serial") return ApplyFlag(value, memoryKeys.servesFactorySerial);
  if (key == "present") return ApplyFlag(value, bridge.present);
  if (key == "unplugged") return ApplyFlag(value, bridge.unplugged);
  if (key == "writes") {
    const auto n = hex(0xFFFFFFFF);
    if (n) bridge.writes = *n;
    return n.has_value();
  }
  return false;
}

}  // namespace

void SealEmulatedBlock(std::vector<Byte>& block) {
  // Two running sums over every byte before kBlockChecksum, each folded back into one byte by
  // adding its carry (0x1FE becomes 0xFF); the second sum is stored first.
  unsigned sum1 = 0xFF;
  unsigned sum2 = 0xFF;
  for (std::size_t i = 0; i < kBlockChecksum; ++i) {
    sum1 += block[i];
    sum1 = (sum1 & 0xFF) + (sum1 >> 8);
    sum2 += sum1;
    sum2 = (sum2 & 0xFF) + (sum2 >> 8);
  }
  block[kBlockChecksum] = static_cast<Byte>(sum2);
  block[kBlockChecksum + 1] = static_cast<Byte>(sum1);
}

bool EmulatedBlockSealed(std::span<const Byte> block) {
  // A block of the wrong size never passes; otherwise a copy that is sealed again must match it
  // byte for byte, checksum included.
  if (block.size() != kBlockSize) return false;
  std::vector<Byte> copy(block.begin(), block.end());
  SealEmulatedBlock(copy);
  return std::equal(copy.begin(), copy.end(), block.begin());
}

std::optional<MemoryIdentity> IdentityInMemory(const EmulatedBridge& bridge) {
  const std::vector<Byte>& memory = bridge.memory;
  // An image whose size does not suit the part has no identity, and TakeIdentityFromMemory then
  // leaves the bridge as it is.
  if (bridge.IsBlockPart() && memory.size() == kBlockSize)
    return MemoryIdentity{ReadWord(memory, kBlockVendorId), ReadWord(memory, kBlockProductId),
                          SlotText(memory, kBlockSerial, 130), SlotText(memory, kBlockProduct, 258),
                          memory[kBlockFactorySerialFlag] != 0};
  if (bridge.IsEepromPart() && memory.size() == kEepromSize)
    return MemoryIdentity{ReadWord(memory, kEepromVendorId), ReadWord(memory, kEepromProductId),
                          SlotText(memory, kEepromSerial, 128), SlotText(memory, kEepromProduct, 255), false};
  return std::nullopt;
}

// Lists the offsets outside the id, text, flag and checksum ranges where the two images differ,
// including every offset past the end of the shorter image, so that a write which strayed shows
// up.
std::vector<std::size_t> ChangedOutsideIdentity(const EmulatedBridge& bridge, std::span<const Byte> before,
                                                std::span<const Byte> after) {
  struct Range {
    std::size_t at;
    std::size_t size;
  };
  std::vector<Range> identity;
  if (bridge.IsBlockPart())
    identity = {{kBlockVendorId, 4},
                {kBlockProduct, 258},
                {kBlockFactorySerialFlag, 1},
                {kBlockSerial, 130},
                {kBlockChecksum, 2}};
  else if (bridge.IsEepromPart())
    identity = {{kEepromProduct, 255}, {kEepromSerial, 128}, {kEepromVendorId, 4}};
  std::vector<std::size_t> changed;
  for (std::size_t i = 0; i < std::max(before.size(), after.size()); ++i) {
    const bool inIdentity =
        std::any_of(identity.begin(), identity.end(), [&](const Range& r) { return i >= r.at && i < r.at + r.size; });
    if (!inIdentity && (i >= before.size() || i >= after.size() || before[i] != after[i])) changed.push_back(i);
  }
  return changed;
}

// An 18-byte device descriptor with the ids stored low byte first at offsets 8 to 11; its string
// indexes 1, 2 and 3 are the ones StringRequest answers.
DeviceDescriptorBytes EmulatedBridge::DeviceDescriptor() const {
  return {0x12,
          0x01,
          0x00,
          0x02,
          0x00,
          0x00,
          0x00,
          0x40,
          static_cast<Byte>(vid & 0xFF),
          static_cast<Byte>(vid >> 8),
          static_cast<Byte>(pid & 0xFF),
          static_cast<Byte>(pid >> 8),
          0x00,
          0x01,
          0x01,
          0x02,
          0x03,
          0x01};
}

void EmulatedBridge::BuildMemory() {
  if (IsBlockPart()) {
    memory.assign(kBlockSize, 0);
    // The first word holds the block's own size.
    WriteWord(memory, 0, static_cast<Word>(kBlockSize));
    memory[2] = 0x01;                   // configuration version
    memory[3] = 0xFF;                   // boot loader enabled
    memory[kBlockConfigUpdate] = 0xFF;  // configuration may be written
    const DeviceDescriptorBytes device = DeviceDescriptor();
    std::copy(device.begin(), device.end(), memory.begin() + kBlockDevice);
    FillOtherSettings(memory, kBlockDevice + device.size(), kBlockLanguage);
    const std::array<Byte, 4> language = {0x04, 0x03, 0x09, 0x04};
    std::copy(language.begin(), language.end(), memory.begin() + kBlockLanguage);
    PutSlot(memory, kBlockManufacturer, 130, u"Silicon Labs");
    PutSlot(memory, kBlockProduct, 258, product);
    PutSlot(memory, kBlockSerial, 130, serialNumber);
    FillOtherSettings(memory, kBlockPortSettings, kBlockChecksum);
    // Sealing comes last, so the checksum covers every field written above.
    SealEmulatedBlock(memory);
    return;
  }
  // Part 0x01 gets a filled image of kCp2101Size with no id or text fields placed in it.
  if (partNumber == 0x01) {
    memory.assign(kCp2101Size, 0);
    FillOtherSettings(memory, 0, kCp2101Size);
    return;
  }
  memory.assign(kEepromSize, 0);
  FillOtherSettings(memory, 0, kEepromSize);
  memory[kEepromPartNumber] = partNumber;
  PutSlot(memory, kEepromProduct, 255, product);
  PutSlot(memory, kEepromSerial, 128, serialNumber);
  WriteWord(memory, kEepromVendorId, vid);
  WriteWord(memory, kEepromProductId, pid);
  // 0xFF in the lock byte leaves the part writable, as LockByte reports.
  memory[kEepromLock] = 0xFF;
}

void EmulatedBridge::TakeIdentityFromMemory() {
  const std::optional<MemoryIdentity> held = IdentityInMemory(*this);
  if (!held) return;
  vid = held->vid;
  pid = held->pid;
  // The factory-serial flag makes the bridge show its factory serial instead of the slot text.
  serialNumber = held->factorySerial ? factorySerial : held->serialNumber;
  // stale-product keeps the product text the bridge showed before, as if the change had not been
  // seen.
  if (!Fails("stale-product")) product = held->product;
}

void EmulatedBridge::SetLock(Byte value) {
  if (IsBlockPart()) {
    memory[kBlockConfigUpdate] = value;
    // The block is sealed again so that changing the lock keeps it valid.
    SealEmulatedBlock(memory);
  } else if (IsEepromPart()) {
    memory[kEepromLock] = value;
  }
}

void EmulatedBridge::UseFactorySerial() {
  // Only block offsets are touched; ParseState calls this for block parts alone.
  memory[kBlockFactorySerialFlag] = 0xFF;
  SealEmulatedBlock(memory);
  serialNumber = factorySerial;
}

// The ids and texts are set before BuildMemory because the image is laid out from them; vid keeps
// its default value.
EmulatedBridge MakeBridge(Byte partNumber, Word pid, std::u16string serialNumber, std::u16string product) {
  EmulatedBridge bridge;
  bridge.partNumber = partNumber;
  bridge.pid = pid;
  bridge.serialNumber = std::move(serialNumber);
  bridge.product = std::move(product);
  bridge.BuildMemory();
  return bridge;
}

std::string FormatState(const std::vector<EmulatedBridge>& bridges) {
  std::string text;
  for (const EmulatedBridge& b : bridges) {
    text += "[bridge]\n";
    text += "bus = " + std::to_string(b.bus) + "\naddress = " + std::to_string(b.address) +
            "\nports = " + PortsText(b.ports) + "\n";
    text += "part = " + FormatHex(b.partNumber, 2) + "\ninterface-class = " + FormatHex(b.interfaceClass, 2) + "\n";
    text += "vid = " + FormatHex(b.vid, 4) + "\npid = " + FormatHex(b.pid, 4) + "\n";
    text += "serial = " + FormatText(b.serialNumber) + "\nproduct = " + FormatText(b.product) + "\n";
    text += "factory-serial = " + FormatText(b.factorySerial) + "\n";
    text += "memory = " + FormatBlock(b.memory) + "\n";
    // pending-block and replug-port are written only when set, so a missing key parses back as
    // empty.
    if (!b.pendingBlock.empty()) text += "pending-block = " + FormatBlock(b.pendingBlock) + "\n";
    std::string failing;
    for (const std::string& f : b.failing) failing += (failing.empty() ? "" : ", ") + f;
    text += "fail = " + failing + "\nafter-reset = " + std::string(AfterResetName(b.afterReset)) + "\n";
    // writes goes out as eight hex digits, and Apply reads it back as hex, unlike the other
    // counters, which are decimal.
    text += std::string("present = ") + (b.present ? "yes" : "no") + "\nwrites = " + FormatHex(b.writes, 8) + "\n";
    text += "leave-after-writes = " + std::to_string(b.leaveAfterWrites) + "\n";
    text += "replug-in = " + std::to_string(b.replugIn) + "\nreplug-left = " + std::to_string(b.replugLeft) + "\n";
    if (!b.replugPort.empty()) text += "replug-port = " + PortsText(b.replugPort) + "\n";
    text += std::string("unplugged = ") + (b.unplugged ? "yes" : "no") + "\n\n";
  }
  return text;
}

std::optional<std::vector<EmulatedBridge>> ParseState(std::string_view text, std::string& error) {
  std::vector<EmulatedBridge> bridges;
  MemoryKeys memoryKeys;
  // Closes the current section: when it gave no memory, the image is built from its fields and
  // serves-factory-serial is applied to a new block; the memory keys are then reset for the next
  // section.
  const auto finish = [&] {
    if (!bridges.empty() && !memoryKeys.given) bridges.back().BuildMemory();
    if (!bridges.empty() && !memoryKeys.given && memoryKeys.servesFactorySerial && bridges.back().IsBlockPart())
      bridges.back().UseFactorySerial();
    memoryKeys = {};
  };
  for (KeyValueReader reader(text); const auto line = reader.Next();) {
    using Kind = KeyValueLine::Kind;
    if (line->kind == Kind::Blank || line->kind == Kind::Comment) continue;
    if (line->kind == Kind::Section && line->name == "bridge") {
      finish();
      bridges.emplace_back();
      continue;
    }
    // An entry before the first [bridge], or a section of any other name, is an error reported
    // with its line number.
    if (bridges.empty() || line->kind != Kind::Entry) {
      error = "line " + std::to_string(line->number) + ": expected [bridge] or key = value";
      return std::nullopt;
    }
    if (!Apply(bridges.back(), std::string(line->name), line->value, memoryKeys)) {
      error = "line " + std::to_string(line->number) + ": bad value for " + std::string(line->name);
      return std::nullopt;
    }
  }
  finish();
  return bridges;
}

bool SaveState(const std::string& path, const std::vector<EmulatedBridge>& bridges) {
  const std::string temporary = path + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << FormatState(bridges);
    // The stream closes at the end of this block, before the rename; a failed flush leaves the old
    // file as it was.
    if (!out.flush()) return false;
  }
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}

std::optional<std::vector<EmulatedBridge>> LoadState(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return std::nullopt;
  }
  // Reads at most kMaxStateBytes and trims the text to the bytes actually read.
  std::string text(kMaxStateBytes, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  return ParseState(text, error);
}

}  // namespace n5::cp210x::usb::emulated
