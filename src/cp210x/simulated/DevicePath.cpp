#include "cp210x/simulated/DevicePath.h"

#include "core/Text.h"
#include "cp210x/TextCodecs.h"

#include <algorithm>

namespace n5::cp210x {
namespace {

// Windows takes a serial number as instance id only when every character is
// printable ASCII and none would break the path apart.
bool UsableAsInstance(std::u16string_view serial) {
  if (serial.empty()) return false;
  return std::all_of(serial.begin(), serial.end(), [](char16_t c) {
    return c > 0x20 && c < 0x7F && c != u',' && c != u'#' && c != u'\\' && c != u'/';
  });
}

}  // namespace

std::string UsbDevicePath(Word vid, Word pid, std::u16string_view serialNumber, std::size_t position) {
  std::string instance;
  if (UsableAsInstance(serialNumber)) {
    instance.assign(serialNumber.begin(), serialNumber.end());
  } else {
    instance = "5&0&0&" + std::to_string(position + 1);
  }
  return LowerAscii("\\\\?\\usb#vid_" + FormatHex(vid, 4) + "&pid_" + FormatHex(pid, 4) + "#" + instance +
                    "#{a5dcbf10-6530-11d2-901f-00c04fb951ed}");
}

}  // namespace n5::cp210x
