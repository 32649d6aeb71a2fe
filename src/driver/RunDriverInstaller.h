#pragma once
// Starts the driver installer that the package extraction wrote into the
// driver folder, waits until it ends and tells whether it installed the driver.
#include <cstdint>
#include <string>

namespace n5 {

class DriverInstaller {
 public:
  // The folder string stays the caller's: it is read anew on each call and never changed.
  explicit DriverInstaller(const std::wstring& driverFolder);
  DriverInstaller(std::wstring&&) = delete;  // a temporary would be gone by the first call

  // True only when the installer was started, ran to its end and returned 0.
  // Blocks the calling thread until the installer has ended.
  bool RunDriverInstaller(bool use64BitInstaller, std::uint16_t productId, int x, int y);

 private:
  const std::wstring& driverFolder_;
};

// The short (8.3) form of a folder, ending in a backslash; the path itself on a
// volume without short names; empty when the system cannot give it.
std::wstring ShortFolderPath(const std::wstring& folder);

}  // namespace n5
