#include "core/Errors.h"
#include "core/Text.h"
#include "driver/DriverPackage.h"
#include "driver/RunDriverInstaller.h"
#include "win/Files.h"
#include "win/Handles.h"
#include "win/Resources.h"

#include <tlhelp32.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

namespace n5 {
namespace {

using Record = std::map<std::wstring, std::wstring>;

// A file of the build tree, as this program under Wine reaches the host's files.
std::wstring HostPath(const char* path) {
  std::wstring windowsPath = L"Z:" + WideFromUtf8(path);
  for (wchar_t& c : windowsPath)
    if (c == L'/') c = L'\\';
  return windowsPath;
}

std::span<const std::byte> Carried(HMODULE module, const wchar_t* name) { return win::CarriedResource(module, name); }

std::span<const std::byte> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::byte*>(text.data()), text.size()};
}

std::vector<Record> ReadRecords(const std::wstring& logPath) {
  std::vector<Record> records;
  if (!win::FileExists(logPath)) return records;
  const auto bytes = win::ReadWholeFile(logPath);
  const std::wstring text = WideFromUtf8(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  std::size_t start = 0;
  for (std::size_t end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2) {
    const std::wstring line = text.substr(start, end - start);
    if (line == L"[n5-recorder]") records.emplace_back();
    const std::size_t equals = line.find(L'=');
    if (!records.empty() && equals != std::wstring::npos)
      records.back()[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return records;
}

std::wstring LongPath(const std::wstring& path) {
  wchar_t buffer[MAX_PATH + 1];
  const DWORD length = ::GetLongPathNameW(path.c_str(), buffer, MAX_PATH + 1);
  return length == 0 || length > MAX_PATH ? std::wstring() : std::wstring(buffer, length);
}

// The driver folder as the package left it, with a recording stand-in carried
// as both installers (this program's resources).
class RunDriverInstallerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = win::TempFolder() + L"n5-run-installer-test\\";
    folder_ = root_ + L"N5 USB Driver with a long name\\";
    log_ = root_ + L"record.log";
    mark_ = root_ + L"planted.mark";
    package_.SetDriverFolder(folder_);
    ASSERT_TRUE(package_.ExtractDriverPackage());
    ::SetEnvironmentVariableW(L"N5_RECORDER_LOG", log_.c_str());
    ::SetEnvironmentVariableW(L"N5_PLANTED_MARK", mark_.c_str());
    ::SetEnvironmentVariableW(L"N5_RECORDER_EXIT", nullptr);
    ::SetEnvironmentVariableW(L"N5_RECORDER_WAIT_MS", nullptr);
  }
  void TearDown() override {
    ::SetEnvironmentVariableW(L"N5_RECORDER_LOG", nullptr);
    ::SetEnvironmentVariableW(L"N5_PLANTED_MARK", nullptr);
    package_.ExitCleanup();
    win::DeleteFileQuiet(root_ + L"N5VavedeDriverInstall32.exe");
    ::SetEnvironmentVariableW(L"N5_INSTALLER_CLOSE_MS", nullptr);
    win::DeleteFileQuiet(log_);
    win::DeleteFileQuiet(mark_);
    win::RemoveDirectoryQuiet(root_);
  }

  std::wstring root_, folder_, log_, mark_;
  DriverPackage package_{::GetModuleHandleW(nullptr), nullptr};
};

TEST_F(RunDriverInstallerTest, StartsTheInstallerInTheShortFolderWithTheParameterString) {
  struct Case {
    bool use64;
    std::uint16_t productId;
    int x, y;
    const wchar_t* program;
    const wchar_t* parameters;  // with <folder> for the short driver folder
  };
  const Case cases[] = {
      {false, 0xEA61, 150, 300, L"N5VavedeDriverInstall32.exe",
       L"\"-dUSB\\Vid_10C4&Pid_EA61\" -i<folder>SiUSBXp.inf -x150 -y300"},
      {false, 0xEA62, -70, 100, L"N5VavedeDriverInstall32.exe",
       L"\"-dUSB\\Vid_10C4&Pid_EA62\" -i<folder>N5USBXp.inf -x-70 -y100"},
      {true, 0xEA61, 0, -5, L"N5VavedeDriverInstall64.exe",
       L"\"-dUSB\\Vid_10C4&Pid_EA61\" -i<folder>SiUSBXp.inf -x0 -y-5"},
  };
  const std::wstring folderBefore = folder_;
  DriverInstaller installer(package_);
  for (const Case& c : cases) {
    win::DeleteFileQuiet(log_);
    EXPECT_TRUE(installer.RunDriverInstaller(c.use64, c.productId, c.x, c.y));
    const auto records = ReadRecords(log_);
    ASSERT_EQ(records.size(), 1u);
    const Record& record = records.front();

    // The working directory is the short form of the driver folder.
    const std::wstring shortFolder = record.at(L"WorkingDirectory") + L"\\";
    EXPECT_EQ(shortFolder.find(L' '), std::wstring::npos) << testing::PrintToString(shortFolder);
    EXPECT_EQ(UpperAscii(LongPath(shortFolder)), UpperAscii(folder_));

    std::wstring parameters = c.parameters;
    parameters.replace(parameters.find(L"<folder>"), 8, shortFolder);
    const std::wstring& commandLine = record.at(L"CommandLine");
    EXPECT_TRUE(EndsWith(commandLine, L" " + parameters)) << testing::PrintToString(commandLine);
    EXPECT_NE(commandLine.find(shortFolder + c.program), std::wstring::npos) << testing::PrintToString(commandLine);
    EXPECT_EQ(UpperAscii(LongPath(record.at(L"Program"))), UpperAscii(folder_ + c.program));
  }
  EXPECT_EQ(package_.DriverFolder(), folderBefore);
}

TEST_F(RunDriverInstallerTest, IsTrueOnlyForExitCodeZeroAfterTheInstallerEnded) {
  DriverInstaller installer(package_);
  // The installer is still running when the call would return without waiting.
  ::SetEnvironmentVariableW(L"N5_RECORDER_WAIT_MS", L"300");
  EXPECT_TRUE(installer.RunDriverInstaller(false, 0xEA61, 0, 0));
  ::SetEnvironmentVariableW(L"N5_RECORDER_WAIT_MS", nullptr);
  for (const wchar_t* code : {L"1", L"3010", L"4294967295"}) {
    ::SetEnvironmentVariableW(L"N5_RECORDER_EXIT", code);
    EXPECT_FALSE(installer.RunDriverInstaller(false, 0xEA62, 0, 0)) << code;
  }
  EXPECT_EQ(ReadRecords(log_).size(), 4u);
}

// Ends every running process of this name, as the task manager would (exit code 1).
int KillProcessesNamed(const wchar_t* name) {
  int killed = 0;
  const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry)) {
    if (::lstrcmpiW(entry.szExeFile, name) != 0) continue;
    if (const HANDLE process = ::OpenProcess(PROCESS_TERMINATE, FALSE, entry.th32ProcessID)) {
      if (::TerminateProcess(process, 1)) ++killed;
      ::CloseHandle(process);
    }
  }
  ::CloseHandle(snapshot);
  return killed;
}

