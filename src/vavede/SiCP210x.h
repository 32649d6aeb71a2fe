#pragma once
// The run-time binding of the CP210x manufacturing library, the writing of the
// library file from the program's resources, the re-programming of the
// attachment and the deletion of the library file at exit.
#include <windows.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/Attachment.h"
#include "core/ExitSteps.h"
#include "cp210x/EntryPointNames.h"
#include "cp210x/EntryPoints.h"
#include "win/Handles.h"

namespace n5 {

// The library's entry points, one typed slot each, in binding order; a missing
// one is reported with its check number (252 + 2 * position).
struct CP210xEntryPoints {
#define N5_CP210X_SLOT(name) cp210x::name##Fn name = nullptr;
  N5_CP210X_ENTRY_POINTS(N5_CP210X_SLOT)
#undef N5_CP210X_SLOT
};

inline constexpr wchar_t kCP210xLibraryName[] = L"CP210xManufacturing.dll";
inline constexpr wchar_t kCP210xLibraryResource[] = L"N5_USB_CP210";
// The library takes 8-bit texts; the same values as kUpdatedSerialNumber and kUpdatedProductText.
inline constexpr char kSerialNumber[] = "0001";
inline constexpr char kProductText[] = "Bathycorder N5 Multifunction Vavedement";

class SiCP210x {
 public:
  // resourceModule carries the library as RCDATA N5_USB_CP210.
  SiCP210x(ExitSteps& exitSteps, HMODULE resourceModule);
  SiCP210x(const SiCP210x&) = delete;
  SiCP210x& operator=(const SiCP210x&) = delete;
  ~SiCP210x();

  bool LoadCP210xLibrary(const std::wstring& folder);
  void BindCP210xLibrary(const std::wstring& fileName);
  void ReleaseCP210xLibrary();

  bool WriteCP210xLibrary(const std::wstring& folder);
  bool ReprogramVavedement(std::uint16_t newProductId);
  void DeleteCP210xLibrary();

  bool CP210xLibraryLoaded() const { return loaded_; }
  HMODULE CP210xLibraryHandle() const { return handle_; }
  const std::wstring& CP210xLibraryFolder() const { return libraryFolder_; }
  const std::wstring& CP210xLibraryFile() const { return libraryFile_; }
  const CP210xEntryPoints& EntryPoints() const { return entryPoints_; }

  // The device path of bridge `index` into the 256-byte work buffer; false
  // on any failure. The text is always terminated within the buffer.
  bool ReadDevicePath(cp210x::Dword index, std::string& path);

 private:
  std::span<const std::byte> Carried() const;

  ExitSteps& exitSteps_;
  HMODULE resourceModule_;
  bool loaded_ = false;
  win::UniqueModule module_;
  // The loaded library's handle, kept after the exit step has unloaded it until the clean-up.
  HMODULE handle_ = nullptr;
  ExitSteps::Token releaseStep_ = 0;
  CP210xEntryPoints entryPoints_;
  std::wstring libraryFolder_;
  std::wstring libraryFile_;
  // Every copy written in this run; all of them go at exit, not just the last.
  std::vector<std::wstring> writtenFiles_;
  std::array<char, cp210x::kMaxTextBytes> workBuffer_{};
};

}  // namespace n5
