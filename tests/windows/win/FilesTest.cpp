/*
 * Tests the file helpers: ForceDirectories, WriteWholeFile replacing files and reporting locked
 * ones, HoldIfContent keeping a matching file unchanged, the path length limit, and
 * SystemErrorText. The fixture uses one fixed folder under the temporary folder. TearDown removes
 * exactly the file and folders the tests create, innermost first.
 */
#include "core/Errors.h"
#include "win/Files.h"
#include "win/Handles.h"
#include "win/SystemError.h"

#include <gtest/gtest.h>

#include <cstring>

namespace n5::win {
namespace {

// Uses strlen, so the terminating NUL is left out, unlike the sizeof-based buffers in the other
// tests.
std::span<const std::byte> Bytes(const char* text) {
  return {reinterpret_cast<const std::byte*>(text), std::strlen(text)};
}

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = TempFolder() + L"n5-files-test\\";
    ForceDirectories(root_);
  }
  // Children go before parents, because a folder still holding entries cannot be removed.
  void TearDown() override {
    DeleteFileQuiet(root_ + L"a\\b\\f.bin");
    RemoveDirectoryQuiet(root_ + L"a\\b");
    RemoveDirectoryQuiet(root_ + L"a");
    RemoveDirectoryQuiet(root_);
  }
  std::wstring root_;
};

// Works with or without a trailing backslash, and returns true when the folder already exists. An
// empty path throws.
TEST_F(FilesTest, ForceDirectoriesCreatesParentsAndRefusesEmpty) {
  EXPECT_TRUE(ForceDirectories(root_ + L"a\\b\\"));
  EXPECT_TRUE(DirectoryExists(root_ + L"a\\b"));
  EXPECT_TRUE(ForceDirectories(root_ + L"a\\b"));
  EXPECT_THROW(ForceDirectories(L""), EDirectoryError);
}

// The second write replaces the first, and the content comparison covers the whole length, so the
// prefix "secon" does not match. A handle with share mode 0 makes the next write throw.
TEST_F(FilesTest, WriteReplacesAndReportsALockedFile) {
  ForceDirectories(root_ + L"a\\b");
  const std::wstring file = root_ + L"a\\b\\f.bin";
  WriteWholeFile(file, Bytes("first"));
  WriteWholeFile(file, Bytes("second"));
  EXPECT_TRUE(FileHasContent(file, Bytes("second")));
  EXPECT_FALSE(FileHasContent(file, Bytes("secon")));

  UniqueFile held(::CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(held);
  try {
    WriteWholeFile(file, Bytes("third"));
    FAIL() << "a file held open without sharing was replaced";
  } catch (const EFileCreate& e) {
    // The message joins the quoted path with the system's text for a sharing violation.
    EXPECT_EQ(e.Message(), L"Cannot create file \"" + file + L"\". " + SystemErrorText(ERROR_SHARING_VIOLATION));
  }
}

// What is compared is what a later load or start finds: while held, the file
// can be read but not written, replaced, renamed or deleted.
TEST_F(FilesTest, AFileHeldWithItsContentCannotChange) {
  ForceDirectories(root_ + L"a\\b");
  const std::wstring file = root_ + L"a\\b\\f.bin";
  const std::wstring moved = root_ + L"a\\b\\moved.bin";
  WriteWholeFile(file, Bytes("carried"));
  // A prefix of the content does not get held, and neither does a missing file, even against empty
  // content.
  EXPECT_FALSE(HoldIfContent(file, Bytes("carrie")));
  EXPECT_FALSE(HoldIfContent(root_ + L"a\\b\\none.bin", Bytes("")));
  {
    const UniqueFile held = HoldIfContent(file, Bytes("carried"));
    ASSERT_TRUE(held);
    EXPECT_TRUE(FileHasContent(file, Bytes("carried")));
    EXPECT_THROW(WriteWholeFile(file, Bytes("planted")), EFileCreate);
    // While held, opening for writing fails even when full sharing is requested.
    EXPECT_FALSE(UniqueFile(::CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, 0, nullptr)));
    EXPECT_FALSE(::DeleteFileW(file.c_str()));
    EXPECT_FALSE(::MoveFileW(file.c_str(), moved.c_str()));
  }
  // A writer already there keeps it from being held.
  UniqueFile writer(::CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(writer);
  // The existing writer blocks the hold, and after it closes the content is unchanged.
  EXPECT_FALSE(HoldIfContent(file, Bytes("carried")));
  writer.Reset();
  EXPECT_TRUE(FileHasContent(file, Bytes("carried")));
}

// A path of exactly kPathLimit characters passes CheckPathLength. The root plus kPathLimit
// characters exceeds it, and WriteWholeFile refuses it rather than shortening it.
TEST_F(FilesTest, OverlongPathIsRefusedNotCut) {
  const std::wstring longPath = root_ + std::wstring(kPathLimit, L'x');
  EXPECT_THROW(WriteWholeFile(longPath, Bytes("x")), EPathTooLong);
  EXPECT_THROW(CheckPathLength(longPath), EPathTooLong);
  EXPECT_NO_THROW(CheckPathLength(std::wstring(kPathLimit, L'x')));
}

// The text must be non-empty and a single line, so it fits inside one-line messages like the
// EFileCreate text above.
TEST(SystemErrorText, HasNoLineBreak) {
  const std::wstring text = SystemErrorText(ERROR_ACCESS_DENIED);
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(text.find(L'\n'), std::wstring::npos);
}

}  // namespace
}  // namespace n5::win
