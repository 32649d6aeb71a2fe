#pragma once
// Open bridges by handle. A handle is a number that only this table gives
// meaning to: it is looked up, never dereferenced, so a stale or made-up
// handle is simply not found.
#include "cp210x/EntryPoints.h"
#include "cp210x/Transport.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

namespace n5::cp210x {

class HandleTable {
 public:
  static constexpr std::size_t kMaxOpen = 256;

  // Null when kMaxOpen handles are open already: a caller that never closes
  // cannot make the table grow without bound.
  DeviceHandle Add(std::unique_ptr<Connection> connection);
  Connection* Find(DeviceHandle handle) const;
  // Removes the handle; null when it was not open.
  std::unique_ptr<Connection> Take(DeviceHandle handle);

 private:
  std::map<std::uintptr_t, std::unique_ptr<Connection>> open_;
  // Below 64 KiB: no Windows process maps memory there, so a handle can never
  // be mistaken for a pointer. Values are not reused until the counter wraps.
  std::uintptr_t next_ = 0x100;
};

}  // namespace n5::cp210x
