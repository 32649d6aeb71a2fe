#include "ui/Utils.h"
#include "ui/VistaFolders.h"

#include "core/Text.h"
#include "win/Files.h"
#include "win/Handles.h"

#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

namespace n5 {
namespace {

// The test program's folder, ending in a backslash: the substring keeps everything up to and
// including the last backslash.
std::wstring ProgramFolder() {
  const std::wstring program = win::ProgramFilePath();
  return program.substr(0, program.find_last_of(L'\\') + 1);
}

std::wstring Documents() { return Utils::SpecialFolderPath(nullptr, CSIDL_PERSONAL, L""); }

TEST(VistaFolders, FindsDownloadsWithEitherFlag) {
  const VistaFolders folders;
  const std::wstring downloads = folders.KnownFolderPath(kFolderIdDownloads, 0);
  ASSERT_FALSE(downloads.empty());
  EXPECT_TRUE(win::DirectoryExists(downloads));
  EXPECT_EQ(folders.KnownFolderPath(kFolderIdDownloads, 1), downloads);
  // Indices outside 0 and 1, on either side, give an empty string rather than a path.
  for (int flagIndex : {-1, 2}) EXPECT_EQ(folders.KnownFolderPath(kFolderIdDownloads, flagIndex), L"") << flagIndex;
}

TEST(VistaFolders, WithoutEntryPointsFindsNothing) {
  EXPECT_EQ(VistaFolders(nullptr).KnownFolderPath(kFolderIdDownloads, 0), L"");
}

TEST(VistaFolders, FallsBackToTheItemListWithTheSameFlags) {
  win::UniqueModule shell(::LoadLibraryW((ProgramFolder() + L"ui_info_known_folder_shell.dll").c_str()));
  ASSERT_TRUE(shell);
  using LastFlagsFn = DWORD(WINAPI*)();
  const auto lastFlags =
      reinterpret_cast<LastFlagsFn>(reinterpret_cast<void*>(::GetProcAddress(shell.Get(), "LastKnownFolderFlags")));
  ASSERT_NE(lastFlags, nullptr);

  const std::wstring expected = VistaFolders().KnownFolderPath(kFolderIdDownloads, 0);
  const VistaFolders folders(shell.Get());
  EXPECT_EQ(folders.KnownFolderPath(kFolderIdDownloads, 1), expected);
  EXPECT_EQ(lastFlags(), 0x8000u);
  EXPECT_EQ(folders.KnownFolderPath(kFolderIdDownloads, 0), expected);
  EXPECT_EQ(lastFlags(), 0u);
  EXPECT_EQ(folders.KnownFolderPath(kFolderIdDownloads, 5), L"");
  EXPECT_EQ(lastFlags(), 0u);
}

class UtilsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(Documents().empty());
    // Removed before each test, so Utils has to create it, which the Windows 7 test then checks.
    dataFolder_ = Documents() + L"\\Tidewiser-N5\\";
    win::RemoveDirectoryQuiet(dataFolder_);
  }
  std::wstring dataFolder_;
};

TEST_F(UtilsTest, Windows7UsesDownloadsAndCreatesTheDataFolder) {
  const VistaFolders vistaFolders;
  const Utils utils(vistaFolders, win::WindowsVersion{6, 1});
  EXPECT_TRUE(utils.IsWindows6OrLater());
  EXPECT_EQ(utils.AppFolder(), ProgramFolder());
  EXPECT_EQ(utils.DocumentsDataFolder(), dataFolder_);
  EXPECT_TRUE(win::DirectoryExists(dataFolder_));
  EXPECT_EQ(utils.DownloadFolder(), vistaFolders.KnownFolderPath(kFolderIdDownloads, 0) + L"\\");
  EXPECT_NE(utils.DownloadFolder(), utils.DocumentsDataFolder());
}

TEST_F(UtilsTest, WithoutKnownFoldersDownloadsIsTheDataFolder) {
  // Covers both routes to the data-folder fallback: a version-6 system whose known-folder entry
  // points are absent, and a system older than version 6.
  const Utils utils(VistaFolders(nullptr), win::WindowsVersion{6, 0});
  EXPECT_EQ(utils.DownloadFolder(), dataFolder_);
  const Utils beforeVista(VistaFolders(), win::WindowsVersion{5, 1});
  EXPECT_FALSE(beforeVista.IsWindows6OrLater());
  EXPECT_EQ(beforeVista.DownloadFolder(), dataFolder_);
}

