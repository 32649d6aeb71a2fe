/*
 * Finds an entry point by its exact name; the name's index in kEntryPointNames is its EntryPoint
 * value, and no match gives nullopt.
 */
#include "cp210x/EntryPointNames.h"

namespace n5::cp210x {

std::optional<EntryPoint> EntryPointByName(std::string_view name) {
  for (std::size_t i = 0; i < kEntryPointNames.size(); ++i) {
    if (kEntryPointNames[i] == name) return static_cast<EntryPoint>(i);
  }
  return std::nullopt;
}

}  // namespace n5::cp210x
