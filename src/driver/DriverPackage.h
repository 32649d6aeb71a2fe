#pragma once
// The driver package carried as resources: written into the driver folder for
// the system's new-hardware wizard and the driver installer, and deleted again
// when the program ends.
#include <windows.h>

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace n5 {

class DriverPackage {
 public:
  // driverFolder is owned by the caller and may be set (or stay empty) later;
  // it is read at each call. deleteCP210xLibrary runs first in the exit clean-up.
  DriverPackage(HMODULE resourceModule, const std::wstring& driverFolder, std::function<void()> deleteCP210xLibrary);
  DriverPackage(const DriverPackage&) = delete;
  DriverPackage& operator=(const DriverPackage&) = delete;
  ~DriverPackage();

  // Writes the nine package files, replacing what is there. True when all are
  // written; throws the n5 error kinds and stops at the first failure. After a
  // complete extraction a further call writes nothing.
  bool ExtractDriverPackage();

  // Writes "SiUSBXp.dll" into the folder unless a file there cannot be deleted
  // (another program has it loaded): that one is left alone. True when the file
  // exists afterwards.
  bool ExtractUsbXpressLibrary(const std::wstring& folder);

  // Deletes the written files, newest first, and the "x86", "x64" and driver
  // folders where they are empty. Runs once; reports nothing.
  void ExitCleanup() noexcept;

  // Full paths in writing order, including a library file that was found in use
  // and therefore not written (that one is never deleted).
  const std::vector<std::wstring>& WrittenFiles() const;

 private:
  void Record(const std::wstring& path, bool writtenHere);
  void WriteCarried(const wchar_t* resourceName, const std::wstring& path);
  void WriteAndRecord(std::span<const std::byte> bytes, const std::wstring& path);
  void DeleteWrittenFiles() noexcept;
  void RemoveEmptyFolders() noexcept;

  HMODULE resourceModule_;
  const std::wstring& driverFolder_;
  std::function<void()> deleteCP210xLibrary_;
  std::vector<std::wstring> writtenFiles_;
  std::vector<bool> writtenHere_;
  bool packageWritten_ = false;
  bool libraryWritten_ = false;
  bool cleanedUp_ = false;
};

}  // namespace n5
