/*
 * Tests a CP210x-style DLL that is loaded by host path under Wine and takes its bridges from a
 * CRLF text file named by the N5_CP210X_BRIDGES environment variable. Library wraps LoadLibraryW
 * and GetProcAddress. The LibraryTest fixture points the variable at a file in a temporary folder
 * and resolves the entry points by EntryPoint. Each test writes that file with Describe, calls the
 * entry points and reads the file back with Described to see what the library kept. Reprogram
 * replays one fixed sequence on bridge 0: open, product id, serial, product string, reset, close.
 */
#include "cp210x/EntryPointNames.h"
#include "cp210x/EntryPoints.h"
#include "win/Files.h"
#include "win/Handles.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

namespace n5::cp210x {
namespace {

// Written by Reprogram as the new product string; its size including the terminator sizes the
// local copy, and that size minus one is the length passed to the setter.
constexpr char kProductText[] = "Bathycorder N5 Multifunction Vavedement";

// The build gives host paths; Wine shows the host's root as drive Z:.
std::wstring WindowsPath(const char* hostPath) {
  // Prefixing "Z:" and turning each '/' into '\\' maps a host path such as /tmp/a.dll to
  // Z:\tmp\a.dll.
  std::wstring path = L"Z:";
  // Each narrow char is widened on its own, with no multibyte conversion.
  for (const char* c = hostPath; *c; ++c) path.push_back(*c == '/' ? L'\\' : static_cast<wchar_t>(*c));
  return path;
}

// Builds one [bridge] section with fixed vid, product and part lines; extra is appended verbatim,
// so it adds keys to the same section, as the fail line does. Bridge("EA60", "5A3F") gives pid =
// EA60 and serial = 5A3F.
std::string Bridge(const std::string& pid, const std::string& serial, const std::string& extra = "") {
  return "[bridge]\r\nvid = 10C4\r\npid = " + pid + "\r\nserial = " + serial +
         "\r\nproduct = CP2102 USB to UART Bridge Controller\r\npart = 02\r\n" + extra;
}

class Library {
 public:
  explicit Library(const char* hostPath) : module_(::LoadLibraryW(WindowsPath(hostPath).c_str())) {}
  // True only when LoadLibraryW returned a handle; every use asserts this before looking anything
  // up.
  explicit operator bool() const { return static_cast<bool>(module_); }
  // Looks up the exact name given, so decorated names can be checked for absence; the string_view
  // is copied because GetProcAddress needs a terminated string.
  bool Exports(std::string_view name) const {
    return ::GetProcAddress(module_.Get(), std::string(name).c_str()) != nullptr;
  }
  template <typename Fn>
  Fn Get(EntryPoint entryPoint) const {
    // Resolves the plain name from NameOf and casts through void* to the caller's pointer type; an
    // export that is missing yields a null Fn.
    return reinterpret_cast<Fn>(
        reinterpret_cast<void*>(::GetProcAddress(module_.Get(), std::string(NameOf(entryPoint)).c_str())));
  }

 private:
  win::UniqueModule module_;
};

class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The trailing backslash lets file names be appended directly; CreateDirectoryW's result is
    // not checked, so a folder that already exists is reused.
    folder_ = win::TempFolder() + L"n5-cp210x-test\\";
    ::CreateDirectoryW(folder_.c_str(), nullptr);
    // The variable is set before any entry point runs, so each call in a test reads this file;
    // nothing is written until a test calls Describe.
    file_ = folder_ + L"bridges.ini";
    ::SetEnvironmentVariableW(L"N5_CP210X_BRIDGES", file_.c_str());
    // Stops the test here, before any entry point is resolved from a module that failed to load.
    ASSERT_TRUE(library_);
    getNumDevices_ = library_.Get<GetNumDevicesFn>(EntryPoint::GetNumDevices);
    getProductString_ = library_.Get<GetProductStringFn>(EntryPoint::GetProductString);
    open_ = library_.Get<OpenFn>(EntryPoint::Open);
    close_ = library_.Get<CloseFn>(EntryPoint::Close);
    setPid_ = library_.Get<SetPidFn>(EntryPoint::SetPid);
    setSerialNumber_ = library_.Get<SetSerialNumberFn>(EntryPoint::SetSerialNumber);
    setProductString_ = library_.Get<SetProductStringFn>(EntryPoint::SetProductString);
    reset_ = library_.Get<ResetFn>(EntryPoint::Reset);
  }
  // Clears the variable and removes the file, then the folder, without checking results, so tests
  // that never wrote the file still tear down.
  void TearDown() override {
    ::SetEnvironmentVariableW(L"N5_CP210X_BRIDGES", nullptr);
    win::DeleteFileQuiet(file_);
    win::RemoveDirectoryQuiet(folder_);
  }

