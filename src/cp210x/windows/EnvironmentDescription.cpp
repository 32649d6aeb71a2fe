/*
 * Reads and replaces the bridge description file named by the environment variable.
 * NamedDescriptionFile looks the name up on each call and converts a Unix path through Wine when
 * that export exists. Read opens the file with full sharing and rejects anything that is not a
 * disk file. It also caps the size both before and during the read. Replace writes a temporary
 * file beside the target, flushes it, and moves it over the target.
 */
#include "cp210x/windows/EnvironmentDescription.h"

#include "cp210x/simulated/BridgeDescription.h"
#include "win/Handles.h"

#include <windows.h>

namespace n5::cp210x {
namespace {

// GetEnvironmentVariableW returns the length without the terminator when the value fits, and the
// needed size with the terminator when it does not. A 300-character value gives 301 on the first
// call, the buffer grows to 301, and the second call returns 300 < 301. The loop also copes with a
// value that grows between calls. An unset or empty variable gives an empty result.
std::wstring EnvironmentValue(const wchar_t* name) {
  std::wstring value(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    if (length == 0) return {};
    if (length < value.size()) {
      value.resize(length);
      return value;
    }
    value.resize(length);
  }
}

// Wine's own export: the Windows name of a Unix path, in memory of the process heap.
std::wstring FromUnixPath(const std::wstring& unixPath) {
  using Converter = WCHAR*(CDECL*)(LPCSTR);
  // Outside Wine the export is absent, so the Unix path is returned as it stands.
  const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
  const auto convert =
      kernel ? reinterpret_cast<Converter>(reinterpret_cast<void*>(::GetProcAddress(kernel, "wine_get_dos_file_name")))
             : nullptr;
  if (convert == nullptr) return unixPath;
  // A length of -1 makes the count include the terminator, so the converted string ends in a null.
  const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, unixPath.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return unixPath;
  std::string utf8(static_cast<std::size_t>(bytes), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, unixPath.c_str(), -1, utf8.data(), bytes, nullptr, nullptr);
  WCHAR* converted = convert(utf8.c_str());
  if (converted == nullptr) return unixPath;
  std::wstring result(converted);
  ::HeapFree(::GetProcessHeap(), 0, converted);
  return result;
}

bool WriteAll(HANDLE file, const std::string& content) {
  std::size_t done = 0;
  while (done < content.size()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(content.size() - done);
    // A write that reports zero bytes counts as failure, so the loop cannot spin forever.
    if (!::WriteFile(file, content.data() + done, chunk, &written, nullptr) || written == 0) return false;
    done += written;
  }
  // The data is flushed before returning, so that Replace only moves a file whose contents are on
  // disk.
  return ::FlushFileBuffers(file) != 0;
}

}  // namespace

std::wstring NamedDescriptionFile() {
  const std::wstring value = EnvironmentValue(kBridgesVariable);
  // A leading slash is taken as a Unix path, which only Wine can turn into a Windows one.
  if (!value.empty() && value.front() == L'/') return FromUnixPath(value);
  return value;
}

DescriptionSource::Outcome EnvironmentDescription::Read(std::string& content) {
  content.clear();
  const std::wstring path = NamedDescriptionFile();
  if (path.empty()) return Outcome::NotNamed;
  // Sharing everything lets an editor or a test replace the file while we read.
  win::UniqueFile file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    const DWORD error = ::GetLastError();
    // A file or directory that does not exist is Missing; any other open failure is Failed.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Outcome::Missing : Outcome::Failed;
  }
  // A device or pipe name (CON, \\.\pipe\...) could make the read wait forever.
  if (::GetFileType(file.Get()) != FILE_TYPE_DISK) return Outcome::Failed;
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.Get(), &size)) return Outcome::Failed;
  // Checking the size first rejects an oversized file without reading it.
  if (static_cast<unsigned long long>(size.QuadPart) > kMaxDescriptionBytes) return Outcome::TooLarge;
  // One byte more than allowed shows a file that grew after we asked its size.
  content.resize(kMaxDescriptionBytes + 1);
  std::size_t total = 0;
  for (;;) {
    DWORD read = 0;
    const DWORD want = static_cast<DWORD>(content.size() - total);
    if (!::ReadFile(file.Get(), content.data() + total, want, &read, nullptr)) return Outcome::Failed;
    if (read == 0) break;
    total += read;
    // Filling all kMaxDescriptionBytes + 1 bytes means the file has more than the limit, even if
    // its size said otherwise.
    if (total == content.size()) return Outcome::TooLarge;
  }
  content.resize(total);
  return Outcome::Read;
}

bool EnvironmentDescription::Replace(const std::string& content) {
  const std::wstring path = NamedDescriptionFile();
  if (path.empty()) return false;
  // The temporary name is the target plus the process id, as in "bridges.txt.4321.new", so two
  // processes replacing at once do not write the same file.
  const std::wstring fresh = path + L"." + std::to_wstring(::GetCurrentProcessId()) + L".new";
  {
    // No sharing and CREATE_ALWAYS give this process the temporary file alone, and they overwrite
    // any leftover from an earlier failed run.
    win::UniqueFile file(
        ::CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    if (!WriteAll(file.Get(), content)) {
      // The handle is closed before deleting, because the file was opened without delete sharing.
      file.Reset();
      ::DeleteFileW(fresh.c_str());
      return false;
    }
  }
  // The inner scope has already closed the handle, which the move needs. MOVEFILE_WRITE_THROUGH
  // makes the call return only after the move is flushed.
  if (::MoveFileExW(fresh.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  ::DeleteFileW(fresh.c_str());
  return false;
}

}  // namespace n5::cp210x
