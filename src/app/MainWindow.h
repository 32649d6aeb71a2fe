#pragma once
// The main window: the procedure with the driver folder's path, the status of
// the attachment, the update and re-install buttons, and the support link.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "app/MainWindowLayout.h"
#include "gui/Bevel.h"
#include "gui/Button.h"
#include "gui/Form.h"
#include "gui/Label.h"
#include "gui/Timer.h"
#include "ui/DialogLayout.h"
#include "ui/ThreadLocale.h"
#include "win/WindowsVersion.h"

namespace n5 {

class N5_USB;
class SiCP210x;
class Utils;

// Posted by the status monitor to itself when the attachment first answers as 0xEA61.
inline constexpr UINT WM_VAVEDEMENT_OK = WM_USER + 1;

// What the window works with, made by the program entry before the window.
struct MainWindowUnits {
  N5_USB& Usb;
  SiCP210x& Library;
  const Utils& Folders;
  win::WindowsVersion Version;
  ThreadLocaleInfo Locale;
  std::wstring SupportAddress;
  // The message dialog; returns the modal result.
  std::function<int(const std::wstring& text, MsgDlgType type, std::uint16_t buttons, std::int32_t helpContext,
                    std::int32_t left, std::int32_t top)>
      ShowMessageAt;
  // The user's temporary folder with a trailing backslash, or empty.
  std::function<std::wstring()> TempFolder;
  // The plain system message box for the one error that comes before the window.
  std::function<void(const std::wstring& text, const std::wstring& caption)> SystemErrorBox;
  // Hands an address ("mailto:...") to the shell.
  std::function<void(HWND owner, const std::wstring& address)> OpenAddress;
};

// The defaults of the program: MessageBoxW and ShellExecuteW.
void ShowSystemErrorBox(const std::wstring& text, const std::wstring& caption);
void OpenWithShell(HWND owner, const std::wstring& address);

class TFFlashN5 : public gui::Form {
 public:
  explicit TFFlashN5(MainWindowUnits units);

  // The components, as the window declares them.
  gui::Label* Label1 = nullptr;
  gui::Label* LabelTitle = nullptr;
  gui::Label* Label2 = nullptr;
  gui::Bevel* Bevel1 = nullptr;
  gui::Label* Label4 = nullptr;
  gui::Button* Button1 = nullptr;
  gui::Label* Label5 = nullptr;
  gui::Label* Label6 = nullptr;
  gui::Label* Label8 = nullptr;
  gui::Timer* Timer = nullptr;
  gui::Label* LabelComplete = nullptr;
  gui::Label* LabelPlugin = nullptr;
  gui::Bevel* Bevel3 = nullptr;
  gui::Button* Button2 = nullptr;
  gui::Label* Label3 = nullptr;
  gui::Label* Label9 = nullptr;
  gui::Label* Label10 = nullptr;
  gui::Button* Button61 = nullptr;
  gui::Button* Button62 = nullptr;
  gui::Label* Label7 = nullptr;
  gui::Label* Label11 = nullptr;
  gui::Bevel* Bevel2 = nullptr;

  void TimerTimer(gui::Component& sender);
  void FormCreate(gui::Component& sender);
  void Button1Click(gui::Component& sender);
  void Button2Click(gui::Component& sender);
  void Label9Click(gui::Component& sender);
  void Button61Click(gui::Component& sender);
  void Button62Click(gui::Component& sender);
  void WMVavedementOK();

 private:
  void CreateControls();
  template <typename T>
  T* Find(const wchar_t* name);
  bool Is64BitOS() const;
  void Check64BitOS();
  void Tick();
  void ReinstallDriver(std::uint16_t productId);

  MainWindowUnits units_;
  // The text of the last error a tick raised; the same error again is not
  // shown again while it lasts.
  std::wstring lastTickError_;
};

}  // namespace n5
