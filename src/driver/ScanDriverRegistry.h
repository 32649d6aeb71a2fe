#pragma once
// What the device registry records about attachments of the three identities:
// whether this computer has at some time installed a driver for one of them.
// Read only; the registry entry outlives the attachment, so a flag says nothing
// about an attachment being plugged in now.
#include <array>
#include <cstdint>

#include "core/Attachment.h"

namespace n5 {

class DriverRegistry {
 public:
  // Rewrites all three driver-installed flags; true when any is set.
  // Never throws, never writes to the registry, keeps no key open afterwards.
  bool ScanDriverRegistry();

  // The flag of the last scan for one of kReprogrammableProductIds; false for any other id.
  bool DriverInstalled(std::uint16_t productId) const;

 private:
  std::array<bool, kReprogrammableProductIds.size()> driverInstalled_{};
};

}  // namespace n5
