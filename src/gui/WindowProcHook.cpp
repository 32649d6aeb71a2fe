/*
 * Puts a handler on a control's hook list for as long as the hook lives. CallPrevious finds the
 * hook's own place in that list on each call, so hooks removed out of order do not shift it, and
 * it asks the control to run the chain from that place.
 */
#include "gui/WindowProcHook.h"

#include "gui/Control.h"

#include <algorithm>

namespace n5::gui {

WindowProcHook::WindowProcHook(Control& control, MessageHandler handler)
    : control_(&control), handler_(std::move(handler)) {
  control.hooks_.push_back(this);
}

WindowProcHook::~WindowProcHook() {
  // control_ is nullptr once the control has been freed, and then there is no list to leave.
  if (control_) std::erase(control_->hooks_, this);
}

void WindowProcHook::CallPrevious(Message& message) {
  if (!control_) return;
  const auto& hooks = control_->hooks_;
  const auto self = std::find(hooks.begin(), hooks.end(), this);
  // A hook that is not in the list passes nothing on.
  if (self == hooks.end()) return;
  control_->CallChain(static_cast<std::size_t>(self - hooks.begin()), message);
}

}  // namespace n5::gui
