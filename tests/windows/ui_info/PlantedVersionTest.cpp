/*
 * Checks that reading the program's own version resource loads version.dll from the system folder,
 * even though a planted copy sits beside the program. A helper program first proves that a plain
 * bare-name load on this system does pick up the planted copy, so the test cannot pass by chance.
 */
#include "ui/VersnInf.h"

#include "core/Text.h"
#include "win/DllSearch.h"
#include "win/Files.h"
#include "win/Handles.h"

#include <gtest/gtest.h>

#include <string>

namespace n5 {
namespace {

std::wstring ProgramFolder() {
  const std::wstring program = win::ProgramFilePath();
  return program.substr(0, program.find_last_of(L'\\') + 1);
}

// Starts the program with its quoted path as the command line and waits for it to end. It returns
// the exit code, or a value with all bits set when the process cannot be started or its exit code
// cannot be read.
DWORD RunAndWait(const std::wstring& program) {
  std::wstring commandLine = L"\"" + program + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
    return ~0u;
  // Both handles that CreateProcessW returns are owned here, so they are closed on return.
  win::UniqueHandle processHandle(process.hProcess);
  win::UniqueHandle threadHandle(process.hThread);
  ::WaitForSingleObject(processHandle.Get(), INFINITE);
  DWORD exitCode = ~0u;
  ::GetExitCodeProcess(processHandle.Get(), &exitCode);
  return exitCode;
}

TEST(PlantedVersionDll, IsNeverUsed) {
  ASSERT_TRUE(win::FileExists(ProgramFolder() + L"version.dll"));
  // Without this, the test would pass on a system that ignores the planted copy anyway.
  ASSERT_EQ(RunAndWait(ProgramFolder() + L"ui_info_plain_load.exe"), 3u) << "a plain load did not take the planted copy";

  TVerInfoRes reader(L'.');
  EXPECT_EQ(reader.ReadVersionField(win::ProgramFilePath(), 9), L"1.04");
  // After the read, the version.dll module loaded in this process shows which copy was taken.
  const HMODULE loaded = ::GetModuleHandleW(L"version.dll");
  ASSERT_NE(loaded, nullptr);
  wchar_t path[MAX_PATH + 1] = {};
  ::GetModuleFileNameW(loaded, path, MAX_PATH);
  // Both sides are upper-cased, so letter case in the folder name does not matter.
  EXPECT_TRUE(StartsWith(UpperAscii(path), UpperAscii(win::SystemFolder()))) << Utf8FromWide(path);
}

}  // namespace
}  // namespace n5
