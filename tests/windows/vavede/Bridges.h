#pragma once
// Test fixtures: a scratch folder and the simulated bridges the project's
// manufacturing library reads (N5_CP210X_BRIDGES).
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace n5::test {

struct Bridge {
  std::uint16_t vid = 0x10C4;
  std::uint16_t pid = 0xEA60;
  std::string serial = "0123";
  std::string product = "CP2102 USB to UART Bridge Controller";
  std::string fail;  // entry point that fails for this bridge, if any
  std::string path;  // a device path of the test's choosing instead of the usual one
};

inline Bridge MakeBridge(std::uint16_t pid, std::string serial = "0123", std::string fail = "", std::string path = "") {
  Bridge b;
  b.pid = pid;
  b.serial = std::move(serial);
  b.fail = std::move(fail);
  b.path = std::move(path);
  return b;
}

// What a bridge holds after the program is done with it: the identity it
// shows on the USB now, and values written to it that wait for a reset.
struct BridgeState {
  std::uint16_t pid = 0;
  std::string serial;
  std::string product;
  std::optional<std::uint16_t> pendingPid;
  std::optional<std::string> pendingSerial;
  std::optional<std::string> pendingProduct;
};

// A folder of its own under the temporary folder, removed with its contents.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::wstring& name);
  ~ScratchFolder();
  const std::wstring& Path() const { return path_; }  // ends in a backslash

 private:
  std::wstring path_;
};

void RemoveTree(const std::wstring& folder);

class SimulatedBridges {
 public:
  explicit SimulatedBridges(const std::wstring& file);
  ~SimulatedBridges();
  void Set(const std::vector<Bridge>& bridges);
  std::vector<BridgeState> Read() const;

 private:
  std::wstring file_;
};

// Where the process has a module mapped from: empty when it has none by that name.
std::wstring LoadedModulePath(const wchar_t* moduleName);

}  // namespace n5::test
