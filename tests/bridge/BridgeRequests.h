#pragma once
// The CP210x's answers to the configuration requests, its port reset, and the
// user who re-plugs it: what both front ends (the emulated libusb and the
// FunctionFS gadget) do with a bridge's state.
#include "EmulatedBridge.h"

#include <cstdint>

namespace n5::cp210x::usb::emulated {

// Each returns what libusb_control_transfer returns: bytes moved, or a LIBUSB_ERROR.
int StringRequest(const EmulatedBridge& bridge, Word value, unsigned char* data, std::uint16_t length);
// changed: the request changed the bridge (a read that acts as a write).
int VendorRead(EmulatedBridge& bridge, Word value, unsigned char* data, std::uint16_t length, bool& changed);
int VendorWrite(EmulatedBridge& bridge, Word value, Word index, unsigned char* data, std::uint16_t length);
// LIBUSB_ERROR_PIPE when the bridge refuses a write for its request alone,
// whatever data would follow; else 0. On a real bus this is all a chip can
// still refuse by stalling: once it has taken the data stage, the host has
// been told the transfer went through.
int WriteRefusal(const EmulatedBridge& bridge, Word value, std::uint16_t length);

// A USB port reset, as the bridge's after-reset says. True when it shows
// other descriptors afterwards.
bool PortReset(EmulatedBridge& bridge);
// Pulled out, and plugged in again: it comes up with what its memory holds.
void Unplug(EmulatedBridge& bridge);
void PlugIn(EmulatedBridge& bridge);

// One look at the USB by the program: the emulated user may unplug the bridge
// now, or plug it in again (replug-in, replug-left). True when it left or came back.
bool Replug(EmulatedBridge& bridge);

}  // namespace n5::cp210x::usb::emulated
