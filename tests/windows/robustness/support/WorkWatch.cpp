/*
 * Counts calls that the module makes to selected kernel32 and advapi32 functions by patching its
 * import table through ImportHook. Each wrapper records into the one file-level counts object and
 * then forwards to the original pointer kept in Original<Wrapper>. GetProcAddress is wrapped as
 * well, so a name look-up of either of two CP210x entry points gets a counting wrapper in place of
 * the real address. The constructor resets the counts and installs the hooks, Take hands the
 * counts over and clears them, and the hooks come out when Hooks is destroyed.
 */
#include "WorkWatch.h"

#include <cstring>
#include <vector>

#include "ImportHook.h"
#include "core/Text.h"
#include "cp210x/EntryPoints.h"

namespace n5::test {
namespace {

// Shared by every wrapper and by every WorkWatch instance. It is reset by the constructor and by
// Take.
WorkCounts counts;
// The originals, kept while the hooks are in place.
template <auto Wrapper>
struct Original {
  // One pointer per wrapper, keyed by the wrapper's own address, so each wrapper gets its original
  // with the exact signature it forwards to. It is set only when that hook is installed.
  static inline decltype(Wrapper) fn = nullptr;
};

// Records the function name in call order, so a test can check which calls were made as well as
// how many.
void File(const char* name) { counts.fileCalls.emplace_back(name); }

HANDLE WINAPI CountCreateFileW(LPCWSTR a, DWORD b, DWORD c, LPSECURITY_ATTRIBUTES d, DWORD e, DWORD f, HANDLE g) {
  File("CreateFileW");
  return Original<&CountCreateFileW>::fn(a, b, c, d, e, f, g);
}
DWORD WINAPI CountGetFileAttributesW(LPCWSTR a) {
  File("GetFileAttributesW");
  return Original<&CountGetFileAttributesW>::fn(a);
}
BOOL WINAPI CountGetFileAttributesExW(LPCWSTR a, GET_FILEEX_INFO_LEVELS b, LPVOID c) {
  File("GetFileAttributesExW");
  return Original<&CountGetFileAttributesExW>::fn(a, b, c);
}
BOOL WINAPI CountCreateDirectoryW(LPCWSTR a, LPSECURITY_ATTRIBUTES b) {
  File("CreateDirectoryW");
  return Original<&CountCreateDirectoryW>::fn(a, b);
}
BOOL WINAPI CountDeleteFileW(LPCWSTR a) {
  File("DeleteFileW");
  return Original<&CountDeleteFileW>::fn(a);
}
BOOL WINAPI CountMoveFileExW(LPCWSTR a, LPCWSTR b, DWORD c) {
  File("MoveFileExW");
  return Original<&CountMoveFileExW>::fn(a, b, c);
}
HANDLE WINAPI CountFindFirstFileW(LPCWSTR a, LPWIN32_FIND_DATAW b) {
  File("FindFirstFileW");
  return Original<&CountFindFirstFileW>::fn(a, b);
}
DWORD WINAPI CountGetTempPathW(DWORD a, LPWSTR b) {
  File("GetTempPathW");
  return Original<&CountGetTempPathW>::fn(a, b);
}
HMODULE WINAPI CountLoadLibraryW(LPCWSTR a) {
  ++counts.libraryLoads;
  return Original<&CountLoadLibraryW>::fn(a);
}
HMODULE WINAPI CountLoadLibraryExW(LPCWSTR a, HANDLE b, DWORD c) {
  ++counts.libraryLoads;
  return Original<&CountLoadLibraryExW>::fn(a, b, c);
}
HMODULE WINAPI CountLoadLibraryA(LPCSTR a) {
  ++counts.libraryLoads;
  return Original<&CountLoadLibraryA>::fn(a);
}

// Set by CountGetProcAddress whenever the program looks up these names. Each later look-up
// overwrites the saved address, and the counting wrappers forward to whatever is stored.
cp210x::GetNumDevicesFn realGetNumDevices = nullptr;
cp210x::GetProductStringFn realGetProductString = nullptr;

cp210x::Status WINAPI CountGetNumDevices(cp210x::Dword* count) {
  ++counts.enumerations;
  return realGetNumDevices(count);
}
cp210x::Status WINAPI CountGetProductString(cp210x::Dword index, void* buffer, cp210x::Dword flags) {
  ++counts.devicePaths;
  return realGetProductString(index, buffer, flags);
}

FARPROC WINAPI CountGetProcAddress(HMODULE module, LPCSTR name) {
  ++counts.procLookups;
  const FARPROC address = Original<&CountGetProcAddress>::fn(module, name);
  // Names only: a look-up by ordinal passes a small number in place of the name.
  if (address == nullptr || reinterpret_cast<ULONG_PTR>(name) <= 0xFFFF) return address;
  // Only these two names are swapped for wrappers. Any other name resolved by look-up is returned
  // as it is.
  if (std::strcmp(name, "CP210x_GetNumDevices") == 0) {
    realGetNumDevices = reinterpret_cast<cp210x::GetNumDevicesFn>(reinterpret_cast<void*>(address));
    return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&CountGetNumDevices));
  }
  if (std::strcmp(name, "CP210x_GetProductString") == 0) {
    realGetProductString = reinterpret_cast<cp210x::GetProductStringFn>(reinterpret_cast<void*>(address));
    return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&CountGetProductString));
  }
  return address;
}

