#pragma once
#include <string_view>

namespace n5::installer {

// Whether a device's hardware id list (REG_MULTI_SZ: strings each ended by a
// NUL, the list by an empty one) holds the id, compared as Windows does,
// without regard to case. A list cut short by the system still counts up to its end.
bool HardwareIdListHas(std::wstring_view multiString, std::wstring_view hardwareId);

}  // namespace n5::installer
