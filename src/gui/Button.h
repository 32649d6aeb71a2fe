#pragma once
// Push buttons. ButtonControl is the family of the system's button controls
// (push buttons, check boxes, radio buttons) that repaint their accelerator
// underlines themselves.
#include "gui/WinControl.h"

namespace n5::gui {

class ButtonControl : public WinControl {
 public:
  explicit ButtonControl(Component* owner);
};

class Button : public ButtonControl {
 public:
  explicit Button(Component* owner);

  // Enter presses the form's default button (unless another button has the focus),
  // Esc its cancel button.
  bool Default() const noexcept { return default_; }
  void SetDefault(bool isDefault);
  bool Cancel() const noexcept { return cancel_; }
  void SetCancel(bool cancel) noexcept { cancel_ = cancel; }
  // A click sets the form's ModalResult to this value (ending a modal form)
  // before OnClick runs; kMrNone leaves it alone.
  int ModalResult() const noexcept { return modalResult_; }
  void SetModalResult(int result) noexcept { modalResult_ = result; }

  void Click() override;
  // Presses the button as a click of the user would, when it can be pressed.
  void Press();
  UINT Id() const noexcept { return id_; }

 protected:
  void FillCreateParams(CreateParams& params) override;
  void CommandNotify(WORD code) override;

 private:
  bool default_ = false;
  bool cancel_ = false;
  int modalResult_ = kMrNone;
  UINT id_;
};

}  // namespace n5::gui
