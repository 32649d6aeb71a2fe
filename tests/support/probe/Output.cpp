/*
 * Turns results and failures into output. Results are UTF-8 lines on stdout or stderr, and
 * failures are ProbeError exceptions whose exit code wmain returns. Fail and UsageError throw
 * those errors. Escaped keeps a field on its line, and HandleText and RectText format handles and
 * rectangles for the tab-separated output.
 */
#include "Output.h"

#include "core/Text.h"

namespace n5::probe {
namespace {

// Each call adds a single LF, not CR LF, and sends the line in one WriteFile call. The result of
// the write is ignored.
void Write(DWORD stream, const std::wstring& line) {
  const std::string bytes = Utf8FromWide(line) + "\n";
  const HANDLE handle = ::GetStdHandle(stream);
  DWORD written = 0;
  // Raw bytes, so that a pipe receives UTF-8 whatever the console code page.
  ::WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace

// runtime_error receives the UTF-8 form so that what() can be read by code that knows nothing of
// wide strings; message_ keeps the original wide text.
ProbeError::ProbeError(int exitCode, const std::wstring& message)
    : std::runtime_error(Utf8FromWide(message)), exitCode_(exitCode), message_(message) {}

void Fail(const std::wstring& message) { throw ProbeError(kExitNotFound, message); }

void UsageError(const std::wstring& message) { throw ProbeError(kExitUsage, message); }

void PrintLine(const std::wstring& line) { Write(STD_OUTPUT_HANDLE, line); }

void PrintError(const std::wstring& line) { Write(STD_ERROR_HANDLE, line); }

// Backslash is escaped as well, so the output can be undone without ambiguity. Example: a, tab, b,
// backslash becomes a\tb\\.
std::wstring Escaped(const std::wstring& text) {
  std::wstring out;
  out.reserve(text.size());
  for (const wchar_t c : text) {
    switch (c) {
      case L'\\': out += L"\\\\"; break;
      case L'\t': out += L"\\t"; break;
      case L'\n': out += L"\\n"; break;
      case L'\r': out += L"\\r"; break;
      default: out += c;
    }
  }
  return out;
}

std::wstring HandleText(HWND window) {
  // Only the low 32 bits of the handle are kept, passed to HexUpper with a width of 8 and prefixed
  // with 0x.
  return L"0x" + HexUpper(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(window)), 8);
}

std::wstring RectText(const RECT& rect) {
  return std::to_wstring(rect.left) + L"," + std::to_wstring(rect.top) + L"," + std::to_wstring(rect.right) + L"," +
         std::to_wstring(rect.bottom);
}

}  // namespace n5::probe
