#pragma once
// The message dialog (unit DialogsEx): a modal form built at run time with a
// system icon, a caption in the user's language, a message text split into a
// headline and a body, and a row of buttons. The Vista layout (Windows 6 and
// later) shows the headline in a larger blue font above the body and the buttons
// right-aligned on a strip along the bottom; the classic layout shows the body
// alone with the buttons centred below it. Ctrl+C copies the dialog's text.
#include "gui/Form.h"
#include "ui/DialogLayout.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace n5 {

class VistaAccAltKeyUnit;

namespace gui {
class Canvas;
class Label;
class Panel;
}  // namespace gui

// What the dialog needs of the Alt-key accelerator module (the single
// TVistaAccelAltKey). Either may be empty.
struct AltKeyHooks {
  // Hooks every form on screen that has no hook yet.
  std::function<void()> UpdateForms;
  // Marks a form whose accelerator underlines are to be repainted.
  std::function<void(gui::Form& form)> AltKeyPressed;
};

// Hooks to the single TVistaAccelAltKey of the unit, which must outlive them.
AltKeyHooks VistaAccelAltKeyHooks(VistaAccAltKeyUnit& unit);

class TMessageFormEx : public gui::Form {
 public:
  // Takes the system's message font (the framework's default font when that
  // cannot be read) and has the Alt-key module hook the new form.
  explicit TMessageFormEx(AltKeyHooks altKey);

  // The label "Message": the headline in the Vista layout, the body in the classic one.
  gui::Label* Message() const noexcept { return message_; }
  // The label "Description" with the body, and the button strip "Panel": Vista layout only.
  gui::Label* Description() const noexcept { return description_; }
  gui::Panel* Panel() const noexcept { return panel_; }

  // Puts the caption, the message and the buttons' captions on the clipboard as
  // Unicode text. Throws n5::Exception("Cannot open clipboard") when the
  // clipboard is held by someone else.
  void CopyDialogText();

 private:
  friend class DialogsEx;
  // Ctrl+C copies; any key with Alt held asks for the accelerators to be repainted.
  void MessageKeyDown(WORD key, gui::ShiftState shift);

  AltKeyHooks altKey_;
  gui::Label* message_ = nullptr;
  gui::Label* description_ = nullptr;
  gui::Panel* panel_ = nullptr;
};

// Measures "A".."Z" followed by "a".."z" in the canvas font: the average letter
// width (integer division by 52) and the text height.
DialogUnits MeasureDialogUnits(const gui::Canvas& canvas);

// The size of a message text wrapped to boxWidth in the canvas font. The count
// includes the terminating NUL, as the dialog has always measured.
TextSize MeasureMessageText(const gui::Canvas& canvas, const std::wstring& text, int boxWidth, UINT extraFlags = 0);

// The values the program read at start-up that decide the dialog's layout and language.
struct DialogsExSettings {
  DWORD WindowsMajorVersion = 0;  // 6 and later: the Vista layout
  unsigned PrimaryLanguage = 9;   // of the thread locale (ThreadLocaleInfo::PrimaryLanguage)
  HINSTANCE Instance = nullptr;   // the module holding the dialog strings; nullptr: the program
  AltKeyHooks AltKey{};           // empty: no Alt-key module
};

// The unit's state. The program entry makes it at start-up and frees it at exit;
// the button-width cache lives with it, that is for the whole run.
class DialogsEx {
 public:
  // The unit's start-up: registers the window messages of the common-dialog base
  // TCommonDialogEx ("commdlg_help", "commdlg_FindReplace") and adds its global
  // atom "WndProcPtr<instance><thread id>". The destructor deletes the atom.
  explicit DialogsEx(DialogsExSettings settings);
  DialogsEx(const DialogsEx&) = delete;
  DialogsEx& operator=(const DialogsEx&) = delete;
  ~DialogsEx();

  // Shows a message modally with its outer top-left corner at (left, top); a
  // negative coordinate keeps the centred value, both negative centre the dialog
  // on the screen. Returns the modal result of the button pressed, or 2 (Cancel)
  // when the dialog is closed by its close box.
  int ShowMessageAt(const std::wstring& messageText, MsgDlgType dialogType, std::uint16_t buttons,
                    std::int32_t helpContext, std::int32_t left, std::int32_t top);
  int ShowMessageAtHelp(const std::wstring& messageText, MsgDlgType dialogType, std::uint16_t buttons,
                        std::int32_t helpContext, std::int32_t left, std::int32_t top,
                        const std::wstring& helpFileName);

  // The dialog, built and centred on the screen but not shown. Throws
  // n5::Exception for a dialog type outside 0 to 4.
  std::unique_ptr<TMessageFormEx> BuildMessageForm(const std::wstring& messageText, MsgDlgType dialogType,
                                                   std::uint16_t buttons);

  // 0 to 9, from the primary language read at start-up (0, English, for any other).
  int MessageLanguageIndex() const;
  // String resource id of the program; empty for id 0 and for a missing string.
  std::wstring LoadLangString(unsigned id) const;

  bool VistaLayout() const noexcept { return settings_.WindowsMajorVersion >= 6; }
  ButtonWidthCache& ButtonWidths() noexcept { return buttonWidths_; }

  UINT HelpMessage() const noexcept { return helpMessage_; }
  UINT FindMessage() const noexcept { return findMessage_; }
  ATOM WndProcPtrAtom() const noexcept { return wndProcPtrAtom_; }
  // "WndProcPtr" followed by the instance handle and the thread id, 8 upper-case hex digits each.
  static std::wstring WndProcPtrAtomName(HINSTANCE instance, DWORD threadId);

 private:
  DialogsExSettings settings_;
  ButtonWidthCache buttonWidths_;
  UINT helpMessage_ = 0;
  UINT findMessage_ = 0;
  ATOM wndProcPtrAtom_ = 0;
};

}  // namespace n5
