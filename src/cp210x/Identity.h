#pragma once
// What a bridge shows on the USB: its vendor and product id, serial number and
// product text, the values an update changes.
#include "cp210x/EntryPoints.h"

#include <string>

namespace n5::cp210x {

struct Identity {
  Word vendorId = 0;
  Word productId = 0;
  std::u16string serialNumber;
  std::u16string productText;

  bool operator==(const Identity&) const = default;
};

}  // namespace n5::cp210x