LONG WINAPI CountRegOpenKeyExW(HKEY a, LPCWSTR b, DWORD c, REGSAM d, PHKEY e) {
  // The original is called first, so a path is counted even when the open fails. A null subkey is
  // counted under an empty name. keysOpened counts only successful opens, so it can be compared
  // with keysClosed.
  const LONG result = Original<&CountRegOpenKeyExW>::fn(a, b, c, d, e);
  ++counts.keyOpens[UpperAscii(std::wstring_view(b != nullptr ? b : L""))];
  if (result == ERROR_SUCCESS) ++counts.keysOpened;
  return result;
}
LONG WINAPI CountRegCloseKey(HKEY a) {
  ++counts.keysClosed;
  return Original<&CountRegCloseKey>::fn(a);
}

}  // namespace

struct WorkWatch::Hooks {
  std::vector<std::unique_ptr<ImportHook>> all;
  // Stays true unless a hook marked as required could not be installed. An optional hook may be
  // missing simply because the module does not import that function.
  bool complete = true;

  template <auto Wrapper>
  void Add(HMODULE module, const char* dll, const char* name, bool required) {
    // Every hook is kept, installed or not, so each installed one is restored when Hooks is
    // destroyed.
    auto hook = std::make_unique<ImportHook>(module, dll, name, reinterpret_cast<void*>(Wrapper));
    if (hook->Installed()) {
      // Turns the saved pointer back into the wrapper's own type, so the wrapper can pass its
      // arguments straight through.
      Original<Wrapper>::fn = reinterpret_cast<decltype(Wrapper)>(hook->Original());
    } else if (required) {
      complete = false;
    }
    all.push_back(std::move(hook));
  }
};

WorkWatch::WorkWatch(HMODULE module) : hooks_(std::make_unique<Hooks>()) {
  // Reset before any hook is installed, so every count starts at zero for this watch.
  counts = {};
  Hooks& h = *hooks_;
  // Required hooks are CreateFileW, LoadLibraryExW, GetProcAddress (the route to the CP210x
  // wrappers), RegOpenKeyExW and RegCloseKey. The other hooks are optional.
  h.Add<&CountCreateFileW>(module, "kernel32.dll", "CreateFileW", true);
  h.Add<&CountGetFileAttributesW>(module, "kernel32.dll", "GetFileAttributesW", false);
  h.Add<&CountGetFileAttributesExW>(module, "kernel32.dll", "GetFileAttributesExW", false);
  h.Add<&CountCreateDirectoryW>(module, "kernel32.dll", "CreateDirectoryW", false);
  h.Add<&CountDeleteFileW>(module, "kernel32.dll", "DeleteFileW", false);
  h.Add<&CountMoveFileExW>(module, "kernel32.dll", "MoveFileExW", false);
  h.Add<&CountFindFirstFileW>(module, "kernel32.dll", "FindFirstFileW", false);
  h.Add<&CountGetTempPathW>(module, "kernel32.dll", "GetTempPathW", false);
  h.Add<&CountLoadLibraryW>(module, "kernel32.dll", "LoadLibraryW", false);
  h.Add<&CountLoadLibraryExW>(module, "kernel32.dll", "LoadLibraryExW", true);
  h.Add<&CountLoadLibraryA>(module, "kernel32.dll", "LoadLibraryA", false);
  h.Add<&CountGetProcAddress>(module, "kernel32.dll", "GetProcAddress", true);
  h.Add<&CountRegOpenKeyExW>(module, "advapi32.dll", "RegOpenKeyExW", true);
  h.Add<&CountRegCloseKey>(module, "advapi32.dll", "RegCloseKey", true);
}

WorkWatch::~WorkWatch() = default;

bool WorkWatch::Complete() const { return hooks_->complete; }

WorkCounts WorkWatch::Take() {
  // Moves the counts out and resets the shared object, so the next Take reports only calls made
  // after this one.
  WorkCounts taken = std::move(counts);
  counts = {};
  return taken;
}

}  // namespace n5::test
