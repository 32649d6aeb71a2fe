#pragma once
// The driver package carried as resources: written into the driver folder for
// the system's new-hardware wizard and the driver installer, and deleted again
// when the program ends.
#include <windows.h>

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "win/Handles.h"

namespace n5 {

class DriverPackage {
 public:
  // deleteCP210xLibrary runs first in the exit clean-up.
  DriverPackage(HMODULE resourceModule, std::function<void()> deleteCP210xLibrary);
  DriverPackage(const DriverPackage&) = delete;
  DriverPackage& operator=(const DriverPackage&) = delete;
  ~DriverPackage();

  // The folder the package goes into, ending in a backslash; empty until it is
  // set, and for good when no base folder was found. Set once, before the
  // package is written: the exit clean-up removes this folder.
  void SetDriverFolder(std::wstring driverFolder);
  const std::wstring& DriverFolder() const { return driverFolder_; }

  // Writes the nine package files, replacing what is there. True when all are
  // written; throws the n5 error kinds and stops at the first failure. After a
  // complete extraction a further call writes nothing.
  bool ExtractDriverPackage();

  // Writes "SiUSBXp.dll" into the folder unless a file there cannot be deleted
  // (another program has it loaded): that one is left alone. True when the file
  // exists afterwards.
  bool ExtractUsbXpressLibrary(const std::wstring& folder);

  // The package file of that name in the top of the driver folder, held so
  // that it cannot change while the handle lives, with exactly the carried
  // bytes: written again from the resource first when it differs or is
  // missing. Empty without a driver folder, for no such file, or when it
  // cannot be held with those bytes; a failed write throws as the extraction does.
  win::UniqueFile HoldCarriedFile(std::wstring_view fileName);

  // Deletes the written files, newest first, and the "x86", "x64" and driver
  // folders where they are empty. Runs once; reports nothing.
  void ExitCleanup() noexcept;

  // Full paths in writing order, including a library file that was found in use
  // and therefore not written (that one is never deleted).
  std::vector<std::wstring> WrittenFiles() const;

 private:
  struct WrittenFile {
    std::wstring path;
    bool writtenHere;  // false: found in use and left as it was
  };

  void Record(const std::wstring& path, bool writtenHere);
  void WriteAndRecord(std::span<const std::byte> bytes, const std::wstring& path);
  void DeleteWrittenFiles() noexcept;
  void RemoveEmptyFolders() noexcept;

  HMODULE resourceModule_;
  std::function<void()> deleteCP210xLibrary_;
  std::wstring driverFolder_;
  std::vector<WrittenFile> writtenFiles_;
  bool packageWritten_ = false;
  bool libraryWritten_ = false;
  bool cleanedUp_ = false;
};

}  // namespace n5
