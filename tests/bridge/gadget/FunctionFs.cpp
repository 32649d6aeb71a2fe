/*
 * Sets up the user-space end of a FunctionFS function. The constructor mounts the instance, opens
 * ep0 and writes a descriptor blob and then a strings blob, both built here in little-endian
 * FunctionFS layout. After that, ep0 carries the control traffic: Events reads queued events, and
 * for each setup request the caller uses Answer, Receive or Stall, whose direction on ep0 picks
 * the stage. The destructor closes ep0 before unmounting, since an open file keeps the mount busy.
 */
#include "FunctionFs.h"

#include <endian.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace n5::cp210x::usb::gadget {
namespace {

constexpr std::uint8_t kVendorSpecific = 0xFF;
constexpr std::uint16_t kBulkPacket = 64;  // full speed
constexpr std::uint16_t kEnglishUs = 0x0409;
constexpr char kInterfaceName[] = "CP2102 USB to UART Bridge Controller";

std::runtime_error SystemFailure(const std::string& what) {
  return std::runtime_error(what + ": " + std::strerror(errno));
}

// Copies the object's bytes as they lie in memory, so multi-byte fields must already be converted
// with htole16 or htole32.
template <class T>
void Append(std::vector<std::uint8_t>& out, const T& value) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
  out.insert(out.end(), bytes, bytes + sizeof value);
}

// One interface, class ff, with bulk IN 1 and bulk OUT 1: what the Linux
// kernel's cp210x driver expects of a single-port bridge.
std::vector<std::uint8_t> Descriptors() {
  usb_interface_descriptor interface {};
  interface.bLength = USB_DT_INTERFACE_SIZE;
  interface.bDescriptorType = USB_DT_INTERFACE;
  interface.bNumEndpoints = 2;
  interface.bInterfaceClass = kVendorSpecific;
  interface.iInterface = 1;
  usb_endpoint_descriptor_no_audio in{};
  in.bLength = USB_DT_ENDPOINT_SIZE;
  in.bDescriptorType = USB_DT_ENDPOINT;
  in.bEndpointAddress = 1 | USB_DIR_IN;
  in.bmAttributes = USB_ENDPOINT_XFER_BULK;
  in.wMaxPacketSize = htole16(kBulkPacket);
  // OUT copies IN's fields and changes only the direction bit, so both use endpoint number 1.
  usb_endpoint_descriptor_no_audio out = in;
  out.bEndpointAddress = 1 | USB_DIR_OUT;

  std::vector<std::uint8_t> body;
  // The count of full-speed descriptors that follow: the interface and its two endpoints.
  Append(body, htole32(3));  // full-speed descriptors
  Append(body, interface);
  Append(body, in);
  Append(body, out);
  std::vector<std::uint8_t> all;
  Append(all, htole32(FUNCTIONFS_DESCRIPTORS_MAGIC_V2));
  // The length covers the whole blob: 12 bytes for the magic, length and flags words plus the
  // body, here 4 + 9 + 7 + 7 = 27, giving 39.
  Append(all, htole32(static_cast<std::uint32_t>(12 + body.size())));
  Append(all, htole32(FUNCTIONFS_HAS_FS_DESC | FUNCTIONFS_ALL_CTRL_RECIP));
  all.insert(all.end(), body.begin(), body.end());
  return all;
}

std::vector<std::uint8_t> Strings() {
  std::vector<std::uint8_t> body;
  Append(body, htole16(kEnglishUs));
  // sizeof keeps the terminating NUL, which ends each string in the FunctionFS strings blob.
  body.insert(body.end(), kInterfaceName, kInterfaceName + sizeof kInterfaceName);
  std::vector<std::uint8_t> all;
  Append(all, htole32(FUNCTIONFS_STRINGS_MAGIC));
  // 16 covers the four header words; the body is the 2-byte language code plus the 36 characters
  // and NUL of the name, so 16 + 39 = 55.
  Append(all, htole32(static_cast<std::uint32_t>(16 + body.size())));
  Append(all, htole32(1));  // strings
  Append(all, htole32(1));  // languages
  all.insert(all.end(), body.begin(), body.end());
  return all;
}

// A short write counts as a failure, since each blob must go to ep0 in a single write.
void WriteAll(int fd, const std::vector<std::uint8_t>& bytes, const char* what) {
  if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    throw SystemFailure(std::string("FunctionFS refused the ") + what);
}

}  // namespace

FunctionFs::FunctionFs(const std::string& instance, std::filesystem::path folder) : folder_(std::move(folder)) {
  std::error_code ignored;
  std::filesystem::create_directories(folder_, ignored);
  if (::mount(instance.c_str(), folder_.c_str(), "functionfs", 0, nullptr) != 0)
    throw SystemFailure("cannot mount FunctionFS " + instance + " at " + folder_.string());
  mounted_ = true;
  // ep0 exists only inside the mount. The descriptors must reach it before the strings, and the
  // function can be bound to a UDC only after both.
  ep0_ = ::open((folder_ / "ep0").c_str(), O_RDWR | O_CLOEXEC);
  if (ep0_ < 0) throw SystemFailure("cannot open ep0");
  WriteAll(ep0_, Descriptors(), "descriptors");
  WriteAll(ep0_, Strings(), "strings");
}

FunctionFs::~FunctionFs() {
  if (ep0_ >= 0) ::close(ep0_);
  if (mounted_) ::umount(folder_.c_str());
  std::error_code ignored;
  std::filesystem::remove(folder_, ignored);
}

std::vector<usb_functionfs_event> FunctionFs::Events() {
  usb_functionfs_event events[8];
  // Reads at most eight events, and any more stay queued for the next call; the division drops a
  // trailing partial event.
  const ssize_t got = ::read(ep0_, events, sizeof events);
  if (got < 0) return {};
  return {events, events + static_cast<std::size_t>(got) / sizeof events[0]};
}

void FunctionFs::Answer(std::span<const std::uint8_t> data) {
  // A short write is the host's short answer; a failed one means the host gave up.
  [[maybe_unused]] const ssize_t written = ::write(ep0_, data.data(), data.size());
}

bool FunctionFs::Receive(std::span<std::uint8_t> data) {
  // With an empty span, the zero-byte read returns 0 and counts as success, completing the status
  // stage.
  return ::read(ep0_, data.data(), data.size()) == static_cast<ssize_t>(data.size());
}

void FunctionFs::Stall(const usb_ctrlrequest& request) {
  // FunctionFS stalls a request when ep0 is used against its direction.
  std::uint8_t none = 0;
  // An IN request gets a zero-byte read and an OUT request a zero-byte write; the result is
  // ignored.
  if ((request.bRequestType & USB_DIR_IN) != 0) [[maybe_unused]]
    const ssize_t r = ::read(ep0_, &none, 0);
  else [[maybe_unused]]
    const ssize_t w = ::write(ep0_, &none, 0);
}

}  // namespace n5::cp210x::usb::gadget
