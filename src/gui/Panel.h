#pragma once
// A plain container: its own background in its own colour (the button face by
// default), no bevels, its parent's font. Usually aligned to the bottom of a form.
#include "gui/WinControl.h"

namespace n5::gui {

class Panel : public WinControl {
 public:
  explicit Panel(Component* owner);

 protected:
  void FillCreateParams(CreateParams& params) override;
};

}  // namespace n5::gui
