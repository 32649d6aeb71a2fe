#pragma once
// Known folders through SHELL32's entry points, which exist from Windows Vista
// on and are therefore looked up at run time.
#include "win/Handles.h"

#include <windows.h>
#include <shlobj.h>

#include <string>

namespace n5 {

// FOLDERID_Downloads, the user's Downloads folder.
inline constexpr GUID kFolderIdDownloads = {0x374DE290, 0x123F, 0x4565, {0x91, 0x64, 0x39, 0xC4, 0x92, 0x5E, 0x46, 0x7B}};

class VistaFolders {
 public:
  // The entry points of SHELL32, loaded from the system folder if need be.
  VistaFolders();
  // The entry points of this module instead; none at all when it is null.
  explicit VistaFolders(HMODULE shell);

  // The folder's path, asked for with the flags of flagIndex (0 default,
  // 1 create the folder); empty when it cannot be found, when the system has
  // neither entry point, and for any other flag index.
  std::wstring KnownFolderPath(const GUID& folderId, int flagIndex) const;

 private:
  using SHGetKnownFolderPathFn = HRESULT(WINAPI*)(const GUID*, DWORD, HANDLE, PWSTR*);
  using SHGetKnownFolderIDListFn = HRESULT(WINAPI*)(const GUID*, DWORD, HANDLE, LPITEMIDLIST*);

  void LookUp(HMODULE shell);

  win::UniqueModule heldShell_;
  SHGetKnownFolderPathFn shGetKnownFolderPath_ = nullptr;
  SHGetKnownFolderIDListFn shGetKnownFolderIdList_ = nullptr;
};

}  // namespace n5
