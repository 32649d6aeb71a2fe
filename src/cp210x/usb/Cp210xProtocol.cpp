#include "cp210x/usb/Cp210xProtocol.h"

#include "cp210x/DeviceText.h"
#include "cp210x/TextCodecs.h"

#include <algorithm>

namespace n5::cp210x::usb {
namespace {

constexpr std::size_t kImageSize = 1024;

// The CP2104, CP2105 and CP2109 keep their configuration in one-time
// programmable memory (their data sheets say so); the CP2101, CP2102 and
// CP2103 in an EEPROM, the CP2102N in flash behind a checksummed block.
constexpr std::array<PartInfo, 9> kParts = {{
    {0x01, "CP2101", WriteStyle::PerField, false, kImageSize},
    {0x02, "CP2102", WriteStyle::PerField, false, kImageSize},
    {0x03, "CP2103", WriteStyle::PerField, false, kImageSize},
    {0x04, "CP2104", WriteStyle::PerField, true, kImageSize},
    {0x05, "CP2105", WriteStyle::PerField, true, kImageSize},
    {0x09, "CP2109", WriteStyle::PerField, true, kImageSize},
    {0x20, "CP2102N (QFN28)", WriteStyle::Block, false, kBlockSize},
    {0x21, "CP2102N (QFN24)", WriteStyle::Block, false, kBlockSize},
    {0x22, "CP2102N (QFN20)", WriteStyle::Block, false, kBlockSize},
}};

constexpr std::size_t kStringHeader = 2;
constexpr Byte kStringDescriptorType = 0x03;
constexpr std::size_t kVendorIdOffset = 8;
constexpr std::size_t kProductIdOffset = 10;

// The one place where needle occurs in haystack; nullopt for none or several.
std::optional<std::size_t> FindOnce(std::span<const Byte> haystack, std::span<const Byte> needle) {
  if (needle.empty() || needle.size() > haystack.size()) return std::nullopt;
  std::optional<std::size_t> found;
  for (auto it = haystack.begin();;) {
    it = std::search(it, haystack.end(), needle.begin(), needle.end());
    if (it == haystack.end()) return found;
    if (found) return std::nullopt;
    found = static_cast<std::size_t>(it - haystack.begin());
    ++it;
  }
}

void PutWord(std::span<Byte> at, Word value) {
  at[0] = static_cast<Byte>(value & 0xFF);
  at[1] = static_cast<Byte>(value >> 8);
}

// One place in the block that a change rewrites.
struct Edit {
  std::size_t at = 0;
  std::size_t currentSize = 0;
  std::vector<Byte> bytes;

