/*
 * Tests TVerInfoRes::ReadVersionField against the version resources of the test program and of
 * fixture DLLs placed beside it. Fields are chosen by index, and the named constants mark the
 * three whose formatting the tests rely on. The cases cover the separator in numeric versions,
 * text fields left unchanged, a beta letter, reading only the first translation, empty or unknown
 * input, and the errors raised for files with no usable version data.
 */
#include "ui/VersnInf.h"

#include "win/Files.h"

#include <gtest/gtest.h>

#include <string>

namespace n5 {
namespace {

// Gives a path in the test program's folder; an empty name gives the folder itself.
std::wstring Beside(const wchar_t* name) {
  const std::wstring program = win::ProgramFilePath();
  return program.substr(0, program.find_last_of(L'\\') + 1) + name;
}

constexpr int kFileVersion = 3;
constexpr int kProductName = 8;
constexpr int kProductVersion = 9;

TEST(VersnInf, OwnVersionNumbersTakeTheDecimalSeparator) {
  struct Case {
    wchar_t separator;
    const wchar_t* productVersion;
    const wchar_t* fileVersion;
  };
  // A null separator leaves the dots in place, exactly as '.' does.
  const Case cases[] = {{L'.', L"1.04", L"1.4.0.5"}, {L',', L"1,04", L"1,4,0,5"}, {L'\0', L"1.04", L"1.4.0.5"}};
  for (const Case& c : cases) {
    TVerInfoRes reader(c.separator);
    EXPECT_EQ(reader.ReadVersionField(win::ProgramFilePath(), kProductVersion), c.productVersion);
    EXPECT_EQ(reader.ReadVersionField(win::ProgramFilePath(), kFileVersion), c.fileVersion);
  }
}

TEST(VersnInf, OtherFieldsComeBackUnchanged) {
  TVerInfoRes reader(L',');
  const std::wstring program = win::ProgramFilePath();
  // A name with punctuation, non-ASCII letters, a format specifier and a backslash must come back
  // untouched, even with ',' as the separator.
  EXPECT_EQ(reader.ReadVersionField(program, kProductName),
            L"Bathycorder N5 \u2013 \u201c\u00dcberfl\u00fc\u00df\u201d 1.0c & <x> %s \\ \u00fcn\u00efc\u00f8d\u00e9 "
            L"\u4e2d\u6587");
  EXPECT_EQ(reader.ReadVersionField(program, 2), L"Bathycorder N5 attachment updater");
  EXPECT_EQ(reader.ReadVersionField(program, 0), L"Tidewiser");
  // Present in no string table of the file.
  EXPECT_EQ(reader.ReadVersionField(program, 6), L"");
}

TEST(VersnInf, BetaLetterStaysOtherLettersDoNot) {
  TVerInfoRes reader(L',');
  const std::wstring beta = Beside(L"ui_info_version_beta.dll");
  // The file version keeps its 'b' between the numbers, while the product version comes back with
  // separators only. Field 1 keeps its dots and its letter.
  EXPECT_EQ(reader.ReadVersionField(beta, kFileVersion), L"2,1b3");
  EXPECT_EQ(reader.ReadVersionField(beta, kProductVersion), L"2,1,3");
  EXPECT_EQ(reader.ReadVersionField(beta, 1), L"2.1c3");
}

TEST(VersnInf, OnlyTheFirstTranslationCounts) {
  TVerInfoRes reader(L'.');
  const std::wstring file = Beside(L"ui_info_version_first_empty.dll");
  // Both fields read empty from this fixture, which is what reading only its first translation
  // gives.
  EXPECT_EQ(reader.ReadVersionField(file, kProductVersion), L"");
  EXPECT_EQ(reader.ReadVersionField(file, kProductName), L"");
}

TEST(VersnInf, EmptyNameAndUnknownIndexReadNothing) {
  TVerInfoRes reader(L'.');
  EXPECT_EQ(reader.ReadVersionField(L"", kProductVersion), L"");
  EXPECT_EQ(reader.ReadVersionField(L"", 10), L"");
  // Indices below 0, or at 10 and above, give an empty string, both for the program and for an
  // empty file name.
  for (int index : {-1, 10, 256}) EXPECT_EQ(reader.ReadVersionField(win::ProgramFilePath(), index), L"") << index;
}

TEST(VersnInf, FilesWithoutUsableVersionDataRaise) {
  struct Case {
    std::wstring file;
    const wchar_t* message;
  };
  // A DLL with no version resource, a missing file and the bare folder all raise the same message.
  // A resource with no translation raises a different one.
  const Case cases[] = {
      {Beside(L"ui_info_known_folder_shell.dll"), L"File not found or file doesn't contain version information."},
      {Beside(L"no-such-file.dll"), L"File not found or file doesn't contain version information."},
      {Beside(L""), L"File not found or file doesn't contain version information."},
      {Beside(L"ui_info_version_no_translation.dll"), L"No language info."},
  };
  TVerInfoRes reader(L'.');
  for (const Case& c : cases) {
    // ReadVersionField must throw here; reaching the next line counts as a failure for that file.
    try {
      reader.ReadVersionField(c.file, kProductVersion);
      ADD_FAILURE() << "no error for " << testing::PrintToString(c.file);
    } catch (const EVerInfoError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  // The reader is still usable after an error.
  EXPECT_EQ(reader.ReadVersionField(win::ProgramFilePath(), kProductVersion), L"1.04");
}

}  // namespace
}  // namespace n5
