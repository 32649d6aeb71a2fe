/*
 * Drives a USB gadget through configfs files. The constructor builds the folder tree for one
 * configuration holding one FunctionFS instance named after the gadget, and links that instance
 * into the configuration. SetIdentity writes the descriptor fields and English strings, and Bind
 * or Connect writes the UDC name to attach the gadget. Every setting goes through Write, which
 * throws when the kernel rejects a value. The destructor unbinds if still bound, removes the link
 * before the folders it joins, and removes the root last.
 */
#include "ConfigfsGadget.h"

#include "cp210x/TextCodecs.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace n5::cp210x::usb::gadget {
namespace {

const std::filesystem::path kGadgets = "/sys/kernel/config/usb_gadget";

std::string Hex(unsigned value) { return "0x" + FormatHexLower(value, 4); }

// create_directory reports no error for a folder that already exists, so a leftover gadget of the
// same name is taken over rather than refused.
void MakeFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directory(folder, error);
  if (error) throw std::runtime_error("cannot make " + folder.string() + ": " + error.message());
}

// unlink fails on a folder, and only then is rmdir tried; failures of both are ignored.
void RemoveQuietly(const std::filesystem::path& path) {
  // configfs folders are removed with rmdir, links with unlink; either may already be gone.
  if (::unlink(path.c_str()) != 0) ::rmdir(path.c_str());
}

}  // namespace

ConfigfsGadget::ConfigfsGadget(std::string name, std::string udc)
    : name_(std::move(name)), udc_(std::move(udc)), root_(kGadgets / name_) {
  MakeFolder(root_);
  // 0x409 is the US English language folder, which must exist before its string files can be
  // written.
  MakeFolder(root_ / "strings/0x409");
  MakeFolder(root_ / "configs/c.1");
  MakeFolder(root_ / "functions" / ("ffs." + name_));
  Write(root_ / "configs/c.1/MaxPower", "100");
  Write(root_ / "configs/c.1/bmAttributes", "0x80");
  // A CP210x is a full-speed device.
  Write(root_ / "max_speed", "full-speed");
  std::error_code error;
  // The link in c.1 is what puts the function into the configuration, so it needs the function
  // folder made above.
  std::filesystem::create_directory_symlink(root_ / "functions" / ("ffs." + name_),
                                            root_ / "configs/c.1" / ("ffs." + name_), error);
  if (error) throw std::runtime_error("cannot link the function into the configuration: " + error.message());
}

ConfigfsGadget::~ConfigfsGadget() {
  if (bound_) {
    std::ofstream unbind(root_ / "UDC");
    unbind << "\n";
  }
  // configfs will not remove a configuration or function while the link between them exists, so
  // the link goes first.
  RemoveQuietly(root_ / "configs/c.1" / ("ffs." + name_));
  RemoveQuietly(root_ / "strings/0x409");
  RemoveQuietly(root_ / "configs/c.1");
  RemoveQuietly(root_ / "functions" / ("ffs." + name_));
  RemoveQuietly(root_);
}

void ConfigfsGadget::Write(const std::filesystem::path& file, const std::string& value) const {
  std::ofstream out(file);
  out << value << "\n";
  // Flushing hands the value to the kernel now, so a refused value shows as a failed stream here
  // and not silently at close.
  out.flush();
  if (!out)
    throw std::runtime_error("the kernel refused " + value + " for " + file.string() + ": " + std::strerror(errno));
}

void ConfigfsGadget::SetIdentity(const DeviceIdentity& identity) {
  const DeviceDescriptorBytes& d = identity.device;
  // Offsets are those of the standard USB device descriptor: bcdUSB at 2, class, subclass,
  // protocol and bMaxPacketSize0 at 4 to 7, idVendor, idProduct and bcdDevice at 8, 10 and 12.
  Write(root_ / "bcdUSB", Hex(ReadWord(d, 2)));
  Write(root_ / "bDeviceClass", Hex(d[4]));
  Write(root_ / "bDeviceSubClass", Hex(d[5]));
  Write(root_ / "bDeviceProtocol", Hex(d[6]));
  Write(root_ / "bMaxPacketSize0", Hex(d[7]));
  Write(root_ / "idVendor", Hex(ReadWord(d, 8)));
  Write(root_ / "idProduct", Hex(ReadWord(d, 10)));
  Write(root_ / "bcdDevice", Hex(ReadWord(d, 12)));
  Write(root_ / "strings/0x409/manufacturer", identity.manufacturer);
  Write(root_ / "strings/0x409/product", identity.product);
  Write(root_ / "strings/0x409/serialnumber", identity.serialNumber);
}

void ConfigfsGadget::Bind() {
  Write(root_ / "UDC", udc_);
  bound_ = true;
}

std::string ConfigfsGadget::UdcState() const {
  std::ifstream in(std::filesystem::path("/sys/class/udc") / udc_ / "state");
  std::string state;
  // An unreadable state file yields an empty string.
  std::getline(in, state);
  return state;
}

void ConfigfsGadget::Connect(bool on) {
  // Unbinding takes the device off the bus as pulling it out does. (dummy_hcd
  // does not enumerate a device again after its soft_connect was cycled.)
  Write(root_ / "UDC", on ? udc_ : "");
  // bound_ follows the UDC file so the destructor writes the unbinding empty line only when
  // something is bound.
  bound_ = on;
}

}  // namespace n5::cp210x::usb::gadget