TEST_F(RunDriverInstallerTest, AnInstallerKilledWhileWaitedForIsAFailureNotAHang) {
  DriverInstaller installer(package_);
  // Long enough that only the kill can end it within the test's time.
  ::SetEnvironmentVariableW(L"N5_RECORDER_WAIT_MS", L"120000");
  std::atomic<bool> done{false};
  std::atomic<int> killed{0};
  std::thread killer([&] {
    while (!done && killed == 0) {
      ::Sleep(50);
      killed = KillProcessesNamed(L"N5VavedeDriverInstall32.exe");
    }
  });
  const DWORD start = ::GetTickCount();
  const bool installed = installer.RunDriverInstaller(false, 0xEA61, 0, 0);
  done = true;
  killer.join();
  EXPECT_FALSE(installed);
  EXPECT_EQ(killed, 1);
  EXPECT_LT(::GetTickCount() - start, 60000u);
}

TEST_F(RunDriverInstallerTest, StartsNothingForOtherProductIds) {
  DriverInstaller installer(package_);
  for (std::uint16_t productId : {0xEA60, 0x0000, 0xFFFF})
    EXPECT_FALSE(installer.RunDriverInstaller(false, productId, 0, 0));
  EXPECT_TRUE(ReadRecords(log_).empty());
}

TEST_F(RunDriverInstallerTest, FailsQuietlyWhenTheFolderIsMissing) {
  DriverPackage gonePackage(::GetModuleHandleW(nullptr), nullptr);
  gonePackage.SetDriverFolder(root_ + L"deleted meanwhile\\");
  DriverInstaller goneInstaller(gonePackage);
  EXPECT_FALSE(goneInstaller.RunDriverInstaller(false, 0xEA61, 0, 0));
  EXPECT_TRUE(ReadRecords(log_).empty());
  EXPECT_FALSE(win::DirectoryExists(root_ + L"deleted meanwhile"));
}

