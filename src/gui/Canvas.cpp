/*
 * Measures and draws text with the canvas font selected into the device context for the length of
 * each call. The default constructor owns a memory DC compatible with the screen; the other
 * borrows one.
 */
#include "gui/Canvas.h"

#include "core/Errors.h"

namespace n5::gui {

Canvas::Canvas() : ownDc_(::CreateCompatibleDC(nullptr)), dc_(ownDc_.Get()) {}

Canvas::Canvas(HDC dc) : dc_(dc) {}

HDC Canvas::Handle() const { return dc_; }

SIZE Canvas::TextExtent(const std::wstring& text) const {
  SIZE size{};
  if (!dc_) return size;
  const win::SelectedObject font(dc_, font_.Handle());
  ::GetTextExtentPoint32W(dc_, text.c_str(), static_cast<int>(text.size()), &size);
  return size;
}

int Canvas::DrawText(const std::wstring& text, int count, RECT& rect, UINT flags) const {
  // The count is checked even without a DC. -1 means the whole text; for a 5-character text, 6 is
  // the largest accepted.
  if (count < -1 || count > static_cast<int>(text.size()) + 1) throw Exception(L"Text length out of range");
  if (!dc_) return 0;
  const win::SelectedObject font(dc_, font_.Handle());
  ::SetTextColor(dc_, font_.Color().ToColorRef());
  // The text is not ours to modify.
  return ::DrawTextW(dc_, text.c_str(), count, &rect, flags & ~static_cast<UINT>(DT_MODIFYSTRING));
}

}  // namespace n5::gui
