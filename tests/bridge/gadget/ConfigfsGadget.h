#pragma once
// A USB device made by the kernel's gadget configfs (libcomposite): one
// configuration with one FunctionFS function, bound to a UDC such as
// dummy_hcd's. Its device descriptor and strings can be changed while it is
// bound, as a CP210x changes them when it rereads its memory at a reset.
#include "cp210x/usb/Cp210xProtocol.h"

#include <filesystem>
#include <string>

namespace n5::cp210x::usb::gadget {

struct DeviceIdentity {
  DeviceDescriptorBytes device{};
  std::string manufacturer;  // UTF-8, as configfs takes them
  std::string product;
  std::string serialNumber;
};

class ConfigfsGadget {
 public:
  // Makes the gadget's folders and its FunctionFS instance "name"; throws
  // std::runtime_error saying what the kernel refused.
  ConfigfsGadget(std::string name, std::string udc);
  ~ConfigfsGadget();
  ConfigfsGadget(const ConfigfsGadget&) = delete;
  ConfigfsGadget& operator=(const ConfigfsGadget&) = delete;

  const std::string& FunctionInstance() const { return name_; }
  void SetIdentity(const DeviceIdentity& identity);
  // The UDC takes the gadget once its function has its descriptors.
  void Bind();
  // Off is the device pulled out, on plugged in again.
  void Connect(bool on);
  // What the UDC says of the device: "default", "addressed", "configured", ...
  std::string UdcState() const;

 private:
  void Write(const std::filesystem::path& file, const std::string& value) const;

  std::string name_;
  std::string udc_;
  std::filesystem::path root_;
  bool bound_ = false;
};

}  // namespace n5::cp210x::usb::gadget
