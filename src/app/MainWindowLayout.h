/*
 * Describes the main window as data: the caption, the client size and the rows that CreateControls
 * turns into labels, bevels and buttons. Each row gives a kind, bounds, text and font, and names
 * other fields only where they differ from the defaults. The missing-initializer warning is
 * silenced around the table because of that. Row names must equal the names the window resolves,
 * and each row's kind must match the member type that looks it up.
 */
#pragma once
// The main window as designed: one row per control, in the order of the design
// table, so that a reviewer can hold the two side by side. Coordinates in pixels
// at 96 dots per inch.
#include <cstdint>

namespace n5 {

// Becomes gui::Label, gui::Bevel or gui::Button; only labels use the wrap, alignment and autoSize
// fields, and only buttons use cancel.
enum class ControlKind { Label, Bevel, Button };

// Window: the window's font. Bold: "MS Sans Serif", -11, bold. Link: "Arial",
// -11, blue, underlined.
enum class FontKind { Window, Bold, Link };

// Parent leaves the colour as inherited; Red backs the plug-in prompt and Lime the completion
// label.
enum class Background { Parent, Red, Lime };

// Every field after font has a default, so a row may stop at font.
struct ControlRow {
  // Must be unique and equal to the name the window passes to Find, e.g. Button1.
  const wchar_t* name;
  ControlKind kind;
  // Left and top are offsets inside the client area; with autoSize the final width and height
  // follow the text instead.
  int left, top, width, height;
  const wchar_t* text;  // nullptr: filled in at run time (the support address)
  // Text and font have no defaults, so every row gives both; an empty text leaves the bevels and
  // Label3 blank.
  FontKind font;
  Background background = Background::Parent;
  bool autoSize = false;   // labels: sizes itself to its text
  bool wordWrap = false;
  bool centred = false;    // horizontally
  bool vCentred = false;   // vertically, in the label's box
  // LabelPlugin and LabelComplete start hidden; Button1 and both re-install buttons start
  // disabled.
  bool hidden = false;     // at start
  bool disabled = false;   // at start
  // -1 leaves the tab order untouched; the buttons use 0 to 3, so Update now comes first and OK
  // second.
  int tabOrder = -1;       // buttons
  // Only the OK button sets it.
  bool cancel = false;     // pressed by Esc
  bool handCursor = false;
};

// Also the application's title, and the start of the window caption, to which FormCreate adds " -
// v" and the version.
inline constexpr wchar_t kMainWindowDesignCaption[] = L"N5 attachment update utility";
// All rows fit: the widest, Label8, ends at 20 + 435 = 455 and the lowest, Label9, at 510 + 14 =
// 524, inside 474 by 540.
inline constexpr int kMainWindowClientWidth = 474;
inline constexpr int kMainWindowClientHeight = 540;

// The Label2 row's text, wrapped inside that row's 418 by 46 box.
inline constexpr wchar_t kLabel2Text[] =
    L"2/  The \"New Hardware wizard\" might pop up.  This won't happen on computers that have had the drivers "
    L"installed prior.  Install the drivers from the location shown below.";

// A row names only what differs from a plain, visible, enabled control.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
// clang-format off
inline constexpr ControlRow kMainWindowLayout[] = {
  {.name = L"LabelTitle", .kind = ControlKind::Label, .left = 18, .top = 6, .width = 415, .height = 58,
   .text = L"This utility will update the Bathycorder N5 attachment, so that it can use standard 'signed drivers'.  This change is needed to run on 64 bit OS, or a Mac OSX computer",
   .font = FontKind::Bold, .wordWrap = true, .vCentred = true},
  {.name = L"Label7", .kind = ControlKind::Label, .left = 49, .top = 67, .width = 339, .height = 13,
   .text = L"NOTE: this procedure will only work from a 32 bit computer!", .font = FontKind::Bold, .autoSize = true},
  {.name = L"Bevel1", .kind = ControlKind::Bevel, .left = 20, .top = 89, .width = 430, .height = 10, .text = L"",
   .font = FontKind::Window},
  {.name = L"Label10", .kind = ControlKind::Label, .left = 23, .top = 103, .width = 63, .height = 13,
   .text = L"Procedure:", .font = FontKind::Bold, .autoSize = true},
  {.name = L"Label1", .kind = ControlKind::Label, .left = 22, .top = 131, .width = 250, .height = 13,
   .text = L"1/  Plug in the USB and attachment to this computer.", .font = FontKind::Window, .autoSize = true},
  {.name = L"Label2", .kind = ControlKind::Label, .left = 22, .top = 153, .width = 418, .height = 46,
   .text = kLabel2Text, .font = FontKind::Window, .wordWrap = true, .vCentred = true},
  {.name = L"Label8", .kind = ControlKind::Label, .left = 20, .top = 201, .width = 435, .height = 29,
   .text = L"Label8", .font = FontKind::Bold, .wordWrap = true, .centred = true, .vCentred = true},
  {.name = L"Label4", .kind = ControlKind::Label, .left = 22, .top = 242, .width = 349, .height = 13,
   .text = L"3/  After the install above completes (if required) - press the update button.",
   .font = FontKind::Window, .autoSize = true},
  {.name = L"Button1", .kind = ControlKind::Button, .left = 32, .top = 271, .width = 100, .height = 25,
   .text = L"Update now", .font = FontKind::Bold, .disabled = true, .tabOrder = 0},
  {.name = L"LabelPlugin", .kind = ControlKind::Label, .left = 142, .top = 274, .width = 100, .height = 20,
   .text = L"Plug in the USB", .font = FontKind::Bold, .background = Background::Red, .centred = true,
   .vCentred = true, .hidden = true},
  {.name = L"LabelComplete", .kind = ControlKind::Label, .left = 266, .top = 269, .width = 147, .height = 35,
   .text = L"Update complete - this attachment is OK", .font = FontKind::Bold, .background = Background::Lime,
   .wordWrap = true, .centred = true, .vCentred = true, .hidden = true},
  {.name = L"Label5", .kind = ControlKind::Label, .left = 22, .top = 316, .width = 419, .height = 38,
   .text = L"4/  The Hardware wizard will re-appear.  If this computer will be used again to communicate with the N5, then repeat the driver install procedure.",
   .font = FontKind::Window, .wordWrap = true},
  {.name = L"Label6", .kind = ControlKind::Label, .left = 22, .top = 360, .width = 415, .height = 34,
   .text = L"5/  The update is complete.  Now return to the 64 bit OS, or Mac OSX, and complete the driver install on that computer.",
   .font = FontKind::Window, .wordWrap = true},
  {.name = L"Bevel2", .kind = ControlKind::Bevel, .left = 20, .top = 406, .width = 430, .height = 12, .text = L"",
   .font = FontKind::Window},
  {.name = L"Label11", .kind = ControlKind::Label, .left = 34, .top = 423, .width = 164, .height = 40,
   .text = L"These buttons are not normally needed.  Use them only if having trouble with the above.",
   .font = FontKind::Window, .wordWrap = true, .centred = true},
  {.name = L"Button61", .kind = ControlKind::Button, .left = 221, .top = 433, .width = 110, .height = 25,
   .text = L"Re-Install driver 61", .font = FontKind::Window, .disabled = true, .tabOrder = 2},
  {.name = L"Button62", .kind = ControlKind::Button, .left = 337, .top = 433, .width = 110, .height = 25,
   .text = L"Re-Install driver 62", .font = FontKind::Window, .disabled = true, .tabOrder = 3},
  {.name = L"Bevel3", .kind = ControlKind::Bevel, .left = 20, .top = 476, .width = 430, .height = 12, .text = L"",
   .font = FontKind::Window},
  {.name = L"Label3", .kind = ControlKind::Label, .left = 26, .top = 491, .width = 233, .height = 13, .text = L"",
   .font = FontKind::Window, .autoSize = true},
  {.name = L"Label9", .kind = ControlKind::Label, .left = 65, .top = 510, .width = 134, .height = 14,
   .text = nullptr, .font = FontKind::Link, .autoSize = true, .handCursor = true},
  {.name = L"Button2", .kind = ControlKind::Button, .left = 362, .top = 497, .width = 75, .height = 25,
   .text = L"OK", .font = FontKind::Window, .tabOrder = 1, .cancel = true},
};
// clang-format on
#pragma GCC diagnostic pop

inline constexpr unsigned kTimerInterval = 1000;

}  // namespace n5
