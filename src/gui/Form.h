#pragma once
// A top-level window owned by the application window. Its window is made when
// first needed (shown, or its Handle asked for), so that everything set before
// goes into one CreateWindowEx; it starts hidden. Forms are listed on the Screen in
// creation order, and the first one becomes the application's MainForm.
//
// Keyboard: with KeyPreview on, OnKeyDown sees the keys aimed at the form's
// controls first (setting key to 0 swallows one); Tab moves the focus, Enter
// presses the focused button or else the default button, Esc the cancel button.
#include "gui/Canvas.h"
#include "gui/WinControl.h"

#include <functional>
#include <memory>
#include <string>

namespace n5::gui {

class Button;

enum class BorderStyle { None, Single, Sizeable, Dialog };
struct BorderIcons {
  bool SystemMenu = true;
  bool Minimize = true;
  bool Maximize = true;
  bool operator==(const BorderIcons&) const = default;
};
// Default: where the windowing system puts a new window (unless Left/Top are
// set; until the window is made they read CW_USEDEFAULT). ScreenCenter:
// centred on the screen each time it is shown.
enum class FormPosition { Default, ScreenCenter };

struct ShiftState {
  bool Shift = false;
  bool Alt = false;
  bool Ctrl = false;
  bool operator==(const ShiftState&) const = default;
  static ShiftState Current();  // from the keyboard state of the message being handled
};
using KeyEvent = std::function<void(Component& sender, WORD& key, ShiftState shift)>;

class Form : public WinControl {
 public:
  // windowClassName: the window class the form registers and uses.
  explicit Form(std::wstring windowClassName = L"N5Form");
  ~Form() override;

  int ClientWidth() const;
  void SetClientWidth(int width);
  int ClientHeight() const;
  void SetClientHeight(int height);
  gui::BorderStyle BorderStyle() const noexcept { return borderStyle_; }
  void SetBorderStyle(gui::BorderStyle style);
  gui::BorderIcons BorderIcons() const noexcept { return borderIcons_; }
  void SetBorderIcons(gui::BorderIcons icons);
  FormPosition Position() const noexcept { return position_; }
  void SetPosition(FormPosition position) noexcept { position_ = position; }

  bool KeyPreview() const noexcept { return keyPreview_; }
  void SetKeyPreview(bool keyPreview) noexcept { keyPreview_ = keyPreview; }
  KeyEvent OnKeyDown;
  // The creation handler; CreateForm runs it once the form is fully built. An
  // error in it goes to the error report and the form still opens.
  NotifyEvent OnCreate;
  void DoCreate();

  // Shows (and activates) or hides the form; either way the form's window
  // procedure chain then gets kCmShowingChanged.
  void SetVisible(bool visible) override;
  // Shows the form modally and returns its ModalResult: a button's modal result,
  // or kMrCancel (2) from the close box, Close or the application terminating.
  int ShowModal();
  bool Modal() const noexcept { return modal_; }
  int ModalResult() const noexcept { return modalResult_; }
  void SetModalResult(int result) noexcept { modalResult_ = result; }
  // A modal form ends with kMrCancel; the main form ends the application;
  // any other form hides.
  void Close();

  gui::Canvas& Canvas() noexcept { return canvas_; }
  int HelpContext() const noexcept { return helpContext_; }
  void SetHelpContext(int context) noexcept { helpContext_ = context; }
  const std::wstring& HelpFile() const noexcept { return helpFile_; }
  void SetHelpFile(std::wstring file) { helpFile_ = std::move(file); }

  // The control that gets the focus when the form is activated (else the first
  // in tab order).
  WinControl* ActiveControl() const;
  void SetActiveControl(WinControl* control);
  // The first visible, enabled button of the form with Default (Cancel) set.
  Button* DefaultButton();
  Button* CancelButton();

  // Called by the message loop for a key-down aimed at this form or its controls.
  void KeyDown(WORD& key, ShiftState shift, bool aimedAtForm);

 protected:
  void FillCreateParams(CreateParams& params) override;
  void HandleNeeded() override;
  RECT ClientRect() const override;
  void UpdateBoundsFromWindow() override;
  void WndProc(Message& message) override;
  bool DialogCommand(WORD id) override;
  void VisibleChanged() override {}

 private:
  // What the frame of the current border style and icons adds to the client area.
  SIZE FrameSize() const;
  void ApplyStyles(const RECT& client);
  void RestoreFocus();
  void CentreOnScreen();
  Button* FindButton(const std::function<bool(const Button&)>& match);

  std::wstring className_;
  bool windowMade_ = false;
  gui::Canvas canvas_;
  gui::BorderStyle borderStyle_ = gui::BorderStyle::Sizeable;
  gui::BorderIcons borderIcons_;
  FormPosition position_ = FormPosition::Default;
  bool keyPreview_ = false;
  bool modal_ = false;
  int modalResult_ = kMrNone;
  int helpContext_ = 0;
  std::wstring helpFile_;
  HWND activeControl_ = nullptr;
  HWND savedFocus_ = nullptr;
};

// Makes a form and runs its creation handler, as the framework does for every form.
template <typename T, typename... Args>
std::unique_ptr<T> CreateForm(Args&&... args) {
  auto form = std::make_unique<T>(std::forward<Args>(args)...);
  form->DoCreate();
  return form;
}

}  // namespace n5::gui
