/*
 * Starts the program by building each unit on the stack in dependency order. It then creates the
 * main window with those units, runs the message loop and finally runs the exit steps. Leaving Run
 * destroys the units in reverse order. RunProgram turns an escaping Exception or std::exception
 * into an error box and exit code 1; a normal run returns 0.
 */
#include "app/Program.h"

#include <objbase.h>

#include "app/MainWindow.h"
#include "app/SupportAddress.h"
#include "core/ExitSteps.h"
#include "driver/N5_USB.h"
#include "gui/Application.h"
#include "ui/DialogsEx.h"
#include "ui/TaskBarApp.h"
#include "ui/ThreadLocale.h"
#include "ui/UserFonts.h"
#include "ui/Utils.h"
#include "ui/VistaAccAltKey.h"
#include "ui/VistaFolders.h"
#include "vavede/SiCP210x.h"
#include "win/Files.h"
#include "win/WindowsVersion.h"

namespace n5 {
namespace {

// The shell's "open" may hand work to COM objects; they expect an apartment.
class ComApartment {
 public:
  // SUCCEEDED also counts S_FALSE, returned when the thread already had an apartment, and COM
  // wants that case balanced by CoUninitialize too; a failed call skips it.
  ComApartment() : initialised_(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  ~ComApartment() {
    if (initialised_) ::CoUninitialize();
  }

 private:
  bool initialised_;
};

int Run(HINSTANCE instance) {
  // The units in start-up order. Each one's clean-up is its destructor, so they
  // are cleaned up in the reverse order when this function returns.
  ComApartment com;
  const win::WindowsVersion version = win::WindowsVersion::Read();
  const ThreadLocaleInfo locale = ThreadLocaleInfo::Read();
  ExitSteps exitSteps;
  VistaFolders vistaFolders;
  Utils utils(vistaFolders, version);
  SiCP210x library(exitSteps, instance);
  // usb holds library by reference, so library is declared first and outlives it.
  N5_USB usb(instance, library, win::TempFolder);

  gui::Application application(instance);
  application.SetTitle(kMainWindowDesignCaption);
  UserFonts userFonts(version);
  VistaAccAltKeyUnit altKeys(version);
  DialogsEx dialogs(DialogsExSettings{.WindowsMajorVersion = version.Major,
                                      .PrimaryLanguage = locale.PrimaryLanguage(),
                                      .Instance = instance,
                                      .AltKey = VistaAccelAltKeyHooks(altKeys)});
  TaskBarAppUnit taskBar;
  {
    // The window lives only in this block, so it is destroyed before dialogs, taskBar and the
    // other units that its handlers and the ShowMessageAt lambda refer to.
    auto mainWindow = gui::CreateForm<TFFlashN5>(MainWindowUnits{
        .Usb = usb,
        .Library = library,
        .Folders = utils,
        .Version = version,
        .Locale = locale,
        .SupportAddress = kSupportAddress,
        .ShowMessageAt =
            [&dialogs](const std::wstring& text, MsgDlgType type, std::uint16_t buttons, std::int32_t helpContext,
                       std::int32_t left, std::int32_t top) {
              return dialogs.ShowMessageAt(text, type, buttons, helpContext, left, top);
            },
        .TempFolder = win::TempFolder,
        .SystemErrorBox = ShowSystemErrorBox,
        .OpenAddress = OpenWithShell});
    userFonts.ApplyUserFonts();
    altKeys.VistaAccelAltKey().UpdateForms();
    taskBar.CreateTaskBarApp();
    application.Run();
    // Runs after the message loop has ended but while the window still exists.
    exitSteps.RunAll();
  }
  return 0;
}

}  // namespace

int RunProgram(HINSTANCE instance) {
  try {
    return Run(instance);
  } catch (const Exception& error) {
    ::MessageBoxW(nullptr, error.Message().c_str(), kMainWindowDesignCaption, MB_OK | MB_ICONERROR);
  } catch (const std::exception& error) {
    ::MessageBoxA(nullptr, error.what(), "N5 attachment update utility", MB_OK | MB_ICONERROR);
  }
  // Reached only after a caught exception has been shown.
  return 1;
}

}  // namespace n5
