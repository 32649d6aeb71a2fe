#pragma once
// Starts the driver installer that the package extraction wrote into the
// driver folder, waits until it ends and tells whether it installed the driver.
#include <cstdint>
#include <string>

namespace n5 {

class DriverPackage;

class DriverInstaller {
 public:
  // The package gives the driver folder and the carried installer and setup
  // information files; it stays the caller's.
  explicit DriverInstaller(DriverPackage& package);

  // True only when the installer was started, ran to its end and returned 0.
  // Blocks the calling thread until the installer has ended. The installer
  // asks for administrator rights, so it starts only as the carried program,
  // given the carried setup information file: a file in the folder that
  // differs is written again first, and both are held against change until
  // the installer has started. A file that cannot be written again throws as
  // the package's extraction does.
  bool RunDriverInstaller(bool use64BitInstaller, std::uint16_t productId, int x, int y);

 private:
  DriverPackage& package_;
};

// The short (8.3) form of a folder, ending in a backslash; the path itself on a
// volume without short names; empty when the system cannot give it.
std::wstring ShortFolderPath(const std::wstring& folder);

}  // namespace n5
