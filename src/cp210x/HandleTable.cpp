/*
 * Hands out small numbers as handles for open connections and keeps each connection owned in a map
 * under its number until Take moves it out. Add walks a rotating counter through 0x100 to 0xFFFF
 * and skips numbers still open, so a closed handle's value comes back only after the counter
 * wraps.
 */
#include "cp210x/HandleTable.h"

#include <utility>

namespace n5::cp210x {
namespace {

constexpr std::uintptr_t kFirstHandle = 0x100;
constexpr std::uintptr_t kLastHandle = 0xFFFF;

std::uintptr_t ValueOf(DeviceHandle handle) { return reinterpret_cast<std::uintptr_t>(handle); }

}  // namespace

DeviceHandle HandleTable::Add(std::unique_ptr<Connection> connection) {
  // The cap is checked first: at most 255 handles are open past this point, far fewer than the
  // 65280 numbers in range, so the skip loop always finds a free one.
  if (open_.size() >= kMaxOpen) return nullptr;
  while (open_.contains(next_)) next_ = next_ == kLastHandle ? kFirstHandle : next_ + 1;
  const std::uintptr_t value = next_;
  next_ = next_ == kLastHandle ? kFirstHandle : next_ + 1;
  open_.emplace(value, std::move(connection));
  return reinterpret_cast<DeviceHandle>(value);
}

Connection* HandleTable::Find(DeviceHandle handle) const {
  const auto found = open_.find(ValueOf(handle));
  return found == open_.end() ? nullptr : found->second.get();
}

std::unique_ptr<Connection> HandleTable::Take(DeviceHandle handle) {
  const auto found = open_.find(ValueOf(handle));
  if (found == open_.end()) return nullptr;
  std::unique_ptr<Connection> connection = std::move(found->second);
  open_.erase(found);
  return connection;
}

}  // namespace n5::cp210x
