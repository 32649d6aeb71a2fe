#pragma once
// What the N5 attachment becomes, and which bridges may become it. Free of
// any platform, so that every updater of the attachment can share it.
#include <array>
#include <cstdint>
#include <string_view>

namespace n5 {

inline constexpr std::uint16_t kAttachmentVendorId = 0x10C4;

// The attachment's identities. It comes with the bridge's factory id or the
// device maker's own, and needs the update in either case; the updated id is
// the one the chip vendor's standard signed driver fits.
inline constexpr std::uint16_t kFactoryProductId = 0xEA60;
inline constexpr std::uint16_t kUpdatedProductId = 0xEA61;
inline constexpr std::uint16_t kMakerProductId = 0xEA62;

inline constexpr std::u16string_view kUpdatedSerialNumber = u"0001";
inline constexpr std::u16string_view kUpdatedProductText = u"Bathycorder N5 Multifunction Vavedement";

// 0xEA61 is re-programmed again when asked, as its texts may differ.
inline constexpr std::array<std::uint16_t, 3> kReprogrammableProductIds = {kFactoryProductId, kUpdatedProductId,
                                                                           kMakerProductId};

constexpr bool IsReprogrammableProductId(std::uint16_t productId) {
  for (std::uint16_t id : kReprogrammableProductIds)
    if (id == productId) return true;
  return false;
}

}  // namespace n5
