#include "app/MonitorState.h"

namespace n5 {

MonitorWindowState StateFor(std::uint16_t currentPid, bool driver62Installed) {
  MonitorWindowState state;
  state.updateEnabled = currentPid != 0 && currentPid != 0xEA61;
  state.completeShown = currentPid == 0xEA61;
  state.pluginShown = driver62Installed || currentPid == 0;
  state.reinstallEnabled = !state.completeShown && !state.pluginShown;
  return state;
}

}  // namespace n5