TEST(Utils, SpecialFolderPathFallsBackToTheDefault) {
  // An unknown folder id, or -1, gives back the default passed in, while a real id ignores it.
  EXPECT_EQ(Utils::SpecialFolderPath(nullptr, 0x00FF, L"C:\\fallback\\"), L"C:\\fallback\\");
  EXPECT_EQ(Utils::SpecialFolderPath(nullptr, -1, L""), L"");
  EXPECT_EQ(Utils::SpecialFolderPath(nullptr, CSIDL_PERSONAL, L"C:\\fallback\\"), Documents());
}

class LongPathFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = win::TempFolder() + L"n5-long-path-form\\";
    ASSERT_TRUE(win::ForceDirectories(root_));
  }
  void TearDown() override {
    // Removed deepest first, because a folder must be empty before it can be removed. Each is
    // removed through its extended form, so folders past the limit can still be reached.
    for (auto it = created_.rbegin(); it != created_.rend(); ++it) ::RemoveDirectoryW(it->c_str());
    win::RemoveDirectoryQuiet(root_);
  }
  // Creates the folders one level at a time, through the "\\?\" form so that
  // paths past the classic limit can exist.
  std::wstring MakeFolders(int levels, const std::wstring& name) {
    std::wstring path = root_;
    for (int i = 0; i < levels; ++i) {
      path += name + std::to_wstring(i) + L"\\";
      // The "\\?\" prefix lifts the classic path limit, so folders deeper than that limit can be
      // created.
      const std::wstring extended = L"\\\\?\\" + path;
      ::CreateDirectoryW(extended.c_str(), nullptr);
      created_.push_back(extended);
    }
    return path;
  }
  static std::wstring ShortForm(const std::wstring& path) {
    wchar_t buffer[1024] = {};
    const std::wstring extended = L"\\\\?\\" + path;
    const DWORD length = ::GetShortPathNameW(extended.c_str(), buffer, 1024);
    // Zero means the call failed, and a length at or above the buffer size means the buffer was
    // too small; both give an empty string.
    if (length == 0 || length >= 1024) return {};
    std::wstring shortPath(buffer, length);
    // The prefix is stripped so the result can be compared with paths that do not carry it.
    return StartsWith(shortPath, L"\\\\?\\") ? shortPath.substr(4) : shortPath;
  }
  std::wstring root_;
  std::vector<std::wstring> created_;
};

TEST_F(LongPathFormTest, ShortNamesBecomeLong) {
  const std::wstring folder = MakeFolders(1, L"A folder with a rather long name ");
  const std::wstring shortForm = ShortForm(folder);
  ASSERT_FALSE(shortForm.empty());
  ASSERT_NE(shortForm, folder);
  // Both sides are upper-cased, so the comparison ignores letter case.
  EXPECT_EQ(UpperAscii(Utils::LongPathForm(shortForm)), UpperAscii(folder));
  EXPECT_EQ(Utils::LongPathForm(folder), folder);
}

TEST_F(LongPathFormTest, MissingEmptyAndOverlongPathsGiveNothing) {
  EXPECT_EQ(Utils::LongPathForm(root_ + L"no such folder\\"), L"");
  EXPECT_EQ(Utils::LongPathForm(L""), L"");
  // A name of kPathLimit characters appended to root_ is over the limit whatever root_ is.
  EXPECT_EQ(Utils::LongPathForm(root_ + std::wstring(win::kPathLimit, L'x')), L"");
}

TEST_F(LongPathFormTest, ALongFormPastTheLimitLeavesThePathAsItIs) {
  // Six levels of 50-character names take the path past kPathLimit, while the short form stays
  // within it, as the two asserts check.
  const std::wstring folder = MakeFolders(6, std::wstring(50, L'n'));
  ASSERT_GT(folder.size(), win::kPathLimit);
  const std::wstring shortForm = ShortForm(folder);
  ASSERT_FALSE(shortForm.empty());
  ASSERT_LE(shortForm.size(), win::kPathLimit);
  // When the long form would be past the limit, LongPathForm returns its input unchanged.
  EXPECT_EQ(Utils::LongPathForm(shortForm), shortForm);
}

}  // namespace
}  // namespace n5
