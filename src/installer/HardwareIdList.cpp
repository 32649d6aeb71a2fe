/*
 * Walks a NUL-separated id list entry by entry, comparing each with the wanted id after both are
 * upper-cased in ASCII.
 */
#include "installer/HardwareIdList.h"

#include "core/Text.h"

namespace n5::installer {

bool HardwareIdListHas(std::wstring_view multiString, std::wstring_view hardwareId) {
  if (hardwareId.empty()) return false;
  const std::wstring wanted = UpperAscii(hardwareId);
  while (!multiString.empty()) {
    const std::size_t end = multiString.find(L'\0');
    const std::wstring_view entry = multiString.substr(0, end);
    // An empty entry ends the list, as a double NUL does.
    if (entry.empty()) return false;
    if (UpperAscii(entry) == wanted) return true;
    if (end == std::wstring_view::npos) return false;
    multiString.remove_prefix(end + 1);
  }
  return false;
}

}  // namespace n5::installer
