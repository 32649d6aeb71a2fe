/*
 * Runs SetupApiSystem against the real system. The fixture writes one well-formed and one
 * malformed setup information file into a temporary folder, and the tests check the Win32 codes
 * that CheckInf returns, that FindDevice reports an unknown hardware ID as absent rather than as
 * an error, and the text that ErrorText gives.
 */
#include "installer/SetupApiSystem.h"

#include <gtest/gtest.h>

#include <string>

namespace n5::installer {
namespace {

std::wstring TempFolder() {
  wchar_t buffer[MAX_PATH + 1];
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, buffer);
  return std::wstring(buffer, length);
}

void WriteText(const std::wstring& path, const char* text) {
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ::WriteFile(file, text, static_cast<DWORD>(std::char_traits<char>::length(text)), &written, nullptr);
  ::CloseHandle(file);
}

class SetupApiSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The result of GetTempPathW ends in a backslash, so the folder name can be appended directly.
    folder_ = TempFolder() + L"n5-setupapi-test\\";
    ::CreateDirectoryW(folder_.c_str(), nullptr);
    WriteText(folder_ + L"good.inf",
              "[Version]\r\nSignature=\"$Windows NT$\"\r\nClass=USB\r\n"
              "ClassGuid={36FC9E60-C465-11CF-8056-444553540000}\r\nProvider=%P%\r\n"
              "[Strings]\r\nP=\"Test\"\r\n");
    // These bytes follow no INF syntax, so CheckInf must return a nonzero code for this file.
    WriteText(folder_ + L"junk.inf", "MZ\x90\x01\x02 this is no setup information file");
  }
  void TearDown() override {
    ::DeleteFileW((folder_ + L"good.inf").c_str());
    ::DeleteFileW((folder_ + L"junk.inf").c_str());
    ::RemoveDirectoryW(folder_.c_str());
  }
  std::wstring folder_;
};

TEST_F(SetupApiSystemTest, ChecksTheSetupInformationFile) {
  SetupApiSystem system(nullptr);
  EXPECT_EQ(system.CheckInf(folder_ + L"good.inf"), 0u);
  EXPECT_EQ(system.CheckInf(folder_ + L"missing.inf"), static_cast<unsigned long>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(system.CheckInf(folder_ + L"no folder\\x.inf"), static_cast<unsigned long>(ERROR_PATH_NOT_FOUND));
  // Passing the folder itself gives ERROR_DIRECTORY, which is distinct from the two not-found
  // codes above.
  EXPECT_EQ(system.CheckInf(folder_), static_cast<unsigned long>(ERROR_DIRECTORY));
  EXPECT_NE(system.CheckInf(folder_ + L"junk.inf"), 0u);
}

TEST_F(SetupApiSystemTest, FindsNoDeviceForAnUnknownHardwareId) {
  SetupApiSystem system(nullptr);
  const DeviceSearch search = system.FindDevice(L"USB\\Vid_FFFF&Pid_FFFE");
  // A device that is absent is no error: Error stays 0 and only Present is false.
  EXPECT_EQ(search.Error, 0u);
  EXPECT_FALSE(search.Present);
}

TEST_F(SetupApiSystemTest, GivesTheSystemsWordsForErrors) {
  SetupApiSystem system(nullptr);
  const std::wstring text = system.ErrorText(ERROR_ACCESS_DENIED);
  EXPECT_FALSE(text.empty());
  // The system's text comes back without its trailing line break, and an unknown code gives an
  // empty string.
  EXPECT_NE(text.back(), L'\n');
  EXPECT_TRUE(system.ErrorText(0x7FFFFFF0).empty());
}

}  // namespace
}  // namespace n5::installer
