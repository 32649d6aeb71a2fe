#pragma once
// A live application with a main form and a DialogsEx unit, and helpers that
// read back what a message dialog holds.
#include "GuiTestSupport.h"
#include "gui/ApplicationEvents.h"
#include "gui/Button.h"
#include "gui/Form.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/Panel.h"
#include "ui/DialogsEx.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace n5 {
inline void PrintTo(const Bounds& b, std::ostream* out) {
  *out << "{" << b.Left << ", " << b.Top << ", " << b.Width << " x " << b.Height << "}";
}
}  // namespace n5

namespace n5::testing {

// Texts longer than any width a dialog wraps them to.
inline constexpr wchar_t kLongHeadline[] =
    L"The attachment needs a new identity before the chip vendor's driver fits it";
inline constexpr wchar_t kLongBody[] =
    L"Keep the attachment plugged in while it is re-programmed and reset, so that the chip vendor's signed "
    L"driver fits it afterwards. The window says when it is done; until then nothing else needs doing, "
    L"and a second attachment plugged in meanwhile is left alone until this one is finished.";

class DialogTest : public ::testing::Test {
 protected:
  DialogTest();

  // The unit as the program makes it, from the Windows version and thread locale
  // of this prefix; majorVersion overrides the version read.
  DialogsExSettings Settings(DWORD majorVersion = 0);

  gui::Application app;
  gui::testing::ErrorReports reports{app};
  gui::Form main;  // the application's main form, so that no dialog is
  int updateFormsCalls = 0;
  gui::Form* lastFormAtUpdate = nullptr;
  std::vector<gui::Form*> altKeyForms;
  DialogsEx dialogs{Settings()};
};

// The dialog units of a font, measured here without the dialog's code.
DialogUnits UnitsOf(const gui::Font& font);
// DrawTextW with DT_CALCRECT in a box of the given width (0: single line).
SIZE Measure(const gui::Font& font, const std::wstring& text, int count, int boxWidth, UINT flags);

gui::Button* ButtonNamed(gui::Form& form, const wchar_t* name);
std::vector<gui::Button*> ButtonsOf(gui::Form& form);
// Where a control sits in its parent's client area.
Bounds BoundsOf(const gui::Control& control);

// The clipboard's Unicode text ("" when it holds none); SetClipboardText puts one there.
std::wstring ClipboardText();
void SetClipboardText(const std::wstring& text);

// The thread's key state says these modifiers are held, while this lives.
class HeldModifiers {
 public:
  HeldModifiers(bool ctrl, bool shift, bool alt);
  HeldModifiers(const HeldModifiers&) = delete;
  HeldModifiers& operator=(const HeldModifiers&) = delete;
  ~HeldModifiers();
};

// Posts a key-down at a window as the keyboard would send it with the given
// modifiers held, and handles what follows (idle processing included).
void PressKey(gui::Application& app, HWND target, WORD key, bool ctrl, bool shift, bool alt);
void PostKeyDown(HWND target, WORD key, bool ctrl, bool alt);

// Runs one step at each idle moment while a message dialog is on screen. Each
// step is followed by a posted null message, so the modal loop never waits for
// input; after the last step the dialog is closed, so a test never hangs.
class DialogDriver {
 public:
  using Step = std::function<void(TMessageFormEx& dialog)>;
  explicit DialogDriver(std::vector<Step> steps);
  int StepsRun() const noexcept { return next_; }

 private:
  gui::ApplicationEvents events_;
  std::vector<Step> steps_;
  int next_ = 0;
};

TMessageFormEx* OpenDialog();

}  // namespace n5::testing
