#pragma once
// Where the message dialog's parts belong on this Windows: the layout's own
// rules, which the native tests pin with worked numbers, applied to what Windows
// supplies here (the screen's resolution and width, the texts as they measure)
// and to what the dialog shows (the fonts its labels paint with). Nothing of the
// dialog's own derivation is repeated here, so a wrong step in it shows.
#include "DialogTestSupport.h"
#include "gui/Canvas.h"
#include "win/Handles.h"

#include <algorithm>
#include <initializer_list>

namespace n5::testing {

struct ExpectedDialog {
  DialogMetrics Metrics;  // ButtonWidth raised to the widest caption
  MessageLayout Layout;
};

// The font a label paints with, as its font object reports itself.
inline void TakeShownFont(gui::Canvas& canvas, const gui::Label& label) {
  LOGFONTW shown{};
  EXPECT_EQ(::GetObjectW(label.Font().Handle(), sizeof shown, &shown), static_cast<int>(sizeof shown));
  canvas.Font().SetLogFont(shown);
}

// A dialog with an icon and buttons of these captions, in the form's font.
inline ExpectedDialog MeasuredLayout(bool vista, TMessageFormEx& form, const MessageParts& parts,
                                     std::initializer_list<const wchar_t*> captions) {
  const win::WindowDC screen(nullptr);
  MessageLayoutInput input;
  input.VistaLayout = vista;
  input.HasIcon = true;
  input.HasHeadline = !parts.Headline.empty();
  input.ButtonCount = static_cast<int>(captions.size());
  gui::Canvas canvas;
  canvas.Font().Assign(form.Font());
  input.Metrics = ComputeDialogMetrics(MeasureDialogUnits(canvas), ::GetDeviceCaps(screen.Get(), LOGPIXELSY), vista);
  for (const wchar_t* caption : captions) {
    const int width =
        ButtonWidthCache().Width(0, [&] { return Measure(form.Font(), caption, -1, 0, DT_SINGLELINE).cx; });
    input.Metrics.ButtonWidth = std::max(input.Metrics.ButtonWidth, width);
  }
  const int wrapWidth = TextWrapWidth(input.Metrics, vista, ::GetSystemMetrics(SM_CXSCREEN));
  if (vista) {
    TakeShownFont(canvas, *form.Message());
    input.Headline = MeasureMessageText(canvas, parts.Headline, wrapWidth);
    TakeShownFont(canvas, *form.Description());
  } else {
    TakeShownFont(canvas, *form.Message());
  }
  input.Body = MeasureMessageText(canvas, parts.Body, wrapWidth);
  return {input.Metrics, LayoutMessageDialog(input)};
}

// Where a form of that size sits when centred on the screen.
inline Bounds CentredOnScreen(const gui::Control& form) {
  return {CentredOrigin(::GetSystemMetrics(SM_CXSCREEN), form.Width()),
          CentredOrigin(::GetSystemMetrics(SM_CYSCREEN), form.Height()), form.Width(), form.Height()};
}

}  // namespace n5::testing
