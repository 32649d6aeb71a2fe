/*
 * Reads and writes the USB descriptor formats declared in UsbDescriptors.h. ReadWord and WriteWord
 * convert little-endian words, and the string descriptor functions build or check the
 * length-type-text layout on top of them. IdentityOf turns a bridge's live descriptors into its
 * ids and texts.
 */
#include "cp210x/usb/UsbDescriptors.h"

#include "cp210x/TextCodecs.h"

namespace n5::cp210x::usb {

namespace {
// A string descriptor's header is its length byte and its type byte; the UTF-16 text starts after
// them.
constexpr std::size_t kStringHeader = 2;
}

// Low byte first: bytes {0xC4, 0x10} at 0 give 0x10C4.
Word ReadWord(std::span<const Byte> bytes, std::size_t at) {
  return static_cast<Word>(bytes[at] | (bytes[at + 1] << 8));
}

void WriteWord(std::span<Byte> bytes, std::size_t at, Word value) {
  bytes[at] = static_cast<Byte>(value & 0xFF);
  bytes[at + 1] = static_cast<Byte>(value >> 8);
}

std::string IdText(Word vendorId, Word productId) {
  return FormatHexLower(vendorId, 4) + ":" + FormatHexLower(productId, 4);
}

// "AB" becomes 06 03 41 00 42 00: the total length, the type, then each UTF-16 unit low byte
// first.
std::vector<Byte> StringDescriptor(std::u16string_view text) {
  std::vector<Byte> result(kStringHeader + 2 * text.size());
  result[0] = static_cast<Byte>(result.size());
  result[1] = kStringDescriptorType;
  for (std::size_t i = 0; i < text.size(); ++i) WriteWord(result, kStringHeader + 2 * i, text[i]);
  return result;
}

std::optional<std::u16string> TextOfStringDescriptor(std::span<const Byte> descriptor) {
  // Rejects anything that is not exactly one descriptor: the length byte must equal the span size,
  // and the size must be even so that the text is whole units.
  if (descriptor.size() < kStringHeader || descriptor[0] != descriptor.size() || descriptor.size() % 2 != 0 ||
      descriptor[1] != kStringDescriptorType)
    return std::nullopt;
  std::u16string text;
  for (std::size_t i = kStringHeader; i < descriptor.size(); i += 2)
    text.push_back(static_cast<char16_t>(ReadWord(descriptor, i)));
  return text;
}

// The length comes from the first byte and must fit both room and the bytes given: with bytes[0] =
// 10 and room 8, the result is empty even when ten valid bytes are there.
std::span<const Byte> StringDescriptorAt(std::span<const Byte> bytes, std::size_t room) {
  if (bytes.empty()) return {};
  const std::size_t length = bytes[0];
  if (length > room || length > bytes.size()) return {};
  const auto descriptor = bytes.first(length);
  return TextOfStringDescriptor(descriptor) ? descriptor : std::span<const Byte>();
}

Identity IdentityOf(const LiveDescriptors& live) {
  // A malformed or absent product or serial descriptor gives an empty text rather than failing the
  // whole identity.
  return {live.device.VendorId(), live.device.ProductId(), TextOfStringDescriptor(live.serialNumber).value_or(u""),
          TextOfStringDescriptor(live.product).value_or(u"")};
}

}  // namespace n5::cp210x::usb
