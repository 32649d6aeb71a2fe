// A stand-in for a program that other programs start: it writes down how it was
// started and exits with a chosen code.
//
// Environment:
//   N5_RECORDER_LOG      file to append the record to (UTF-8); nothing is written without it
//   N5_RECORDER_EXIT     exit code, decimal (default 0; a value that is no number gives 255)
//   N5_RECORDER_WAIT_MS  milliseconds to sleep before exiting (default 0)
//
// One record per start, each line ended by CR LF:
//   [n5-recorder]
//   CommandLine=<GetCommandLineW, as it is>
//   WorkingDirectory=<GetCurrentDirectoryW>
//   Program=<GetModuleFileNameW of this program>
//   [end]
// A CR or LF inside a value is written as U+FFFD so that a record stays one
// line per value. The record goes out in one write, so records of programs
// that run at the same time do not mix.
#include <windows.h>

#include <string>

namespace {

std::wstring Environment(const wchar_t* name) {
  wchar_t buffer[32768];
  const DWORD length = ::GetEnvironmentVariableW(name, buffer, 32768);
  return length == 0 || length >= 32768 ? std::wstring() : std::wstring(buffer, length);
}

bool ParseNumber(const std::wstring& text, unsigned long& value) {
  if (text.empty() || text.size() > 10) return false;
  unsigned long long number = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return false;
    number = number * 10 + static_cast<unsigned>(c - L'0');
  }
  if (number > 0xFFFFFFFFull) return false;
  value = static_cast<unsigned long>(number);
  return true;
}

std::wstring OneLine(std::wstring value) {
  for (wchar_t& c : value)
    if (c == L'\r' || c == L'\n') c = 0xFFFD;
  return value;
}

std::wstring CurrentDirectory() {
  wchar_t buffer[32768];
  const DWORD length = ::GetCurrentDirectoryW(32768, buffer);
  return length == 0 || length >= 32768 ? std::wstring() : std::wstring(buffer, length);
}

std::wstring ProgramPath() {
  wchar_t buffer[32768];
  const DWORD length = ::GetModuleFileNameW(nullptr, buffer, 32768);
  return length == 0 || length >= 32768 ? std::wstring() : std::wstring(buffer, length);
}

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size =
      ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

void Record(const std::wstring& logPath) {
  const std::wstring record = L"[n5-recorder]\r\nCommandLine=" + OneLine(::GetCommandLineW()) +
                              L"\r\nWorkingDirectory=" + OneLine(CurrentDirectory()) + L"\r\nProgram=" +
                              OneLine(ProgramPath()) + L"\r\n[end]\r\n";
  const std::string bytes = Utf8(record);
  const HANDLE file = ::CreateFileW(logPath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  ::CloseHandle(file);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const std::wstring logPath = Environment(L"N5_RECORDER_LOG");
  if (!logPath.empty()) Record(logPath);

  unsigned long waitMs = 0;
  if (ParseNumber(Environment(L"N5_RECORDER_WAIT_MS"), waitMs)) ::Sleep(waitMs);

  unsigned long exitCode = 0;
  const std::wstring exitText = Environment(L"N5_RECORDER_EXIT");
  if (!exitText.empty() && !ParseNumber(exitText, exitCode)) exitCode = 255;
  return static_cast<int>(exitCode);
}