  void Describe(const std::string& text) {
    win::WriteWholeFile(file_, {reinterpret_cast<const std::byte*>(text.data()), text.size()});
  }
  std::string Described() const {
    const auto bytes = win::ReadWholeFile(file_);
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
  }
  // The 99 preset shows that the library writes count itself; tests that expect 0 after
  // kGlobalDataError rely on this.
  Status Count(Dword& count) {
    count = 99;
    return getNumDevices_(&count);
  }
  // Returns the text on kSuccess and "status N" otherwise, so a single EXPECT_EQ checks both text
  // and failure codes; for example, index 2 of two bridges gives "status " plus kDeviceNotFound.
  std::string Text(Dword index, Dword flags) {
    char buffer[kMaxTextBytes] = {};
    const Status status = getProductString_(index, buffer, flags);
    return status == kSuccess ? buffer : "status " + std::to_string(status);
  }
  // What the utility does to the single bridge, stopping at the first failure.
  Status Reprogram() {
    DeviceHandle handle = nullptr;
    // A failed open is returned as it is, and close is not called.
    if (Status s = open_(0, &handle); s != kSuccess) return s;
    char serial[] = "0001";
    char product[sizeof kProductText];
    std::memcpy(product, kProductText, sizeof kProductText);
    // Each setter runs only if everything before it succeeded, reset only after all three succeed,
    // and close after every successful open; the first failure is what is returned.
    Status status = setPid_(handle, 0xEA61);
    if (status == kSuccess) status = setSerialNumber_(handle, serial, 4, 1);
    if (status == kSuccess) status = setProductString_(handle, product, sizeof kProductText - 1, 1);
    if (status == kSuccess) reset_(handle);
    close_(handle);
    return status;
  }

  // N5_CP210X_DLL is a host path given by the build; each fixture, and so each test, loads the
  // library anew.
  Library library_{N5_CP210X_DLL};
  std::wstring folder_;
  std::wstring file_;
  GetNumDevicesFn getNumDevices_ = nullptr;
  GetProductStringFn getProductString_ = nullptr;
  OpenFn open_ = nullptr;
  CloseFn close_ = nullptr;
  SetPidFn setPid_ = nullptr;
  SetSerialNumberFn setSerialNumber_ = nullptr;
  SetProductStringFn setProductString_ = nullptr;
  ResetFn reset_ = nullptr;
};

// The first library is scoped so that its handle is held only inside the braces; the decorated
// stdcall spellings of CP210x_Open must not be exported.
TEST(LibraryExports, AllEntryPointsByPlainNameAndTheVariantLacksPortConfig) {
  {
    const Library library(N5_CP210X_DLL);
    ASSERT_TRUE(library);
    for (std::string_view name : kEntryPointNames) EXPECT_TRUE(library.Exports(name)) << name;
    EXPECT_FALSE(library.Exports("CP210x_Open@8"));
    EXPECT_FALSE(library.Exports("_CP210x_Open@8"));
  }
  const Library variant(N5_CP210X_DLL_NO_PORT_CONFIG);
  ASSERT_TRUE(variant);
  for (std::string_view name : kEntryPointNames) {
    // In the variant only GetPortConfig and SetPortConfig may be missing, and every other name
    // must still be exported.
    const bool portConfig = name == NameOf(EntryPoint::GetPortConfig) || name == NameOf(EntryPoint::SetPortConfig);
    EXPECT_EQ(variant.Exports(name), !portConfig) << name;
  }
}

// Clearing the variable overrides SetUp: with no variable the count succeeds at 0, and opening
// bridge 0 fails.
TEST_F(LibraryTest, WithoutTheVariableThereAreNoBridges) {
  ::SetEnvironmentVariableW(L"N5_CP210X_BRIDGES", nullptr);
  Dword count = 0;
  EXPECT_EQ(Count(count), kSuccess);
  EXPECT_EQ(count, 0u);
  DeviceHandle handle = nullptr;
  EXPECT_NE(open_(0, &handle), kSuccess);
}

TEST_F(LibraryTest, TheUtilitysUpdateShowsAfterReset) {
  // The leading comment line is checked after the rewrite to show that the library keeps lines it
  // does not own.
  Describe("; the attachment\r\n" + Bridge("EA60", "5A3F"));
  Dword count = 0;
  ASSERT_EQ(Count(count), kSuccess);
  ASSERT_EQ(count, 1u);
  // The path is built from vid and pid in lower case plus the serial as given.
  EXPECT_EQ(Text(0, kReturnFullPath), "\\\\?\\usb#vid_10c4&pid_ea60#5a3f#{a5dcbf10-6530-11d2-901f-00c04fb951ed}");
  EXPECT_EQ(Text(0, kReturnSerialNumber), "5A3F");
  EXPECT_EQ(Text(0, kReturnDescription), "CP2102 USB to UART Bridge Controller");

  // After the reset, the new pid ea61 and serial 0001 show in the path, and the file holds pid =
  // EA61 as an applied value.
  ASSERT_EQ(Reprogram(), kSuccess);
  ASSERT_EQ(Count(count), kSuccess);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(Text(0, kReturnFullPath), "\\\\?\\usb#vid_10c4&pid_ea61#0001#{a5dcbf10-6530-11d2-901f-00c04fb951ed}");
  EXPECT_EQ(Text(0, kReturnDescription), kProductText);
  const std::string described = Described();
  EXPECT_NE(described.find("; the attachment\r\n"), std::string::npos);
  EXPECT_NE(described.find("pid = EA61\r\n"), std::string::npos) << described;

  // Nothing left behind by the replacement of the file.
  WIN32_FIND_DATAW found{};
  // Any *.new file still in the folder after the rewrite fails the test; FindClose runs only for a
  // handle that was actually found.
  const HANDLE search = ::FindFirstFileW((folder_ + L"*.new").c_str(), &found);
  EXPECT_EQ(search, INVALID_HANDLE_VALUE);
  if (search != INVALID_HANDLE_VALUE) ::FindClose(search);
}

