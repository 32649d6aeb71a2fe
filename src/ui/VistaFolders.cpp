/*
 * Resolves known folders by GUID through SHGetKnownFolderPath, or else through
 * SHGetKnownFolderIDList followed by SHGetPathFromIDListW. Both entry points are looked up at run
 * time in shell32. The module is either the shell32 already loaded or a copy loaded from the
 * system folder, which heldShell_ keeps for the object's life.
 */
#include "ui/VistaFolders.h"

#include "win/DllSearch.h"
#include "win/Files.h"

#include <shlobj.h>

#include <array>
#include <string>

namespace n5 {
namespace {

// KF_FLAG_DEFAULT, KF_FLAG_CREATE; the XP headers define neither.
constexpr std::array<DWORD, 2> kKnownFolderFlags = {0x0000, 0x8000};

}  // namespace

VistaFolders::VistaFolders() {
  // An already-loaded shell32 is used without taking a reference; only a freshly loaded one is
  // owned.
  HMODULE shell = ::GetModuleHandleW(L"shell32.dll");
  if (shell == nullptr) {
    heldShell_.Reset(win::LoadSystemLibrary(L"shell32.dll"));
    shell = heldShell_.Get();
  }
  LookUp(shell);
}

VistaFolders::VistaFolders(HMODULE shell) { LookUp(shell); }

void VistaFolders::LookUp(HMODULE shell) {
  if (shell == nullptr) return;
  shGetKnownFolderPath_ = win::ProcAddress<SHGetKnownFolderPathFn>(shell, "SHGetKnownFolderPath");
  shGetKnownFolderIdList_ = win::ProcAddress<SHGetKnownFolderIDListFn>(shell, "SHGetKnownFolderIDList");
}

std::wstring VistaFolders::KnownFolderPath(const GUID& folderId, int flagIndex) const {
  if (flagIndex < 0 || flagIndex >= static_cast<int>(kKnownFolderFlags.size())) return {};
  const DWORD flags = kKnownFolderFlags[static_cast<std::size_t>(flagIndex)];

  if (shGetKnownFolderPath_) {
    PWSTR path = nullptr;
    const HRESULT result = shGetKnownFolderPath_(&folderId, flags, nullptr, &path);
    std::wstring found;
    if (SUCCEEDED(result) && path != nullptr) found = path;
    // The shell may hand out a string even with a failure code.
    ::CoTaskMemFree(path);
    // On failure the path call falls through to the ID-list call, so the folder gets a second try.
    if (SUCCEEDED(result)) return found;
  }
  if (shGetKnownFolderIdList_) {
    LPITEMIDLIST list = nullptr;
    std::wstring found;
    if (SUCCEEDED(shGetKnownFolderIdList_(&folderId, flags, nullptr, &list)) && list != nullptr) {
      wchar_t buffer[win::kPathLimit + 1] = {};
      if (::SHGetPathFromIDListW(list, buffer)) found = buffer;
    }
    ::CoTaskMemFree(list);
    // When the ID-list entry point exists, its answer is final, whether empty or not.
    return found;
  }
  return {};
}

}  // namespace n5
