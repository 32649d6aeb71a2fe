#pragma once
// A form with the kinds of controls and fonts of the main window's layout.
#include "gui/Bevel.h"
#include "gui/Button.h"
#include "gui/Form.h"
#include "gui/Label.h"
#include "gui/Timer.h"

namespace n5::testing {

struct MainWindowLikeForm : gui::Form {
  MainWindowLikeForm() {
    Font().SetName(L"MS Sans Serif");
    Font().SetHeight(-11);
    Place(title, 18, 6, 415, 58, /*autoSize=*/false);
    Bold(title);
    Place(note, 49, 67, 339, 13, true);
    Bold(note);
    Place(step, 22, 131, 250, 13, false);
    Place(tiny, 22, 153, 100, 11, false);
    tiny.Font().SetName(L"Tahoma");
    tiny.Font().SetHeight(-11);
    Place(small, 22, 170, 100, 20, false);
    small.Font().SetName(L"Small Fonts");
    small.Font().SetHeight(-9);
    Place(link, 65, 510, 134, 14, true);
    link.Font().SetName(L"Arial");
    link.Font().SetHeight(-11);
    link.Font().SetColor(gui::Color::Blue());
    link.Font().SetStyle({.Underline = true});
    update.SetParent(this);
    update.SetBounds(32, 271, 100, 25);
    Bold(update);
    ok.SetParent(this);
    ok.SetBounds(362, 497, 75, 25);
    bevel.SetParent(this);
    bevel.SetBounds(20, 89, 430, 10);
  }

  void Place(gui::Label& label, int left, int top, int width, int height, bool autoSize) {
    label.SetParent(this);
    label.SetAutoSize(autoSize);
    label.SetBounds(left, top, width, height);
    label.SetCaption(L"Procedure:");
  }
  static void Bold(gui::Control& control) {
    control.Font().SetName(L"MS Sans Serif");
    control.Font().SetHeight(-11);
    control.Font().SetStyle({.Bold = true});
  }

  gui::Label& title = Create<gui::Label>();  // bold, fixed size, 58 high
  gui::Label& note = Create<gui::Label>();   // bold, sizes itself
  gui::Bevel& bevel = Create<gui::Bevel>();
  gui::Label& step = Create<gui::Label>();      // window font, fixed size, 13 high
  gui::Label& tiny = Create<gui::Label>();      // own -11 font, fixed size, 11 high
  gui::Label& small = Create<gui::Label>();     // "Small Fonts"
  gui::Button& update = Create<gui::Button>();  // bold
  gui::Label& link = Create<gui::Label>();      // blue underlined Arial -11
  gui::Button& ok = Create<gui::Button>();      // window font
  gui::Timer& timer = Create<gui::Timer>();
};

}  // namespace n5::testing