  std::size_t End() const { return at + std::max(currentSize, bytes.size()); }
};

// Plans replacing the string descriptor `current` in body with one for text.
std::string PlanString(std::span<const Byte> body, std::span<const Byte> current, std::u16string_view text,
                       std::size_t maxUnits, std::string_view what, std::vector<Edit>& edits) {
  if (current.empty()) return "the bridge reports no " + std::string(what) + ", so it cannot be found in the block";
  const auto at = FindOnce(body, current);
  if (!at) return "the " + std::string(what) + " does not occur exactly once in the configuration block";
  std::vector<Byte> wanted = StringDescriptor(text);
  // Room: the present descriptor, then zero bytes up to the longest text allowed.
  const std::size_t limit = std::min(body.size() - *at, kStringHeader + 2 * maxUnits);
  std::size_t room = current.size();
  while (room < limit && body[*at + room] == 0) ++room;
  if (wanted.size() > room)
    return "the new " + std::string(what) + " needs " + std::to_string(wanted.size()) +
           " bytes, the block has room for " + std::to_string(room);
  // A shorter text leaves zeros where the rest of the old one was.
  wanted.resize(std::max(wanted.size(), current.size()), 0);
  edits.push_back(Edit{*at, current.size(), std::move(wanted)});
  return {};
}

}  // namespace

const PartInfo* FindPart(Byte partNumber) {
  for (const PartInfo& part : kParts)
    if (part.number == partNumber) return &part;
  return nullptr;
}

std::string PartName(Byte partNumber) {
  const PartInfo* part = FindPart(partNumber);
  return part != nullptr ? std::string(part->name) : "unknown part 0x" + FormatHex(partNumber, 2);
}

LockState LockStateOf(Byte lockByte) {
  if (lockByte == kLockByteUnlocked) return LockState::Unlocked;
  if (lockByte == kLockByteLocked) return LockState::Locked;
  return LockState::Unrecognised;
}

bool IsWritableProductId(Word productId) { return productId != 0x0000 && productId != 0xFFFF; }

std::vector<Byte> StringDescriptor(std::u16string_view text) {
  std::vector<Byte> result;
  result.reserve(kStringHeader + 2 * text.size());
  result.push_back(static_cast<Byte>(kStringHeader + 2 * text.size()));
  result.push_back(kStringDescriptorType);
  for (char16_t unit : text) {
    result.push_back(static_cast<Byte>(unit & 0xFF));
    result.push_back(static_cast<Byte>(unit >> 8));
  }
  return result;
}

std::optional<std::u16string> TextOfStringDescriptor(std::span<const Byte> descriptor) {
  if (descriptor.size() < kStringHeader || descriptor[0] != descriptor.size() || descriptor.size() % 2 != 0 ||
      descriptor[1] != kStringDescriptorType)
    return std::nullopt;
  std::u16string text;
  for (std::size_t i = kStringHeader; i < descriptor.size(); i += 2)
    text.push_back(static_cast<char16_t>(descriptor[i] | (descriptor[i + 1] << 8)));
  return text;
}

Word Fletcher16(std::span<const Byte> data) {
  unsigned sum1 = 0;
  unsigned sum2 = 0;
  for (Byte b : data) {
    sum1 = (sum1 + b) % 255;
    sum2 = (sum2 + sum1) % 255;
  }
  return static_cast<Word>((sum2 << 8) | sum1);
}

bool BlockChecksumValid(std::span<const Byte> block) {
  if (block.size() < 2) return false;
  const Word sum = Fletcher16(block.first(block.size() - 2));
  return block[block.size() - 2] == (sum >> 8) && block[block.size() - 1] == (sum & 0xFF);
}

void SealBlock(std::span<Byte> block) {
  const Word sum = Fletcher16(block.first(block.size() - 2));
  block[block.size() - 2] = static_cast<Byte>(sum >> 8);
  block[block.size() - 1] = static_cast<Byte>(sum & 0xFF);
}

std::string CheckChange(const IdentityChange& change) {
  if (change.vendorId && !IsWritableProductId(*change.vendorId)) return "vendor id 0000 or FFFF is never written";
  if (change.productId && !IsWritableProductId(*change.productId)) return "product id 0000 or FFFF is never written";
  if (change.productString &&
      (change.productString->size() > kMaxProductStringUnits || !IsStorableText(*change.productString)))
    return "the product text is longer than 126 characters or holds control characters";
  if (change.serialNumber &&
      (change.serialNumber->size() > kMaxSerialNumberUnits || !IsStorableText(*change.serialNumber)))
    return "the serial number is longer than 63 characters or holds control characters";
  return {};
}

std::string CheckBlockIdentity(std::span<const Byte> block, const LiveDescriptors& identity) {
  if (block.size() != kBlockSize)
    return "the configuration block has " + std::to_string(block.size()) + " bytes, not 678";
  const std::span<const Byte> body = block.first(block.size() - 2);
  if (!FindOnce(body, identity.device)) return "the device descriptor does not occur exactly once in the block";
  if (!FindOnce(body, identity.product)) return "the product text does not occur exactly once in the block";
  if (!FindOnce(body, identity.serialNumber)) return "the serial number does not occur exactly once in the block";
  return {};
}

std::string EditBlock(std::vector<Byte>& block, const LiveDescriptors& live, const IdentityChange& change) {
  if (std::string problem = CheckChange(change); !problem.empty()) return problem;
  if (block.size() != kBlockSize)
    return "the configuration block has " + std::to_string(block.size()) + " bytes, not 678";
  if (!BlockChecksumValid(block)) return "the configuration block fails its checksum";
  std::vector<Byte> edited = block;
  const std::span<Byte> body = std::span<Byte>(edited).first(edited.size() - 2);
  // Every place is found in the block as read, before anything is changed.
  std::vector<Edit> edits;
  if (change.vendorId || change.productId) {
    const auto at = FindOnce(body, live.device);
    if (!at) return "the device descriptor does not occur exactly once in the configuration block";
    std::vector<Byte> device(live.device.begin(), live.device.end());
    if (change.vendorId) PutWord(std::span<Byte>(device).subspan(kVendorIdOffset, 2), *change.vendorId);
    if (change.productId) PutWord(std::span<Byte>(device).subspan(kProductIdOffset, 2), *change.productId);
    edits.push_back(Edit{*at, device.size(), std::move(device)});
  }
  if (change.serialNumber) {
    std::string problem =
        PlanString(body, live.serialNumber, *change.serialNumber, kMaxSerialNumberUnits, "serial number", edits);
    if (!problem.empty()) return problem;
  }
  if (change.productString) {
    std::string problem =
        PlanString(body, live.product, *change.productString, kMaxProductStringUnits, "product text", edits);
    if (!problem.empty()) return problem;
  }
  for (std::size_t i = 0; i < edits.size(); ++i)
    for (std::size_t k = i + 1; k < edits.size(); ++k)
      if (edits[i].at < edits[k].End() && edits[k].at < edits[i].End())
        return "the values to change overlap in the configuration block, so their places are uncertain";
  for (const Edit& edit : edits)
    std::copy(edit.bytes.begin(), edit.bytes.end(), body.begin() + static_cast<std::ptrdiff_t>(edit.at));
  SealBlock(edited);
  block = std::move(edited);
  return {};
}

}  // namespace n5::cp210x::usb
