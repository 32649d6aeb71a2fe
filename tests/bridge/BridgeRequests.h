#pragma once
// The CP210x's answers to the requests the program sends, and the user who
// re-plugs a bridge: what the emulated libusb does with a bridge's state.
#include "EmulatedBridge.h"

#include <cstdint>

namespace n5::cp210x::usb::emulated {

// Each returns what libusb_control_transfer returns: bytes moved, or a LIBUSB_ERROR.
int StringRequest(const EmulatedBridge& bridge, Word value, unsigned char* data, std::uint16_t length);
// changed: the request changed the bridge (a read that acts as a write).
int VendorRead(EmulatedBridge& bridge, Word value, unsigned char* data, std::uint16_t length, bool& changed);
int VendorWrite(EmulatedBridge& bridge, Word value, Word index, unsigned char* data, std::uint16_t length);

// One look at the USB by the program: the user may unplug the bridge now, or
// plug it in again. True when it left or came back.
bool Replug(EmulatedBridge& bridge);

}  // namespace n5::cp210x::usb::emulated
