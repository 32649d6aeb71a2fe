#pragma once
// Puts a function of our own in place of one that a module imports, by its
// import address table, and puts the original back when it goes. The program's
// code is linked into the module, so what it calls can be watched from outside
// without any change to it.
#include <windows.h>

namespace n5::test {

class ImportHook {
 public:
  // Nothing is replaced when the module does not import that function.
  ImportHook(HMODULE module, const char* dll, const char* function, void* replacement);
  ImportHook(const ImportHook&) = delete;
  ImportHook& operator=(const ImportHook&) = delete;
  ~ImportHook();

  bool Installed() const { return slot_ != nullptr; }
  void* Original() const { return original_; }

 private:
  void** slot_ = nullptr;
  void* original_ = nullptr;
};

}  // namespace n5::test
