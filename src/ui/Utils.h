#pragma once
// The folders the program may use, computed once at start-up, and the path
// helpers around them.
#include "ui/VistaFolders.h"
#include "win/WindowsVersion.h"

#include <windows.h>

#include <string>

namespace n5 {

class Utils {
 public:
  // Computes the folders and creates "\Tidewiser-N5\" under Documents when it
  // is missing. A folder whose path would not fit the 260-character limit is
  // taken as not found.
  Utils(const VistaFolders& vistaFolders, const win::WindowsVersion& version);

  // The program file's folder, ending in a backslash.
  const std::wstring& AppFolder() const { return appFolder_; }
  // Documents (else the program folder) + "\Tidewiser-N5\"; empty when even
  // that path is too long.
  const std::wstring& DocumentsDataFolder() const { return documentsDataFolder_; }
  // From Windows 6 on the user's Downloads folder, ending in a backslash, else
  // (and when none is found) DocumentsDataFolder.
  const std::wstring& DownloadFolder() const { return downloadFolder_; }
  bool IsWindows6OrLater() const { return version_.Major >= 6; }

  // The shell folder csidl, or defaultPath when the shell gives none.
  static std::wstring SpecialFolderPath(HWND owner, int csidl, const std::wstring& defaultPath);
  // The existing path with its short names made long; empty when the path does
  // not exist. When the long form would not fit 260 characters the path comes
  // back unchanged: it names the same place, and a cut one would not.
  static std::wstring LongPathForm(const std::wstring& path);

 private:
  std::wstring FindDownloadFolder(const VistaFolders& vistaFolders) const;

  win::WindowsVersion version_;
  std::wstring appFolder_;
  std::wstring documentsDataFolder_;
  std::wstring downloadFolder_;
};

}  // namespace n5
