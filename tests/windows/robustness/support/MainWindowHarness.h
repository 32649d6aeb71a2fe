#pragma once
// The main window with its units, made as the program entry makes them, for
// tests and benchmarks that drive it in-process. The timer is stopped: the
// caller runs each tick itself.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "core/ExitSteps.h"
#include "driver/N5_USB.h"
#include "GuiTestSupport.h"
#include "gui/Application.h"
#include "ui/Utils.h"
#include "ui/VistaFolders.h"
#include "vavede/SiCP210x.h"

namespace n5::test {

class MainWindowHarness {
 public:
  // tempFolder: what the units take for the user's temporary folder (ends in a
  // backslash; empty for none). The module must carry the program's resources.
  explicit MainWindowHarness(std::wstring tempFolder, HINSTANCE instance = ::GetModuleHandleW(nullptr));
  MainWindowHarness(const MainWindowHarness&) = delete;
  MainWindowHarness& operator=(const MainWindowHarness&) = delete;
  ~MainWindowHarness();

  TFFlashN5& Window() { return *window_; }
  gui::Application& App() { return app_; }
  N5_USB& Usb() { return usb_; }
  SiCP210x& Library() { return library_; }
  // What reached the application's error report, in place of its message box.
  const std::vector<std::wstring>& Reports() const { return reports_.Messages(); }

  // One status-monitor tick as the timer runs it.
  void Tick() { window_->TimerTimer(*window_->Timer); }

  // Answers the window's message dialogs in place of the real one: by default
  // each is recorded and answered OK (1).
  std::function<int(const std::wstring& text)> Answer;
  std::vector<std::wstring> Messages;

 private:
  std::wstring tempFolder_;
  ExitSteps exitSteps_;
  VistaFolders vistaFolders_;
  Utils utils_;
  SiCP210x library_;
  N5_USB usb_;
  gui::Application app_;
  gui::testing::ErrorReports reports_{app_};
  std::unique_ptr<TFFlashN5> window_;
};

}  // namespace n5::test
