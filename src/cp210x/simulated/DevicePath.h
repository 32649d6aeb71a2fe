#pragma once
// The device path Windows gives a USB device interface, in lower case:
//   \\?\usb#vid_10c4&pid_ea60#<instance>#{a5dcbf10-6530-11d2-901f-00c04fb951ed}
// The instance is the serial number when Windows could use it as one, else an
// id made up from the bridge's position.
#include "cp210x/EntryPoints.h"

#include <cstddef>
#include <string>

namespace n5::cp210x {

std::string UsbDevicePath(Word vid, Word pid, std::u16string_view serialNumber, std::size_t position);

}  // namespace n5::cp210x
