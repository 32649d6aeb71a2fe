/*
 * Holds a shared system icon loaded by identifier and draws it at the system icon size, at its own
 * position on the parent's DC.
 */
#include "gui/Image.h"

namespace n5::gui {

Image::Image(Component* owner) : Control(owner) { SetBounds(0, 0, 32, 32); }

void Image::SetSystemIcon(LPCWSTR id) {
  icon_ = id ? ::LoadIconW(nullptr, id) : nullptr;
  Invalidate();
}

void Image::Paint(HDC dc) {
  if (!icon_) return;
  ::DrawIconEx(dc, Left(), Top(), icon_, ::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON), 0, nullptr,
               DI_NORMAL);
}

}  // namespace n5::gui
