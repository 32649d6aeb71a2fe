#pragma once
// Replaces a control's window procedure with a handler for as long as the hook
// lives (the handler passes messages on with CallPrevious). Freeing the hook
// gives the control back the procedure it had; hooks freed out of order unlink
// themselves without losing the others. When the control goes first, the hook
// is left detached and does nothing.
#include "gui/Messages.h"

namespace n5::gui {

class Control;

class WindowProcHook {
 public:
  WindowProcHook(Control& control, MessageHandler handler);
  WindowProcHook(const WindowProcHook&) = delete;
  WindowProcHook& operator=(const WindowProcHook&) = delete;
  ~WindowProcHook();

  // The window procedure that was in place before this hook.
  void CallPrevious(Message& message);
  // The hooked control, or nullptr once it has been freed.
  Control* Target() const noexcept { return control_; }

 private:
  friend class Control;
  Control* control_;
  MessageHandler handler_;
};

}  // namespace n5::gui
