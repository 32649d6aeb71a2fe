#pragma once
// Counts what the program's code asks of the system while it lives: file and
// folder operations, library loads and look-ups, registry keys opened and
// closed, and the manufacturing library's enumeration and device-path calls.
// It watches the imports of the running module (see ImportHook), so it sees
// the program's own calls, not those inside the manufacturing library.
#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace n5::test {

struct WorkCounts {
  std::vector<std::string> fileCalls;  // names of the file and folder functions called
  int libraryLoads = 0;
  int procLookups = 0;
  std::map<std::wstring, int> keyOpens;  // by path as given, upper-cased
  int keysOpened = 0;
  int keysClosed = 0;
  int enumerations = 0;  // CP210x_GetNumDevices
  int devicePaths = 0;   // CP210x_GetProductString
};

class WorkWatch {
 public:
  explicit WorkWatch(HMODULE module = ::GetModuleHandleW(nullptr));
  WorkWatch(const WorkWatch&) = delete;
  WorkWatch& operator=(const WorkWatch&) = delete;
  ~WorkWatch();

  // False when a function the counts rely on is not imported at all.
  bool Complete() const;
  // The counts since the last call.
  WorkCounts Take();

 private:
  struct Hooks;
  std::unique_ptr<Hooks> hooks_;
};

}  // namespace n5::test
