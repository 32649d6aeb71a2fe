#pragma once
// What the probe prints: UTF-8 on stdout, one result a line, messages on stderr.
#include <windows.h>

#include <stdexcept>
#include <string>

namespace n5::probe {

// Ends the command: the message goes to stderr, the code becomes the exit code.
class ProbeError : public std::runtime_error {
 public:
  ProbeError(int exitCode, const std::wstring& message);
  int ExitCode() const noexcept { return exitCode_; }
  const std::wstring& Message() const noexcept { return message_; }

 private:
  int exitCode_;
  std::wstring message_;
};

inline constexpr int kExitNotFound = 1;
inline constexpr int kExitUsage = 2;

[[noreturn]] void Fail(const std::wstring& message);
[[noreturn]] void UsageError(const std::wstring& message);

void PrintLine(const std::wstring& line);
void PrintError(const std::wstring& line);

// Tabs, line breaks and backslashes as \t, \n, \r, \\ so that a field stays on its line.
std::wstring Escaped(const std::wstring& text);

std::wstring HandleText(HWND window);  // "0x0001002A"
std::wstring RectText(const RECT& rect);  // "left,top,right,bottom"

}  // namespace n5::probe
