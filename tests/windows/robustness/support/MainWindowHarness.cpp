/*
 * Builds the program's main window with its units, wired so that nothing reaches the screen.
 * Message dialogs and system error boxes append their text to Messages, Answer decides each
 * dialog's result, and the temporary folder is the one the caller gave. Members are built in
 * declaration order, and each unit takes references to members built before it.
 */
#include "MainWindowHarness.h"

#include "ui/ThreadLocale.h"
#include "win/WindowsVersion.h"

namespace n5::test {

MainWindowHarness::MainWindowHarness(std::wstring tempFolder, HINSTANCE instance)
    : tempFolder_(std::move(tempFolder)),
      utils_(vistaFolders_, win::WindowsVersion::Read()),
      library_(exitSteps_, instance),
      usb_(instance, library_, [this] { return tempFolder_; }),
      app_(instance) {
  // Set before the window is created, so Answer is never empty when the ShowMessageAt lambda calls
  // it.
  Answer = [](const std::wstring&) { return 1; };
  window_ = gui::CreateForm<TFFlashN5>(MainWindowUnits{
      .Usb = usb_,
      .Library = library_,
      .Folders = utils_,
      .Version = win::WindowsVersion::Read(),
      .Locale = ThreadLocaleInfo::Read(),
      .SupportAddress = L"mailto:support@example.invalid",
      .ShowMessageAt =
          [this](const std::wstring& text, MsgDlgType, std::uint16_t, std::int32_t, std::int32_t, std::int32_t) {
            Messages.push_back(text);
            return Answer(text);
          },
      .TempFolder = [this] { return tempFolder_; },
      .SystemErrorBox = [this](const std::wstring& text, const std::wstring&) { Messages.push_back(text); },
      .OpenAddress = [](HWND, const std::wstring&) {}});
  window_->Timer->SetEnabled(false);
}

MainWindowHarness::~MainWindowHarness() {
  // As the program ends: the window goes, the exit steps run, then the units' clean-ups.
  window_.reset();
  // The exit steps run after the window has gone but before the members are destroyed in reverse
  // order, so the units still exist while the steps run.
  exitSteps_.RunAll();
}

}  // namespace n5::test
