/*
 * Pins the user-visible message texts of the error types, including the narrow what() form and
 * EInOutError's texts by code.
 */
#include "core/Errors.h"

#include <gtest/gtest.h>

namespace n5 {
namespace {

TEST(Errors, MessagesAreTheUserVisibleTexts) {
  EXPECT_EQ(EFileCreate(L"C:\\x.dll", L"Access denied.").Message(), L"Cannot create file \"C:\\x.dll\". Access denied.");
  EXPECT_EQ(EResourceNotFound(L"N5_USB_CAT").Message(), L"Resource N5_USB_CAT not found");
  EXPECT_EQ(EConvertError(L"$EA6Z").Message(), L"'$EA6Z' is not a valid integer value");
  EXPECT_EQ(EAssertionFailed(L"SiCP210x", 256).Message(), L"Assertion failure (SiCP210x, line 256)");
  EXPECT_EQ(EDirectoryError().Message(), L"Unable to create directory");
  // what() gives the message as UTF-8, so é becomes the two bytes C3 A9.
  EXPECT_STREQ(EResourceNotFound(L"\u00e9").what(), "Resource \xC3\xA9 not found");
}

TEST(Errors, InOutErrorTextsByCode) {
  // Codes without their own text, 0 and 87 among them, fall back to "I/O error" and the number,
  // and ErrorCode returns the code unchanged.
  const std::pair<unsigned long, const wchar_t*> cases[] = {
      {2, L"File not found"}, {3, L"Invalid filename"}, {4, L"Too many open files"},
      {5, L"File access denied"}, {87, L"I/O error 87"}, {0, L"I/O error 0"}};
  for (const auto& [code, text] : cases) {
    EInOutError e(code);
    EXPECT_EQ(e.Message(), text);
    EXPECT_EQ(e.ErrorCode(), code);
  }
}

}  // namespace
}  // namespace n5
