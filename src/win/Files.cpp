/*
 * Wraps Win32 file and folder calls on wide paths. Existence tests answer from the attributes,
 * creation and whole-file reads and writes throw the n5 error kinds, and the quiet deletes just
 * report whether they succeeded. HoldIfContent opens a file with read-only sharing and compares
 * its size and bytes with an expected span. It returns the open handle, so the comparison still
 * holds while that handle lives. FileHasContent makes the same test and drops the handle at once.
 */
#include "win/Files.h"

#include "core/Errors.h"
#include "win/Handles.h"
#include "win/SystemError.h"

#include <algorithm>
#include <cstring>

namespace n5::win {

void CheckPathLength(const std::wstring& path) {
  if (path.size() > kPathLimit) throw EPathTooLong(path);
}

bool FileExists(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DirectoryExists(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool ForceDirectories(const std::wstring& path) {
  if (path.empty()) throw EDirectoryError();
  std::wstring dir = path;
  while (dir.size() > 3 && (dir.back() == L'\\' || dir.back() == L'/')) dir.pop_back();
  if (DirectoryExists(dir)) return true;
  const auto slash = dir.find_last_of(L"\\/");
  // The slash > 0 test keeps a path such as "\foo" from recursing on an empty parent.
  if (slash != std::wstring::npos && slash > 0) {
    const std::wstring parent = dir.substr(0, slash);
    // A drive root ("C:") or a UNC share is taken as it is.
    if (!(parent.size() == 2 && parent[1] == L':') && parent != L"\\" && !DirectoryExists(parent))
      ForceDirectories(parent);
  }
  // CreateDirectoryW fails when someone else made the folder first; the second DirectoryExists
  // turns that race into success.
  return ::CreateDirectoryW(dir.c_str(), nullptr) != 0 || DirectoryExists(dir);
}

DWORD CreateOneDirectory(const std::wstring& path) {
  if (::CreateDirectoryW(path.c_str(), nullptr)) return 0;
  return ::GetLastError();
}

void WriteWholeFile(const std::wstring& path, std::span<const std::byte> bytes) {
  CheckPathLength(path);
  UniqueFile file(
      ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) throw EFileCreate(path, SystemErrorText(::GetLastError()));
  std::size_t done = 0;
  while (done < bytes.size()) {
    // Each write is at most 1 MiB (1 << 20 bytes), so the count fits a DWORD; a 2.5 MiB file takes
    // three calls.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
    DWORD written = 0;
    // A call that reports zero bytes without an error would loop forever, so it also counts as a
    // failure.
    if (!::WriteFile(file.Get(), bytes.data() + done, chunk, &written, nullptr) || written == 0)
      throw EInOutError(::GetLastError());
    done += written;
  }
}

std::vector<std::byte> ReadWholeFile(const std::wstring& path) {
  UniqueFile file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) throw EInOutError(::GetLastError());
  std::vector<std::byte> content;
  std::byte buffer[65536];
  for (;;) {
    DWORD read = 0;
    if (!::ReadFile(file.Get(), buffer, sizeof buffer, &read, nullptr)) throw EInOutError(::GetLastError());
    // A synchronous ReadFile that returns zero bytes has reached the end of the file.
    if (read == 0) break;
    content.insert(content.end(), buffer, buffer + read);
  }
  return content;
}

namespace {

bool HasContent(HANDLE file, std::span<const std::byte> bytes) {
  LARGE_INTEGER size{};
  // The size is checked first, so a file of another length fails without being read.
  if (!::GetFileSizeEx(file, &size) || static_cast<unsigned long long>(size.QuadPart) != bytes.size()) return false;
  std::byte buffer[65536];
  std::size_t offset = 0;
  while (offset < bytes.size()) {
    DWORD read = 0;
    if (!::ReadFile(file, buffer, sizeof buffer, &read, nullptr) || read == 0) return false;
    // offset + read past the expected size catches a file that grew after its size was taken.
    if (offset + read > bytes.size() || std::memcmp(buffer, bytes.data() + offset, read) != 0) return false;
    offset += read;
  }
  return true;
}

}  // namespace

bool FileHasContent(const std::wstring& path, std::span<const std::byte> bytes) {
  return static_cast<bool>(HoldIfContent(path, bytes));
}

UniqueFile HoldIfContent(const std::wstring& path, std::span<const std::byte> bytes) {
  // Sharing reading only: a handle that may write or delete cannot be open
  // beside this one, nor be opened while it lives.
  UniqueFile file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file || !HasContent(file.Get(), bytes)) return {};
  return file;
}

// An empty path is refused before the system call; both functions return false on failure and
// never throw.
bool DeleteFileQuiet(const std::wstring& path) { return !path.empty() && ::DeleteFileW(path.c_str()) != 0; }

bool RemoveDirectoryQuiet(const std::wstring& path) { return !path.empty() && ::RemoveDirectoryW(path.c_str()) != 0; }

std::wstring TempFolder() {
  wchar_t buffer[kPathLimit + 1];
  const DWORD length = ::GetTempPathW(kPathLimit + 1, buffer);
  // GetTempPathW returns the size it needs when the buffer is too small, so a length over
  // kPathLimit means the path did not fit.
  if (length == 0 || length > kPathLimit) return {};
  std::wstring path(buffer, length);
  if (path.back() != L'\\') path.push_back(L'\\');
  // Adding the backslash can push a 260-character path to 261, which is then refused.
  return path.size() > kPathLimit ? std::wstring() : path;
}

std::wstring ProgramFilePath() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    // GetModuleFileNameW truncates a path that does not fit and returns the buffer size, so a
    // length equal to the size means try again with twice the room: 260, then 520, then 1040.
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) {
      buffer.resize(length);
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace n5::win
