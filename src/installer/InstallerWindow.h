#pragma once
// The installer's own small window: what is installed, the step under way, and
// the outcome in words, with a Close button that only works once there is an outcome.
#include "installer/InstallDriver.h"
#include "win/Handles.h"

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace n5::installer {

class InstallerWindow {
 public:
  // Messages another thread may post to the window: wParam is an InstallStep.
  static constexpr UINT kStepMessage = WM_APP + 1;

  enum ControlId : int {
    kHardwareIdText = 101,
    kInfPathText = 102,
    kStatusText = 103,
    kDetailText = 104,
    kCloseButton = IDOK,
  };

  explicit InstallerWindow(HINSTANCE instance);
  InstallerWindow(const InstallerWindow&) = delete;
  InstallerWindow& operator=(const InstallerWindow&) = delete;
  ~InstallerWindow();

  // Shows the window at (x, y), kept on the screen; centred without a position.
  bool Create(std::optional<int> x, std::optional<int> y);
  // Null once the window has been closed.
  HWND Handle() const noexcept { return window_.Get(); }

  void ShowWhat(const std::wstring& hardwareId, const std::wstring& infPath);
  void ShowStep(std::wstring_view text);
  // Enables Close; with closeAfterMs the window also closes itself that much later.
  void ShowOutcome(const InstallOutcome& outcome, std::optional<unsigned> closeAfterMs);
  bool HasOutcome() const noexcept { return hasOutcome_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void CreateControls();
  int TextHeight(int id, bool bold, bool singleLine, int width) const;
  void Layout(std::optional<int> x, std::optional<int> y);
  void Relayout();
  void SetText(int id, const std::wstring& text);
  void CloseIfDone();

  HINSTANCE instance_;
  // Given back after the window, which uses them.
  win::UniqueFont font_;
  win::UniqueFont boldFont_;
  win::UniqueWindow window_;
  int unit_ = 8;  // the font's height: the layout is measured in it
  bool hasOutcome_ = false;
};

}  // namespace n5::installer