TEST_F(LibraryTest, AnEntryPointToldToFailStopsTheUpdate) {
  // The fail key names an entry point that must fail; Reprogram then gets kDeviceIoFailed from the
  // serial setter and never sets the product string or resets.
  Describe(Bridge("EA60", "0007", "fail = CP210x_SetSerialNumber\r\n"));
  Dword count = 0;
  ASSERT_EQ(Count(count), kSuccess);
  EXPECT_EQ(Reprogram(), kDeviceIoFailed);
  ASSERT_EQ(Count(count), kSuccess);
  // Without a reset the bridge still shows its old pid and serial.
  EXPECT_NE(Text(0, kReturnFullPath).find("pid_ea60#0007"), std::string::npos);
  const std::string described = Described();
  // The pid write that succeeded is kept as pending-pid; the serial, which failed, and the product
  // string, which never ran, leave no pending keys.
  EXPECT_NE(described.find("pending-pid = EA61"), std::string::npos) << "the product id write is not undone";
  EXPECT_EQ(described.find("pending-serial"), std::string::npos);
  EXPECT_EQ(described.find("pending-product"), std::string::npos);
}

// The file is rewritten between two counts, and the second count sees two bridges, so the library
// reads the description again on each count.
TEST_F(LibraryTest, TwoBridgesAndAnEditWhileLoaded) {
  Describe(Bridge("EA60", "0001"));
  Dword count = 0;
  ASSERT_EQ(Count(count), kSuccess);
  EXPECT_EQ(count, 1u);
  Describe(Bridge("EA60", "0001") + Bridge("EA61", "0002"));
  ASSERT_EQ(Count(count), kSuccess);
  ASSERT_EQ(count, 2u);
  EXPECT_NE(Text(0, kReturnFullPath).find("pid_ea60#0001"), std::string::npos);
  EXPECT_NE(Text(1, kReturnFullPath).find("pid_ea61#0002"), std::string::npos);
  EXPECT_EQ(Text(2, kReturnFullPath), "status " + std::to_string(kDeviceNotFound));
}

TEST_F(LibraryTest, BadDescriptionsAreAnErrorNotACrash) {
  Dword count = 0;
  // The variable names a file that was never written; this is kGlobalDataError with count reset to
  // 0.
  EXPECT_EQ(Count(count), kGlobalDataError) << "a named file that is missing";
  EXPECT_EQ(count, 0u);
  for (const std::string& text :
       {std::string(), std::string("\xFF\xFE\x00\x01", 4), std::string(100000, 'x'), Bridge("EA6X", "1")}) {
    Describe(text);
    EXPECT_EQ(Count(count), kGlobalDataError);
    EXPECT_EQ(count, 0u);
  }
  // Names that are no file: a device that would wait for input, a folder.
  for (const std::wstring& name : {std::wstring(L"CON"), std::wstring(L"CONIN$"), folder_}) {
    ::SetEnvironmentVariableW(L"N5_CP210X_BRIDGES", name.c_str());
    // CON and CONIN$ are device names, and folder_ is a directory; none may be read as a
    // description.
    EXPECT_EQ(Count(count), kGlobalDataError);
  }
}

// Under Wine, kernel32 exports wine_get_unix_file_name; the test is skipped without it. The
// returned path lives on the process heap and is freed there once the narrow variable is set.
TEST_F(LibraryTest, AUnixPathNamesTheFileUnderWine) {
  using ToUnix = char*(CDECL*)(LPCWSTR);
  const auto toUnix = reinterpret_cast<ToUnix>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (toUnix == nullptr) GTEST_SKIP() << "not under Wine";
  Describe(Bridge("EA62", "0003"));
  char* unixPath = toUnix(file_.c_str());
  ASSERT_NE(unixPath, nullptr);
  ::SetEnvironmentVariableA("N5_CP210X_BRIDGES", unixPath);
  ::HeapFree(::GetProcessHeap(), 0, unixPath);
  Dword count = 0;
  ASSERT_EQ(Count(count), kSuccess);
  ASSERT_EQ(count, 1u);
  EXPECT_NE(Text(0, kReturnFullPath).find("pid_ea62#0003"), std::string::npos);
}

}  // namespace
}  // namespace n5::cp210x
