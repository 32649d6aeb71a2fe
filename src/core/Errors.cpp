/*
 * Each constructor builds the exact text the user sees and passes it to Exception, which keeps it
 * as wide text for Message() and as UTF-8 for what(). EInOutError also keeps the system code it
 * was given, so a handler can test the code instead of the wording.
 */
#include "core/Errors.h"

#include "core/Text.h"

namespace n5 {

// utf8_ is built from message_, not from message, because message has already been moved from by
// then; this works only because message_ is declared before utf8_ and so is initialised first.
Exception::Exception(std::wstring message) : message_(std::move(message)), utf8_(Utf8FromWide(message_)) {}

EFileCreate::EFileCreate(const std::wstring& path, const std::wstring& systemText)
    : Exception(L"Cannot create file \"" + path + L"\". " + systemText) {}

EResourceNotFound::EResourceNotFound(const std::wstring& name) : Exception(L"Resource " + name + L" not found") {}

EConvertError::EConvertError(const std::wstring& text) : Exception(L"'" + text + L"' is not a valid integer value") {}

EAssertionFailed::EAssertionFailed(const std::wstring& unit, int line)
    : Exception(L"Assertion failure (" + unit + L", line " + std::to_wstring(line) + L")") {}

// Codes 2 to 5 get fixed wording; any other code is shown by number, so 87 reads "I/O error 87".
std::wstring EInOutError::TextFor(unsigned long errorCode) {
  switch (errorCode) {
    case 2:
      return L"File not found";
    case 3:
      return L"Invalid filename";
    case 4:
      return L"Too many open files";
    case 5:
      return L"File access denied";
    default:
      return L"I/O error " + std::to_wstring(errorCode);
  }
}

EInOutError::EInOutError(unsigned long errorCode) : Exception(TextFor(errorCode)), errorCode_(errorCode) {}

EDirectoryError::EDirectoryError() : Exception(L"Unable to create directory") {}

ENoTempFolder::ENoTempFolder()
    : Exception(
          L"The attachment cannot be checked without a temporary folder: the system names none, or its path is "
          L"longer than 260 characters.") {}

EPathTooLong::EPathTooLong(const std::wstring& path)
    : Exception(L"The path \"" + path + L"\" is longer than 260 characters.") {}

}  // namespace n5
