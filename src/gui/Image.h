#pragma once
// One of the system's icons (IDI_HAND, IDI_ASTERISK, ...) at its natural size,
// painted on the parent.
#include "gui/Control.h"

namespace n5::gui {

class Image : public Control {
 public:
  explicit Image(Component* owner);
  gui::Font* PublishedFont() override { return nullptr; }

  // id: a system icon identifier such as IDI_ASTERISK; nullptr for none.
  void SetSystemIcon(LPCWSTR id);
  HICON Icon() const noexcept { return icon_; }
  void Paint(HDC dc) override;

 private:
  HICON icon_ = nullptr;  // shared system icon: never destroyed
};

}  // namespace n5::gui
