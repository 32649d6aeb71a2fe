#pragma once
// The change the N5 update makes, as the protocol tests write it.
#include "core/Attachment.h"
#include "cp210x/usb/Cp210xProtocol.h"

#include <string>

namespace n5::cp210x::usb {

inline constexpr char16_t kN5ProductText[] = u"Bathycorder N5 Multifunction Vavedement";

inline IdentityChange N5Change() {
  IdentityChange change;
  change.productId = kUpdatedProductId;
  change.serialNumber = std::u16string(kUpdatedSerialNumber);
  change.productText = kN5ProductText;
  return change;
}

}  // namespace n5::cp210x::usb
