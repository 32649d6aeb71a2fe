/*
 * Builds the main window from the design table, wires its event handlers and prepares the driver
 * folder when the form is created. The constructor sets the form's own properties and calls
 * CreateControls, which makes one control per row and resolves the named member pointers. It then
 * hooks OnCreate to FormCreate. FormCreate puts the program's version into the caption, picks a
 * download or temporary folder, creates the driver folder below it and extracts the driver package
 * and library. Dialogs, shell calls and folder lookups all go through the MainWindowUnits that the
 * program entry passes in.
 */
#include "app/MainWindow.h"

#include <shellapi.h>

#include "core/Errors.h"
#include "core/Text.h"
#include "driver/N5_USB.h"
#include "gui/Application.h"
#include "ui/Utils.h"
#include "ui/VersnInf.h"
#include "vavede/SiCP210x.h"
#include "win/DllSearch.h"
#include "win/Files.h"

namespace n5 {
namespace {

// It ends in a backslash, so the driver folder built from it does too.
constexpr wchar_t kDriverFolderName[] = L"N5_USB_Driver\\";
// Field index given to TVerInfoRes::ReadVersionField for the version shown in the caption.
constexpr int kProductVersionField = 9;

// Window leaves the font untouched, and CreateControls never calls this for Window rows because
// they keep following the window's font.
void ApplyFont(gui::Font& font, FontKind kind) {
  switch (kind) {
    case FontKind::Window:
      return;
    case FontKind::Bold:
      font.SetName(L"MS Sans Serif");
      font.SetHeight(-11);
      font.SetStyle(gui::FontStyles{.Bold = true});
      font.SetColor(gui::Color::WindowText());
      return;
    case FontKind::Link:
      font.SetName(L"Arial");
      font.SetHeight(-11);
      font.SetStyle(gui::FontStyles{.Underline = true});
      font.SetColor(gui::Color::Blue());
      return;
  }
}

}  // namespace

// Has no owner window, so it can appear while the main window is not usable, as when FormCreate
// finds no base folder.
void ShowSystemErrorBox(const std::wstring& text, const std::wstring& caption) {
  ::MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
}

// Used as OpenAddress; Label9Click gives it a mailto address, which the shell passes to whatever
// handles that scheme.
void OpenWithShell(HWND owner, const std::wstring& address) {
  // The normal show command: the user asked to see the mail program.
  ::ShellExecuteW(owner, L"open", address.c_str(), L"", L"", SW_SHOWNORMAL);
}

// Controls are created before the message handler and OnCreate are set, and FormCreate, reached
// through OnCreate, relies on Label8 and the other pointers that CreateControls fills.
TFFlashN5::TFFlashN5(MainWindowUnits units) : gui::Form(L"TFFlashN5"), units_(std::move(units)) {
  SetName(L"FFlashN5");
  SetCaption(kMainWindowDesignCaption);
  SetBorderStyle(gui::BorderStyle::Single);
  SetBorderIcons(gui::BorderIcons{.SystemMenu = true, .Minimize = false, .Maximize = false});
  SetPosition(gui::FormPosition::Default);
  SetColor(gui::Color::BtnFace());
  Font().SetName(L"MS Sans Serif");
  Font().SetHeight(-11);
  Font().SetColor(gui::Color::WindowText());
  SetClientWidth(kMainWindowClientWidth);
  SetClientHeight(kMainWindowClientHeight);
  CreateControls();
  SetMessageHandler(WM_VAVEDEMENT_OK, [this](gui::Message&) { WMVavedementOK(); });
  OnCreate = [this](gui::Component& sender) { FormCreate(sender); };
}

// Rows are handled in table order, so the order in which controls are created follows
// kMainWindowLayout.
void TFFlashN5::CreateControls() {
  for (const ControlRow& row : kMainWindowLayout) {
    gui::Control* control = nullptr;
    switch (row.kind) {
      case ControlKind::Label: {
        auto& label = Create<gui::Label>();
        // Auto-size stays off while bounds, font and text go in, so the table's width and height
        // hold until a row's autoSize turns it on.
        label.SetAutoSize(false);
        // Texts are shown as they are: an "&" in a folder path is no accelerator.
        label.SetShowAccelChar(false);
        label.SetWordWrap(row.wordWrap);
        label.SetAlignment(row.centred ? gui::Alignment::Center : gui::Alignment::Left);
        label.SetLayout(row.vCentred ? gui::TextLayout::Center : gui::TextLayout::Top);
        control = &label;
        break;
      }
      case ControlKind::Bevel:
        control = &Create<gui::Bevel>();
        break;
      case ControlKind::Button: {
        auto& button = Create<gui::Button>();
        button.SetCancel(row.cancel);
        control = &button;
        break;
      }
    }
    // Must match the name looked up with Find below, or that member pointer is not this control.
    control->SetName(row.name);
    control->SetParent(this);
    control->SetBounds(row.left, row.top, row.width, row.height);
    // A null text stands for the support address (the Label9 row); FormCreate later replaces
    // Label8's design text with the driver folder path.
    control->SetCaption(row.text != nullptr ? row.text : units_.SupportAddress);
    // Bold and Link rows stop following the window's font before ApplyFont sets their own.
    if (row.font != FontKind::Window) {
      control->SetParentFont(false);
      ApplyFont(control->Font(), row.font);
    }
    if (row.background == Background::Red) control->SetColor(gui::Color::Red());
    if (row.background == Background::Lime) control->SetColor(gui::Color::Lime());
    if (row.handCursor) control->SetCursor(gui::Cursor::HandPoint);
    if (row.hidden) control->SetVisible(false);
    if (row.disabled) control->SetEnabled(false);
    // Only button rows set tabOrder and only label rows set autoSize, so this cast and the next
    // match the control made for the row; a new row must keep that pairing.
    if (row.tabOrder >= 0) static_cast<gui::WinControl*>(control)->SetTabOrder(row.tabOrder);
    // Sizing to the text comes last, once font and text are final.
    if (row.autoSize) static_cast<gui::Label*>(control)->SetAutoSize(true);
  }

  // The timer is not in the table; it ticks every kTimerInterval into TimerTimer.
  Timer = &Create<gui::Timer>();
  Timer->SetName(L"Timer");
  Timer->SetInterval(kTimerInterval);
  Timer->OnTimer = [this](gui::Component& sender) { TimerTimer(sender); };

  // Find casts without checking the kind, so each name here must belong to a row of the matching
  // ControlKind.
  Label1 = Find<gui::Label>(L"Label1");
  LabelTitle = Find<gui::Label>(L"LabelTitle");
  Label2 = Find<gui::Label>(L"Label2");
  Bevel1 = Find<gui::Bevel>(L"Bevel1");
  Label4 = Find<gui::Label>(L"Label4");
  Button1 = Find<gui::Button>(L"Button1");
  Label5 = Find<gui::Label>(L"Label5");
  Label6 = Find<gui::Label>(L"Label6");
  Label8 = Find<gui::Label>(L"Label8");
  LabelComplete = Find<gui::Label>(L"LabelComplete");
  LabelPlugin = Find<gui::Label>(L"LabelPlugin");
  Bevel3 = Find<gui::Bevel>(L"Bevel3");
  Button2 = Find<gui::Button>(L"Button2");
  Label3 = Find<gui::Label>(L"Label3");
  Label9 = Find<gui::Label>(L"Label9");
  Label10 = Find<gui::Label>(L"Label10");
  Button61 = Find<gui::Button>(L"Button61");
  Button62 = Find<gui::Button>(L"Button62");
  Label7 = Find<gui::Label>(L"Label7");
  Label11 = Find<gui::Label>(L"Label11");
  Bevel2 = Find<gui::Bevel>(L"Bevel2");

  // Only these five controls react to clicks; Label9 acts as the support link, shown by its Link
  // font and hand cursor.
  Button1->OnClick = [this](gui::Component& sender) { Button1Click(sender); };
  Button2->OnClick = [this](gui::Component& sender) { Button2Click(sender); };
  Label9->OnClick = [this](gui::Component& sender) { Label9Click(sender); };
  Button61->OnClick = [this](gui::Component& sender) { Button61Click(sender); };
  Button62->OnClick = [this](gui::Component& sender) { Button62Click(sender); };
}

template <typename T>
T* TFFlashN5::Find(const wchar_t* name) {
  return static_cast<T*>(FindComponent(name));
}

void TFFlashN5::FormCreate(gui::Component&) {
  {
    // The reader exists only inside this block and gets the locale's decimal separator for the
    // version text, so the caption becomes the design caption, then " - v", then the version read.
    TVerInfoRes reader(units_.Locale.DecimalSeparator);
    const std::wstring version = reader.ReadVersionField(win::ProgramFilePath(), kProductVersionField);
    SetCaption(Caption() + L" - v" + version);
  }

  // Vista or later uses the folder from Folders.DownloadFolder and older systems the temporary
  // folder; either may come back empty.
  std::wstring base = units_.Version.IsVistaOrLater() ? units_.Folders.DownloadFolder() : units_.TempFolder();
  // With no base folder the driver folder is never set, nothing is extracted, and Label8 keeps its
  // design text.
  if (base.empty()) {
    units_.SystemErrorBox(L"Cannot get a temp file", L"File error");
    return;
  }
  units_.Usb.SetDriverFolder(WithTrailingBackslash(base) + kDriverFolderName);
  // The folder is created before extraction writes into it, and Label8 shows its path in long
  // form.
  win::ForceDirectories(units_.Usb.DriverFolder());
  Label8->SetCaption(Utils::LongPathForm(units_.Usb.DriverFolder()));
  units_.Usb.Package().ExtractDriverPackage();

  // Without a temporary folder there is nowhere to put the library; the driver
  // package above is complete without it.
  const std::wstring temp = units_.TempFolder();
  // On Vista or later the base is the download folder, so the library goes to a separate
  // N5_USB_Driver folder under the temporary folder; on older systems both land in the same
  // folder.
  if (!temp.empty()) units_.Usb.Package().ExtractUsbXpressLibrary(WithTrailingBackslash(temp) + kDriverFolderName);
}

// IsWow64Process is looked up at run time, so a system without it reports false; the result is
// true only when the function exists, the call succeeds and it reports the process as running
// under WOW64.
bool TFFlashN5::Is64BitOS() const {
  using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
  const auto isWow64Process = win::ProcAddress<IsWow64ProcessFn>(::GetModuleHandleA("kernel32"), "IsWow64Process");
  BOOL wow64 = FALSE;
  return isWow64Process != nullptr && isWow64Process(::GetCurrentProcess(), &wow64) && wow64;
}

// Does nothing unless Is64BitOS is true; otherwise it beeps and shows an error dialog 10 pixels
// right of and 50 below the window's top-left corner. When that dialog closes, it asks the
// application to terminate.
void TFFlashN5::Check64BitOS() {
  if (!Is64BitOS()) return;
  // Ticks go on inside the dialog's loop; they must not reach the gate again.
  Timer->SetTag(Timer->Tag() + 1);
  ::MessageBeep(0);
  units_.ShowMessageAt(
      L"Cannot perform this task|This computer has a 64 bit OS.  This update utility must be used on a 32 bit OS."
      L"\r\n\r\nIt cannot perform the attachment update to 64 bit standard, on a 64 bit OS.",
      MsgDlgType::Error, kMbOK, 0, Left() + 10, Top() + 50);
  gui::Application::Instance().Terminate();
}

// Button2's cancel flag in the layout makes Esc do the same.
void TFFlashN5::Button2Click(gui::Component&) { Close(); }

// For a caption a@b the address becomes mailto:a@b?subject=N5%20flash%20utility%20program, with
// %20 standing for each space of the subject.
void TFFlashN5::Label9Click(gui::Component&) {
  units_.OpenAddress(Handle(), L"mailto:" + Label9->Caption() + L"?subject=N5%20flash%20utility%20program");
}

}  // namespace n5
