#pragma once
// What the main window shows for the attachment last identified. Platform-free.
#include <cstdint>

namespace n5 {

struct MonitorWindowState {
  bool updateEnabled = false;     // "Update now"
  bool completeShown = false;     // "Update complete - this attachment is OK"
  bool pluginShown = false;       // "Plug in the USB"
  bool reinstallEnabled = false;  // "Re-Install driver 61" and "Re-Install driver 62"

  bool operator==(const MonitorWindowState&) const = default;
};

// currentPid: 0 when no attachment answered. driver62Installed: this computer has
// at some time installed a driver for an attachment with product id 0xEA62.
MonitorWindowState StateFor(std::uint16_t currentPid, bool driver62Installed);

}  // namespace n5