// The installer asks for administrator rights and lies in a folder that any
// program of the user may write to. What starts is the carried installer with
// the carried setup information file, whatever was put there in their place.
TEST_F(RunDriverInstallerTest, APlantedOrMissingFileIsWrittenAgainBeforeTheInstallerStarts) {
  const auto planted = win::ReadWholeFile(HostPath(N5_PLANTED_EXE));
  struct Case {
    const char* what;
    const wchar_t* file;
    std::span<const std::byte> content;  // empty: the file is gone
  } cases[] = {
      {"another program", L"N5VavedeDriverInstall32.exe", planted},
      {"no program", L"N5VavedeDriverInstall32.exe", {}},
      {"another setup information file", L"SiUSBXp.inf", Bytes("[Version]\r\nSignature=\"$Windows NT$\"\r\n")},
      {"no setup information file", L"SiUSBXp.inf", {}},
  };
  DriverInstaller installer(package_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    win::DeleteFileQuiet(log_);
    win::DeleteFileQuiet(mark_);
    if (c.content.empty())
      ASSERT_TRUE(::DeleteFileW((folder_ + c.file).c_str()));
    else
      win::WriteWholeFile(folder_ + c.file, c.content);

    EXPECT_TRUE(installer.RunDriverInstaller(false, 0xEA61, 0, 0));
    EXPECT_EQ(ReadRecords(log_).size(), 1u);
    EXPECT_FALSE(win::FileExists(mark_)) << "the planted program ran";
    EXPECT_TRUE(win::FileHasContent(folder_ + L"N5VavedeDriverInstall32.exe", Carried(nullptr, L"DRIVER_INSTALL_32")));
    EXPECT_TRUE(win::FileHasContent(folder_ + L"SiUSBXp.inf", Carried(nullptr, L"N5_USB_SL_INF")));
  }
  // Nothing is held once the installer has run.
  for (const std::wstring& path : package_.WrittenFiles())
    EXPECT_TRUE(::DeleteFileW(path.c_str())) << testing::PrintToString(path);
}

// A file held by another program that may write it cannot be made ours, nor
// kept ours until the start: nothing starts, and the user hears why.
TEST_F(RunDriverInstallerTest, AFileThatCannotBeMadeTheCarriedOneStartsNothing) {
  const auto planted = win::ReadWholeFile(HostPath(N5_PLANTED_EXE));
  struct Case {
    const char* what;
    const wchar_t* file;
    std::span<const std::byte> content;
  } cases[] = {
      {"a planted program", L"N5VavedeDriverInstall32.exe", planted},
      {"the carried program", L"N5VavedeDriverInstall32.exe", Carried(nullptr, L"DRIVER_INSTALL_32")},
      {"the carried setup information file", L"N5USBXp.inf", Carried(nullptr, L"N5_USB_BC_INF")},
  };
  DriverInstaller installer(package_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::wstring path = folder_ + c.file;
    win::WriteWholeFile(path, c.content);
    const win::UniqueFile writer(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(writer);
    EXPECT_THROW(installer.RunDriverInstaller(false, 0xEA62, 0, 0), EFileCreate);
    EXPECT_TRUE(ReadRecords(log_).empty());
    EXPECT_FALSE(win::FileExists(mark_));
  }
}

// Without a driver folder the bare program name would be looked for in the
// current folder, where anybody may have put a program of that name.
TEST_F(RunDriverInstallerTest, RunsNothingFromTheCurrentFolderWithoutADriverFolder) {
  win::WriteWholeFile(root_ + L"N5VavedeDriverInstall32.exe", Carried(nullptr, L"DRIVER_INSTALL_32"));
  wchar_t previous[MAX_PATH + 1];
  ASSERT_NE(::GetCurrentDirectoryW(MAX_PATH + 1, previous), 0u);
  ASSERT_TRUE(::SetCurrentDirectoryW(root_.c_str()));
  DriverPackage noFolder(::GetModuleHandleW(nullptr), nullptr);
  DriverInstaller installer(noFolder);
  const bool started = installer.RunDriverInstaller(false, 0xEA61, 0, 0);
  ::SetCurrentDirectoryW(previous);
  EXPECT_FALSE(started);
  EXPECT_TRUE(ReadRecords(log_).empty());
}

// Both sides of the command line together: the real installer, carried by a
// data module, reads the utility's parameter string and answers with its exit code.
TEST_F(RunDriverInstallerTest, TheRealInstallerReadsTheUtilitysCommandLine) {
  const std::wstring program = win::ProgramFilePath();
  const std::wstring modulePath = program.substr(0, program.find_last_of(L'\\') + 1) + L"installer_real_package.dll";
  const win::UniqueModule module(::LoadLibraryExW(modulePath.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
  ASSERT_TRUE(module);
  DriverPackage package(module.Get(), nullptr);
  package.SetDriverFolder(folder_);
  ::SetEnvironmentVariableW(L"N5_INSTALLER_CLOSE_MS", L"0");
  DriverInstaller installer(package);
  EXPECT_TRUE(installer.RunDriverInstaller(false, 0xEA61, -70, 100));
  // The file carried here as N5USBXp.inf is no setup information file.
  EXPECT_FALSE(installer.RunDriverInstaller(false, 0xEA62, -70, 100));
}

}  // namespace
}  // namespace n5
