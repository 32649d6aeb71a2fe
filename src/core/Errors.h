#pragma once
// The error kinds that end a handler and reach the application's error report.
// Each carries the exact text the user sees.
#include <exception>
#include <string>

namespace n5 {

class Exception : public std::exception {
 public:
  explicit Exception(std::wstring message);
  const std::wstring& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return utf8_.c_str(); }

 private:
  std::wstring message_;
  std::string utf8_;
};

// "Cannot create file "<path>". <system text>"
class EFileCreate : public Exception {
 public:
  EFileCreate(const std::wstring& path, const std::wstring& systemText);
};

// "Resource <name> not found"
class EResourceNotFound : public Exception {
 public:
  explicit EResourceNotFound(const std::wstring& name);
};

// "'<text>' is not a valid integer value"
class EConvertError : public Exception {
 public:
  explicit EConvertError(const std::wstring& text);
};

// "Assertion failure (<unit>, line <n>)"
class EAssertionFailed : public Exception {
 public:
  EAssertionFailed(const std::wstring& unit, int line);
};

// A failed folder operation with the system error code, worded as the
// classic run-time library does ("File access denied", "I/O error 87").
class EInOutError : public Exception {
 public:
  explicit EInOutError(unsigned long errorCode);
  unsigned long ErrorCode() const noexcept { return errorCode_; }
  static std::wstring TextFor(unsigned long errorCode);

 private:
  unsigned long errorCode_;
};

// "Unable to create directory"
class EDirectoryError : public Exception {
 public:
  EDirectoryError();
};

// No temporary folder to load the manufacturing library from: the system names
// none, or its path does not fit the 260-character limit.
class ENoTempFolder : public Exception {
 public:
  ENoTempFolder();
};

// A path that does not fit the 260-character limit. We refuse it rather than
// cut it, since a cut path names another file.
class EPathTooLong : public Exception {
 public:
  explicit EPathTooLong(const std::wstring& path);
};

}  // namespace n5
