#include "gui/Panel.h"

namespace n5::gui {

Panel::Panel(Component* owner) : WinControl(owner) {
  SetColor(gui::Color::BtnFace());
  SetBounds(0, 0, 185, 41);
}

void Panel::FillCreateParams(CreateParams& params) {
  WinControl::FillCreateParams(params);
  params.ClassName = L"N5Panel";
  // The dialog manager's Tab key goes on into the panel's buttons.
  params.ExStyle |= WS_EX_CONTROLPARENT;
}

}  // namespace n5::gui
