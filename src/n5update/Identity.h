#pragma once
// What a bridge shows on the USB: the values the update changes.
#include "cp210x/EntryPoints.h"

#include <string>

namespace n5::update {

struct Identity {
  cp210x::Word vendorId = 0;
  cp210x::Word productId = 0;
  std::u16string serialNumber;
  std::u16string productText;

  bool operator==(const Identity&) const = default;
};

}  // namespace n5::update
