#pragma once
// Which attachment is plugged in: the product id read from the device path of
// every CP210x bridge present, refreshed once a second by the status monitor.
#include <cstdint>
#include <functional>
#include <string>

#include "vavede/SiCP210x.h"

namespace n5 {

class VavedeIdentification {
 public:
  // tempFolder gives the user's temporary folder (ending in a backslash, or
  // empty when there is none); tests substitute their own.
  using FolderSource = std::function<std::wstring()>;
  VavedeIdentification(SiCP210x& library, FolderSource tempFolder);

  // Sets CurrentPID; true when the library is loaded, at least one bridge is
  // present and every bridge's path carried "PID_". Throws ENoTempFolder when
  // the library is still to be loaded and tempFolder gives none.
  bool IdentifyVavedement();

  std::uint16_t CurrentPID() const { return currentPid_; }

 private:
  SiCP210x& library_;
  FolderSource tempFolder_;
  std::uint16_t currentPid_ = 0;
};

}  // namespace n5
