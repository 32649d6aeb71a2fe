/*
 * Works out the program's folders once, at construction. They are the executable's folder, a data
 * folder under the user's documents (or under the program folder when the shell gives no documents
 * path or the path would not fit) and, on Windows 6 and later, the known Downloads folder, with
 * the data folder as its fallback. Each path is checked against win::kPathLimit; a path that does
 * not fit becomes empty or gives way to its fallback. The data folder is created when it does not
 * exist.
 */
#include "ui/Utils.h"

#include "core/Text.h"
#include "win/Files.h"

#include <shlobj.h>

#include <string>

namespace n5 {
namespace {

constexpr wchar_t kDataFolderName[] = L"\\Tidewiser-N5\\";

std::wstring FolderOf(const std::wstring& filePath) {
  // The trailing backslash is kept, so "C:\App\n5.exe" gives "C:\App\". A path with no backslash
  // gives empty.
  const auto slash = filePath.find_last_of(L'\\');
  return slash == std::wstring::npos ? std::wstring() : filePath.substr(0, slash + 1);
}

// The folder with its trailing backslash, or empty when that does not fit the
// path limit: the program builds paths in it.
std::wstring FolderWithinPathLimit(std::wstring folder) {
  folder = WithTrailingBackslash(std::move(folder));
  return folder.size() > win::kPathLimit ? std::wstring() : folder;
}

std::wstring DataFolderUnder(const std::wstring& base) {
  // The folder name carries its own leading and trailing backslashes.
  const std::wstring folder = base + kDataFolderName;
  return folder.size() > win::kPathLimit ? std::wstring() : folder;
}

}  // namespace

Utils::Utils(const VistaFolders& vistaFolders, const win::WindowsVersion& version) : version_(version) {
  appFolder_ = FolderOf(win::ProgramFilePath());
  documentsDataFolder_ = DataFolderUnder(SpecialFolderPath(nullptr, CSIDL_PERSONAL, appFolder_));
  // This second try builds on the program folder.
  if (documentsDataFolder_.empty()) documentsDataFolder_ = DataFolderUnder(appFolder_);
  if (!documentsDataFolder_.empty() && !win::DirectoryExists(documentsDataFolder_))
    win::CreateOneDirectory(documentsDataFolder_);

  downloadFolder_ = documentsDataFolder_;
  if (IsWindows6OrLater()) downloadFolder_ = FindDownloadFolder(vistaFolders);
}

std::wstring Utils::FindDownloadFolder(const VistaFolders& vistaFolders) const {
  std::wstring folder = FolderWithinPathLimit(vistaFolders.KnownFolderPath(kFolderIdDownloads, 0));
  // This query differs only in its second argument, and it is tried when the first gives no folder
  // that fits.
  if (folder.empty()) folder = FolderWithinPathLimit(vistaFolders.KnownFolderPath(kFolderIdDownloads, 1));
  if (folder.empty()) folder = documentsDataFolder_;
  return folder;
}

std::wstring Utils::SpecialFolderPath(HWND owner, int csidl, const std::wstring& defaultPath) {
  LPITEMIDLIST list = nullptr;
  std::wstring path;
  if (SUCCEEDED(::SHGetSpecialFolderLocation(owner, csidl, &list)) && list != nullptr) {
    wchar_t buffer[win::kPathLimit + 1] = {};
    if (::SHGetPathFromIDListW(list, buffer)) path = buffer;
  }
  ::CoTaskMemFree(list);
  return path.empty() ? defaultPath : path;
}

std::wstring Utils::LongPathForm(const std::wstring& path) {
  if (path.empty() || path.size() > win::kPathLimit) return {};
  wchar_t buffer[win::kPathLimit + 1] = {};
  const DWORD length = ::GetLongPathNameW(path.c_str(), buffer, win::kPathLimit + 1);
  if (length == 0) return {};
  // When the buffer is too small, GetLongPathNameW returns the size it needs, and the input path
  // comes back unchanged. A return of 0 means failure and gives empty.
  if (length > win::kPathLimit) return path;
  return std::wstring(buffer, length);
}

}  // namespace n5
