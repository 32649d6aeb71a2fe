#pragma once
// Where the message dialog's parts belong on this Windows: the layout's own
// rules, which the native tests pin with worked numbers, applied to what Windows
// supplies here (the dialog units of the form's font, the screen's resolution
// and width, and the texts as DrawTextW measures them), never re-derived.
#include "DialogTestSupport.h"
#include "win/Handles.h"

#include <algorithm>
#include <initializer_list>

namespace n5::testing {

struct ExpectedDialog {
  DialogMetrics Metrics;  // ButtonWidth raised to the widest caption
  MessageLayout Layout;
};

// A dialog with an icon and buttons of these captions, in the form's font.
inline ExpectedDialog MeasuredLayout(bool vista, const gui::Font& font, const MessageParts& parts,
                                     std::initializer_list<const wchar_t*> captions) {
  const win::WindowDC screen(nullptr);
  MessageLayoutInput input;
  input.VistaLayout = vista;
  input.HasIcon = true;
  input.HasHeadline = !parts.Headline.empty();
  input.ButtonCount = static_cast<int>(captions.size());
  input.Metrics = ComputeDialogMetrics(UnitsOf(font), ::GetDeviceCaps(screen.Get(), LOGPIXELSY), vista);
  for (const wchar_t* caption : captions) {
    const int width = ButtonWidthCache().Width(0, [&] { return Measure(font, caption, -1, 0, DT_SINGLELINE).cx; });
    input.Metrics.ButtonWidth = std::max(input.Metrics.ButtonWidth, width);
  }
  // Measured with the terminating NUL, as the dialog always has.
  const auto wrapped = [](const gui::Font& textFont, const std::wstring& text, int boxWidth) {
    const SIZE size =
        Measure(textFont, text, static_cast<int>(text.size()) + 1, boxWidth, DT_EXPANDTABS | DT_WORDBREAK);
    return TextSize{size.cx, size.cy};
  };
  if (vista) {
    gui::Font headlineFont;
    headlineFont.Assign(font);
    headlineFont.SetSize(font.Size() + 2);
    input.Headline = wrapped(headlineFont, parts.Headline, input.Metrics.TextBoxWidth);
    input.Body = wrapped(font, parts.Body, input.Metrics.TextBoxWidth);
  } else {
    input.Body = wrapped(font, parts.Body, ::GetSystemMetrics(SM_CXSCREEN) / 2);
  }
  return {input.Metrics, LayoutMessageDialog(input)};
}

// Where a form of that size sits when centred on the screen.
inline Bounds CentredOnScreen(const gui::Control& form) {
  return {CentredOrigin(::GetSystemMetrics(SM_CXSCREEN), form.Width()),
          CentredOrigin(::GetSystemMetrics(SM_CYSCREEN), form.Height()), form.Width(), form.Height()};
}

}  // namespace n5::testing
