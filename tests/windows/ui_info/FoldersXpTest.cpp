/*
 * Checks, on a version-5 system only, that Utils points downloads at the data folder under
 * Documents and that this folder exists once Utils has been built.
 */
#include "ui/Utils.h"
#include "ui/VistaFolders.h"

#include "core/Text.h"
#include "win/Files.h"

#include <gtest/gtest.h>

namespace n5 {
namespace {

TEST(FoldersOnXp, DownloadsIsTheDataFolderUnderDocuments) {
  const win::WindowsVersion version = win::WindowsVersion::Read();
  ASSERT_EQ(version.Major, 5u);
  const Utils utils(VistaFolders(), version);
  EXPECT_FALSE(utils.IsWindows6OrLater());
  EXPECT_TRUE(EndsWith(utils.DocumentsDataFolder(), L"\\Tidewiser-N5\\"));
  EXPECT_TRUE(win::DirectoryExists(utils.DocumentsDataFolder()));
  EXPECT_EQ(utils.DownloadFolder(), utils.DocumentsDataFolder());
}

}  // namespace
}  // namespace n5
