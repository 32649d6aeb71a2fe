// Start-up time to first paint, the same way for two programs: from
// CreateProcess until a visible top-level window of the new process shows its
// painted background (the button-face colour) at a point of its client area,
// read from the screen through the window's DC. Then the window is closed and
// the process waited for, so that its clean-up runs as usual.
// Each round starts the program and then the yardstick, so that the two
// starts of a round see the same machine; the ratio reported is the median
// of the rounds' ratios, which a slow stretch of the machine shifts far less
// than it shifts either median alone.
//   startup_probe.exe PROGRAM YARDSTICK [ROUNDS]
// YARDSTICK is started with the outer width and height of PROGRAM's window.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

double Now() {
  LARGE_INTEGER f, t;
  ::QueryPerformanceFrequency(&f);
  ::QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / static_cast<double>(f.QuadPart);
}

struct Search {
  DWORD processId;
  HWND found;
};

BOOL CALLBACK FindVisible(HWND window, LPARAM lParam) {
  auto& search = *reinterpret_cast<Search*>(lParam);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  if (owner != search.processId || !::IsWindowVisible(window)) return TRUE;
  RECT client{};
  ::GetClientRect(window, &client);
  if (client.right < 8 || client.bottom < 8) return TRUE;
  search.found = window;
  return FALSE;
}

bool Painted(HWND window) {
  const HDC dc = ::GetDC(window);
  if (dc == nullptr) return false;
  // Near the top-left corner of the client area: background in both programs.
  const COLORREF pixel = ::GetPixel(dc, 3, 3);
  ::ReleaseDC(window, dc);
  return pixel == ::GetSysColor(COLOR_BTNFACE);
}

struct Outcome {
  double seconds = -1;
  RECT bounds{};
};

Outcome TimeOne(const std::wstring& commandLine) {
  Outcome outcome;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::wstring line = commandLine;
  const double start = Now();
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return outcome;
  Search search{process.dwProcessId, nullptr};
  while (Now() - start < 60) {
    search.found = nullptr;
    ::EnumWindows(FindVisible, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr && Painted(search.found)) {
      outcome.seconds = Now() - start;
      ::GetWindowRect(search.found, &outcome.bounds);
      break;
    }
    ::Sleep(1);
  }
  if (search.found != nullptr) ::PostMessageW(search.found, WM_CLOSE, 0, 0);
  if (::WaitForSingleObject(process.hProcess, 20000) != WAIT_OBJECT_0) ::TerminateProcess(process.hProcess, 1);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return outcome;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: startup_probe PROGRAM YARDSTICK [ROUNDS]\n");
    return 2;
  }
  const int rounds = argc > 3 ? std::max(1, _wtoi(argv[3])) : 10;
  const std::wstring program = L"\"" + std::wstring(argv[1]) + L"\"";
  // One start first, for the window's size and to warm the file cache for both.
  const Outcome first = TimeOne(program);
  if (first.seconds < 0) {
    std::fprintf(stderr, "the program showed no painted window\n");
    return 1;
  }
  const int width = first.bounds.right - first.bounds.left, height = first.bounds.bottom - first.bounds.top;
  const std::wstring yardstick =
      L"\"" + std::wstring(argv[2]) + L"\" " + std::to_wstring(width) + L" " + std::to_wstring(height);
  TimeOne(yardstick);

  std::vector<double> programTimes, yardstickTimes, ratios;
  for (int i = 0; i < rounds; ++i) {
    const Outcome a = TimeOne(program), b = TimeOne(yardstick);
    if (a.seconds >= 0) programTimes.push_back(a.seconds);
    if (b.seconds >= 0) yardstickTimes.push_back(b.seconds);
    if (a.seconds >= 0 && b.seconds > 0) ratios.push_back(a.seconds / b.seconds);
  }
  std::printf("startup to first paint, %dx%d window, median of %d rounds:\n", width, height, rounds);
  std::printf("  program      %7.1f ms  (%zu measured)\n", Median(programTimes) * 1e3, programTimes.size());
  std::printf("  empty window %7.1f ms  (%zu measured)\n", Median(yardstickTimes) * 1e3, yardstickTimes.size());
  std::printf("  ratio %.2f (median of the rounds' ratios; target at most 1.5)\n", Median(ratios));
  return 0;
}
