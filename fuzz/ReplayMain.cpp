// Runs a fuzz target's checks over every file of the folders given, without
// libFuzzer: for the Windows build, where wchar_t is 16 bits and the UTF-16
// paths of the conversions run. Exits non-zero when a check fails (it aborts).
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int wmain(int argc, wchar_t** argv) {
  int files = 0;
  for (int i = 1; i < argc; ++i) {
    const std::wstring folder = std::wstring(argv[i]) + L"\\";
    WIN32_FIND_DATAW entry;
    const HANDLE find = ::FindFirstFileW((folder + L"*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) {
      std::fprintf(stderr, "no folder %ls\n", argv[i]);
      return 2;
    }
    do {
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      const HANDLE file = ::CreateFileW((folder + entry.cFileName).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
      if (file == INVALID_HANDLE_VALUE) continue;
      std::vector<std::uint8_t> bytes(entry.nFileSizeLow);
      DWORD read = 0;
      const BOOL ok = ::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
      ::CloseHandle(file);
      if (!ok) continue;
      LLVMFuzzerTestOneInput(bytes.data(), read);
      ++files;
    } while (::FindNextFileW(find, &entry));
    ::FindClose(find);
  }
  std::printf("%d inputs replayed\n", files);
  return files > 0 ? 0 : 2;
}
