// Soak and cost of the status monitor: the real tick (TFFlashN5::TimerTimer)
// many times over against simulated bridges that are plugged, unplugged,
// re-identified and joined by a second one, and the message dialog built,
// shown, closed and destroyed many times; beside it the floor, the platform
// calls a tick cannot do without, in the same run. Prints times and the growth
// of the process's handles, GDI and USER objects and private bytes.
//   soak_bench.exe [TICKS] [DIALOGS] [both|tick|floor]
// "tick" or "floor" alone tells which of the two a growth comes from.
#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Bridges.h"
#include "DeviceRegistry.h"
#include "MainWindowHarness.h"
#include "ui/DialogsEx.h"
#include "win/Files.h"
#include "win/WindowsVersion.h"

namespace n5::bench {
namespace {

double Now() {
  static const double frequency = [] {
    LARGE_INTEGER f;
    ::QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  LARGE_INTEGER t;
  ::QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / frequency;
}

struct Usage {
  long long handles = -1, gdi = -1, user = -1, privateBytes = -1;
  // Counted by probing where the system gives no figure (Wine).
  long long probedHandles = 0, windows = 0, heapBytes = 0;
};

BOOL CALLBACK CountWindow(HWND window, LPARAM count) {
  ++*reinterpret_cast<long long*>(count);
  ::EnumChildWindows(window, CountWindow, count);
  return TRUE;
}

// Bytes in use in every heap of the process: what the program's objects hold.
long long HeapBytesInUse() {
  std::vector<HANDLE> heaps(::GetProcessHeaps(0, nullptr) + 16);
  heaps.resize(::GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data()));
  long long bytes = 0;
  for (HANDLE heap : heaps) {
    if (!::HeapLock(heap)) continue;
    PROCESS_HEAP_ENTRY entry{};
    while (::HeapWalk(heap, &entry))
      if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) bytes += entry.cbData;
    ::HeapUnlock(heap);
  }
  return bytes;
}

// Looked up at run time: not every Windows the program starts on has them.
Usage Measure() {
  Usage usage;
  const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
  using HandleCountFn = BOOL(WINAPI*)(HANDLE, PDWORD);
  if (auto count = reinterpret_cast<HandleCountFn>(
          reinterpret_cast<void*>(::GetProcAddress(kernel, "GetProcessHandleCount")))) {
    DWORD handles = 0;
    if (count(::GetCurrentProcess(), &handles)) usage.handles = handles;
  }
  usage.gdi = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS);
  usage.user = ::GetGuiResources(::GetCurrentProcess(), GR_USEROBJECTS);
  using MemoryInfoFn = BOOL(WINAPI*)(HANDLE, PPROCESS_MEMORY_COUNTERS, DWORD);
  auto memoryInfo =
      reinterpret_cast<MemoryInfoFn>(reinterpret_cast<void*>(::GetProcAddress(kernel, "K32GetProcessMemoryInfo")));
  if (memoryInfo == nullptr) {
    if (const HMODULE psapi = ::LoadLibraryExW(L"psapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32))
      memoryInfo = reinterpret_cast<MemoryInfoFn>(reinterpret_cast<void*>(::GetProcAddress(psapi, "GetProcessMemoryInfo")));
  }
  PROCESS_MEMORY_COUNTERS_EX memory{};
  memory.cb = sizeof memory;
  if (memoryInfo != nullptr &&
      memoryInfo(::GetCurrentProcess(), reinterpret_cast<PPROCESS_MEMORY_COUNTERS>(&memory), sizeof memory))
    usage.privateBytes = static_cast<long long>(memory.PrivateUsage != 0 ? memory.PrivateUsage : memory.PagefileUsage);
  for (ULONG_PTR value = 4; value < 0x10000; value += 4) {
    DWORD flags = 0;
    if (::GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++usage.probedHandles;
  }
  ::EnumThreadWindows(::GetCurrentThreadId(), CountWindow, reinterpret_cast<LPARAM>(&usage.windows));
  usage.heapBytes = HeapBytesInUse();
  return usage;
}

void PrintGrowth(const char* what, long long before, long long after) {
  if (before <= 0 && after <= 0) {
    std::printf("  %-14s not given by this system (%lld)\n", what, after);
    return;
  }
  std::printf("  %-14s %lld -> %lld  growth %+lld\n", what, before, after, after - before);
}

// The platform calls of one tick without the program around them: the
// registry scan's opens, enumerations and value tests, and the library's count
// and one device path per bridge.
void FloorTick(const CP210xEntryPoints& library) {
  for (std::uint16_t id : {0xEA60, 0xEA61, 0xEA62}) {
    const std::wstring path = test::ProductKeyPath(id);
    HKEY key = nullptr;
    std::vector<std::wstring> names;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
      DWORD longest = 0;
      ::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, &longest, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr);
      std::vector<wchar_t> name(longest + 1);
      for (DWORD index = 0;; ++index) {
        DWORD length = static_cast<DWORD>(name.size());
        if (::RegEnumKeyExW(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
          break;
        names.emplace_back(name.data(), length);
      }
      ::RegCloseKey(key);
    }
    for (const std::wstring& instance : names) {
      HKEY instanceKey = nullptr;
      if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, (path + instance + L"\\").c_str(), 0, KEY_READ, &instanceKey) !=
          ERROR_SUCCESS)
        continue;
      const bool driver =
          ::RegQueryValueExW(instanceKey, L"Driver", nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
          ::RegQueryValueExW(instanceKey, L"Service", nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
      ::RegCloseKey(instanceKey);
      if (driver) break;
    }
  }
  cp210x::Dword count = 0;
  if (library.GetNumDevices(&count) != cp210x::kSuccess) return;
  char buffer[cp210x::kMaxTextBytes];
  for (cp210x::Dword index = 0; index < count && index < 127; ++index)
    library.GetProductString(index, buffer, cp210x::kReturnFullPath);
}

struct Times {
  std::vector<double> samples;
  double Percentile(double p) {
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0 : samples[static_cast<std::size_t>(p * static_cast<double>(samples.size() - 1))];
  }
};

// Ends each message dialog as a user would: every other one by a click on its
// default button, the rest by WM_CLOSE (the close box). Posted, so the dialog's
// own modal loop delivers it.
HHOOK dialogHook = nullptr;
HWND mainWindow = nullptr;
int dialogsEnded = 0;
BOOL CALLBACK FirstButton(HWND child, LPARAM found) {
  wchar_t name[64];
  ::GetClassNameW(child, name, 64);
  if (::lstrcmpiW(name, L"Button") != 0 && std::wstring(name).find(L"Button") == std::wstring::npos) return TRUE;
  *reinterpret_cast<HWND*>(found) = child;
  return FALSE;
}
LRESULT CALLBACK EndDialogs(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE) {
    const HWND window = reinterpret_cast<HWND>(wParam);
    if (window != mainWindow && ::GetWindow(window, GW_CHILD) != nullptr) {
      HWND button = nullptr;
      if (dialogsEnded % 2 == 0) ::EnumChildWindows(window, FirstButton, reinterpret_cast<LPARAM>(&button));
      if (button != nullptr) {
        ::PostMessageW(button, BM_CLICK, 0, 0);
      } else {
        ::PostMessageW(window, WM_CLOSE, 0, 0);
      }
      ++dialogsEnded;
    }
  }
  return ::CallNextHookEx(dialogHook, code, wParam, lParam);
}

int Run(int ticks, int dialogCount, bool runTick, bool runFloor) {
  test::ScratchFolder scratch(L"n5-soak");
  const std::wstring temp = scratch.Path() + L"temp\\";
  win::ForceDirectories(temp);
  test::SimulatedBridges bridges(scratch.Path() + L"bridges.txt");
  test::DeviceRegistry registry;
  registry.Add(0xEA60, {{L"5&1A2B3C4D&0&1", false, false}, {L"5&1A2B3C4D&0&2", true, false}});
  registry.Add(0xEA61, {{L"5&5E6F7A8B&0&1", true, true}});

  test::MainWindowHarness harness(temp);
  mainWindow = harness.Window().Handle();
  DialogsEx dialogs(DialogsExSettings{.WindowsMajorVersion = win::WindowsVersion::Read().Major,
                                      .PrimaryLanguage = 9,
                                      .Instance = ::GetModuleHandleW(nullptr)});
  int shown = 0, notices = 0, okResults = 0, cancelResults = 0;
  const auto show = [&](const std::wstring& text) {
    const int result = dialogs.ShowMessageAt(text, MsgDlgType::Information, kMbOK | kMbCancel, 0, 20, 75);
    ++shown;
    okResults += result == 1;
    cancelResults += result == 2;
    return result;
  };
  // The completion notice a tick posts goes to the real dialog too.
  harness.Answer = [&](const std::wstring& text) {
    harness.Messages.clear();
    ++notices;
    return show(text);
  };
  dialogHook = ::SetWindowsHookExW(WH_CBT, EndDialogs, nullptr, ::GetCurrentThreadId());

  const std::vector<std::vector<test::Bridge>> scenes = {
      {test::MakeBridge(0xEA60)},
      {},
      {test::MakeBridge(0xEA62, "0777")},
      {test::MakeBridge(0xEA61, "0001")},
      {test::MakeBridge(0xEA61, "0001"), test::MakeBridge(0xEA60, "0002")},
      {test::MakeBridge(0xEA61, "0001")},
      {},
  };
  constexpr int kTicksPerScene = 50;
  const auto runTicks = [&](int count, Times* tickTimes, Times* floorTimes) {
    for (int i = 0; i < count; ++i) {
      if (i % kTicksPerScene == 0) bridges.Set(scenes[static_cast<std::size_t>(i / kTicksPerScene) % scenes.size()]);
      double start = Now();
      // The warm-up always ticks: the floor needs the library loaded.
      if (runTick || tickTimes == nullptr) harness.Tick();
      if (tickTimes) tickTimes->samples.push_back(Now() - start);
      start = Now();
      if (runFloor && harness.Library().CP210xLibraryLoaded()) FloorTick(harness.Library().EntryPoints());
      if (floorTimes) floorTimes->samples.push_back(Now() - start);
      harness.App().ProcessMessages();
    }
  };
  int ownDialogs = 0;
  const auto runDialogs = [&](int count) {
    for (int i = 0; i < count; ++i, ++ownDialogs) show(L"Soak|Dialog " + std::to_wstring(i) + L" of the soak run.");
  };

  // Warm-up: the library loaded, the caches and the heap at their working size.
  runTicks(2 * kTicksPerScene * static_cast<int>(scenes.size()), nullptr, nullptr);
  runDialogs(20);
  Times tickTimes, floorTimes;
  tickTimes.samples.reserve(static_cast<std::size_t>(ticks));
  floorTimes.samples.reserve(static_cast<std::size_t>(ticks));
  const Usage before = Measure();
  const int dialogsBefore = shown;
  ownDialogs = notices = okResults = cancelResults = 0;

  const double started = Now();
  for (int done = 0; done < ticks;) {
    const int chunk = std::min(ticks - done, kTicksPerScene * static_cast<int>(scenes.size()));
    runTicks(chunk, &tickTimes, &floorTimes);
    done += chunk;
    // The dialogs spread over the run, between scenes.
    const int dialogsDue = static_cast<int>(static_cast<long long>(dialogCount) * done / ticks);
    runDialogs(dialogsDue - ownDialogs);
  }
  runDialogs(dialogCount - ownDialogs);
  const double elapsed = Now() - started;
  // Let the system give back what the last dialog's window still holds.
  harness.App().ProcessMessages();
  const Usage after = Measure();
  ::UnhookWindowsHookEx(dialogHook);

  const double tickMedian = tickTimes.Percentile(0.5), tick99 = tickTimes.Percentile(0.99);
  const double floorMedian = floorTimes.Percentile(0.5), floor99 = floorTimes.Percentile(0.99);
  std::printf("soak: %d ticks, %d message dialogs (%d ended by a click, %d by WM_CLOSE; %d of them completion notices) in %.1f s\n",
              static_cast<int>(tickTimes.samples.size()), shown - dialogsBefore, okResults, cancelResults, notices,
              elapsed);
  std::printf("  tick   median %8.1f us   p99 %8.1f us\n", tickMedian * 1e6, tick99 * 1e6);
  std::printf("  floor  median %8.1f us   p99 %8.1f us\n", floorMedian * 1e6, floor99 * 1e6);
  std::printf("  tick/floor median ratio %.2f (target at most 1.5)\n", floorMedian > 0 ? tickMedian / floorMedian : 0);
  std::printf("growth from after warm-up to the end:\n");
  PrintGrowth("kernel handles", before.handles, after.handles);
  PrintGrowth("GDI objects", before.gdi, after.gdi);
  PrintGrowth("USER objects", before.user, after.user);
  PrintGrowth("private bytes", before.privateBytes, after.privateBytes);
  std::printf("counted by probing:\n");
  PrintGrowth("open handles", before.probedHandles, after.probedHandles);
  PrintGrowth("windows", before.windows, after.windows);
  PrintGrowth("heap bytes", before.heapBytes, after.heapBytes);
  return 0;
}

}  // namespace
}  // namespace n5::bench

int main(int argc, char** argv) {
  const int ticks = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int dialogs = argc > 2 ? std::atoi(argv[2]) : 1000;
  const std::string mode = argc > 3 ? argv[3] : "both";
  return n5::bench::Run(ticks > 0 ? ticks : 100000, dialogs >= 0 ? dialogs : 1000, mode != "floor", mode != "tick");
}
