#pragma once
// The user-space side of a FunctionFS function: its descriptors (one
// vendor-specific interface with a bulk pair, as a CP210x has), and the
// control requests it is sent. With FUNCTIONFS_ALL_CTRL_RECIP it is sent the
// vendor requests addressed to the device as well as to its interface.
#include <linux/usb/ch9.h>
#include <linux/usb/functionfs.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace n5::cp210x::usb::gadget {

class FunctionFs {
 public:
  // Mounts the instance at folder and writes its descriptors; throws
  // std::runtime_error saying what failed.
  FunctionFs(const std::string& instance, std::filesystem::path folder);
  ~FunctionFs();
  FunctionFs(const FunctionFs&) = delete;
  FunctionFs& operator=(const FunctionFs&) = delete;

  int Ep0() const { return ep0_; }
  // The events waiting on ep0; empty when none is.
  std::vector<usb_functionfs_event> Events();

  // A request with data to the host: the answer, or a stall.
  void Answer(std::span<const std::uint8_t> data);
  // A request from the host: its data stage (or, without data, the status stage).
  bool Receive(std::span<std::uint8_t> data);
  void Stall(const usb_ctrlrequest& request);

 private:
  std::filesystem::path folder_;
  bool mounted_ = false;
  int ep0_ = -1;
};

}  // namespace n5::cp210x::usb::gadget
