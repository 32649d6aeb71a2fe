/*
 * Turns the last product id and the 0xEA62 driver history into window states: zero disables update
 * and shows the plug-in prompt, and kUpdatedProductId shows completion.
 */
#include "app/MonitorState.h"

#include "core/Attachment.h"

namespace n5 {

MonitorWindowState StateFor(std::uint16_t currentPid, bool driver62Installed) {
  MonitorWindowState state;
  state.updateEnabled = currentPid != 0 && currentPid != kUpdatedProductId;
  state.completeShown = currentPid == kUpdatedProductId;
  state.pluginShown = driver62Installed || currentPid == 0;
  state.reinstallEnabled = !state.completeShown && !state.pluginShown;
  return state;
}

}  // namespace n5
