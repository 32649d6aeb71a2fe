/*
 * Builds what the configuration protocol sends and checks. This covers the CP2102N block checksum,
 * which BlockChecksumValid tests on a read block and SealBlock writes into a planned one. It also
 * vets an IdentityChange before any request is built, and packages each value as one
 * ConfigurationWrite for the USB layer to send.
 */
#include "cp210x/usb/Cp210xProtocol.h"

#include "cp210x/DeviceText.h"

namespace n5::cp210x::usb {
namespace {

// One's-complement addition modulo 255: 0 is never the result of a positive sum.
unsigned Fold(unsigned sum) { return (sum & 0xFF) + (sum >> 8); }

std::string CheckText(std::string_view what, const std::optional<std::u16string>& text, std::size_t limit) {
  // An absent text passes; the limit counts UTF-16 code units.
  if (!text || (text->size() <= limit && IsStorableText(*text))) return {};
  return "the " + std::string(what) + " is longer than " + std::to_string(limit) +
         " characters or holds control characters";
}

}  // namespace

bool IsWritableId(Word id) { return id != 0x0000 && id != 0xFFFF; }

// Worked for the single byte 0x01: sum1 = Fold(0xFF + 0x01) = 0x00 + 1 = 0x01, then sum2 =
// Fold(0xFF + 0x01) = 0x01, giving 0x0101. Empty data gives 0xFFFF.
Word Cp2102nChecksum(std::span<const Byte> data) {
  unsigned sum1 = 0xFF;
  unsigned sum2 = 0xFF;
  for (Byte b : data) {
    sum1 = Fold(sum1 + b);
    sum2 = Fold(sum2 + sum1);
  }
  return static_cast<Word>((sum2 << 8) | sum1);
}

bool BlockChecksumValid(std::span<const Byte> block) {
  // Fewer than two bytes cannot hold a checksum, so such a block fails.
  if (block.size() < 2) return false;
  const Word sum = Cp2102nChecksum(block.first(block.size() - 2));
  return block[block.size() - 2] == (sum >> 8) && block[block.size() - 1] == (sum & 0xFF);
}

// Expects at least two bytes; the last two are overwritten with the checksum of the rest.
void SealBlock(std::span<Byte> block) {
  const Word sum = Cp2102nChecksum(block.first(block.size() - 2));
  block[block.size() - 2] = static_cast<Byte>(sum >> 8);
  block[block.size() - 1] = static_cast<Byte>(sum & 0xFF);
}

std::string CheckChange(const IdentityChange& change) {
  if (change.productId && !IsWritableId(*change.productId)) return "product id 0000 or ffff is never written";
  if (std::string problem = CheckText("product text", change.productText, kMaxProductStringLength); !problem.empty())
    return problem;
  return CheckText("serial number", change.serialNumber, kMaxSerialNumberLength);
}

// The product id travels in wIndex, with no data stage.
ConfigurationWrite ProductIdWrite(Word productId) { return {"the product id", kWriteProductId, productId, {}}; }

ConfigurationWrite SerialNumberWrite(std::u16string_view serialNumber) {
  return {"the serial number", kWriteSerialNumber, 0, StringDescriptor(serialNumber)};
}

ConfigurationWrite ProductTextWrite(std::u16string_view productText) {
  return {"the product text", kWriteProductString, 0, StringDescriptor(productText)};
}

ConfigurationWrite BlockWrite(std::span<const Byte> block) {
  return {"the configuration block", kWriteBlock, 0, {block.begin(), block.end()}};
}

}  // namespace n5::cp210x::usb
