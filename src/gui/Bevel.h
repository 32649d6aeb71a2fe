#pragma once
// An etched line along the top of its bounds, painted on the parent.
#include "gui/Control.h"

namespace n5::gui {

class Bevel : public Control {
 public:
  explicit Bevel(Component* owner);
  gui::Font* PublishedFont() override { return nullptr; }
  void Paint(HDC dc) override;
};

}  // namespace n5::gui
