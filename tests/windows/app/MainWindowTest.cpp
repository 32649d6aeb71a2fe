/*
 * Tests the main window against simulated bridges in a scratch folder. Every dialog, system error
 * box and address the window opens goes to a callback that records it, and message boxes are
 * answered with answer_. Timer ticks are driven by hand through Tick, so each test decides when
 * the window polls the bridges.
 */
#include "app/MainWindow.h"

#include <gtest/gtest.h>

#include "Bridges.h"
#include "GuiTestSupport.h"
#include "core/Text.h"
#include "driver/N5_USB.h"
#include "gui/Application.h"
#include "ui/Utils.h"
#include "ui/VistaFolders.h"
#include "vavede/SiCP210x.h"
#include "win/Files.h"

#include <optional>

namespace n5 {
namespace {

using test::MakeBridge;

// One message box that the window asked to show, as given to ShowMessageAt.
struct Shown {
  std::wstring text;
  MsgDlgType type;
  std::uint16_t buttons;
  int left, top;
};

// The window with every unit it works with, its dialogs answered by the test.
class MainWindowTest : public ::testing::Test {
 protected:
  // Members are built in the order they are declared, so exitSteps_ exists before library_ and
  // app_ exists before reports_. The usb_ callback reads temp_ each time it is called, so a test
  // that reassigns temp_ changes what usb_ sees from then on.
  MainWindowTest()
      : scratch_(L"n5-app"),
        bridges_(scratch_.Path() + L"bridges.ini"),
        temp_(scratch_.Path() + L"temp\\"),
        library_(exitSteps_, nullptr),
        usb_(nullptr, library_, [this] { return temp_; }),
        utils_(vistaFolders_, win::WindowsVersion::Read()),
        reports_(app_) {
    win::ForceDirectories(temp_);
  }

  // TempFolder answers with tempForWindow_, which is separate from temp_ (what usb_ uses). Each
  // message box is recorded with its position and answered with answer_; the unnamed int argument
  // is ignored.
  std::unique_ptr<TFFlashN5> Open(win::WindowsVersion version) {
    return gui::CreateForm<TFFlashN5>(MainWindowUnits{
        .Usb = usb_,
        .Library = library_,
        .Folders = utils_,
        .Version = version,
        .Locale = ThreadLocaleInfo{},
        .SupportAddress = L"help@example.org",
        .ShowMessageAt =
            [this](const std::wstring& text, MsgDlgType type, std::uint16_t buttons, std::int32_t, std::int32_t left,
                   std::int32_t top) {
              shown_.push_back({text, type, buttons, left, top});
              return answer_;
            },
        .TempFolder = [this] { return tempForWindow_; },
        .SystemErrorBox = [this](const std::wstring& text,
                                 const std::wstring& caption) { systemErrors_.push_back(caption + L": " + text); },
        .OpenAddress = [this](HWND, const std::wstring& address) { opened_.push_back(address); }});
  }

  // Calls the timer handler directly. An exception goes to app_.HandleException as it would from
  // the event loop, which is where reports_ picks it up.
  void Tick(TFFlashN5& window) {
    try {
      window.TimerTimer(*window.Timer);
    } catch (...) {
      app_.HandleException(std::current_exception());
    }
  }

  test::ScratchFolder scratch_;
  test::SimulatedBridges bridges_;
  std::wstring temp_;
  // An empty value stands for no temporary folder being available (see the first test).
  std::wstring tempForWindow_;
  ExitSteps exitSteps_;
  SiCP210x library_;
  N5_USB usb_;
  gui::Application app_;
  VistaFolders vistaFolders_;
  Utils utils_;
  gui::testing::ErrorReports reports_;
  std::vector<Shown> shown_;
  std::vector<std::wstring> systemErrors_;
  std::vector<std::wstring> opened_;
  // The answer every message box gets. ReinstallRunsNothingUnlessConfirmed sets it to 2 to
  // decline.
  int answer_ = 1;
};

// An environment variable of this process, set for as long as this lives.
class ScopedVariable {
 public:
  // If the variable is absent, empty or too long to read, previous_ stays empty, and the
  // destructor then deletes the variable. Only the name pointer is stored, so name must outlive
  // this object.
  ScopedVariable(const wchar_t* name, const std::wstring& value) : name_(name) {
    wchar_t buffer[32768];
    const DWORD length = ::GetEnvironmentVariableW(name, buffer, 32768);
    if (length > 0 && length < 32768) previous_ = std::wstring(buffer, length);
    ::SetEnvironmentVariableW(name, value.c_str());
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;
  ~ScopedVariable() { ::SetEnvironmentVariableW(name_, previous_ ? previous_->c_str() : nullptr); }

 private:
  const wchar_t* name_;
  std::optional<std::wstring> previous_;
};

constexpr win::WindowsVersion kXP{5, 1};
constexpr win::WindowsVersion kSeven{6, 1};

// With no temporary folder, the window shows one system error, leaves Label8 with its design-time
// caption and sets up no driver folder.
TEST_F(MainWindowTest, WithoutABaseFolderTheWindowOpensWithoutDriverFolder) {
  tempForWindow_.clear();
  auto window = Open(kXP);
  EXPECT_EQ(systemErrors_, std::vector<std::wstring>{L"File error: Cannot get a temp file"});
  EXPECT_EQ(window->Label8->Caption(), L"Label8");
  EXPECT_TRUE(usb_.DriverFolder().empty());
  EXPECT_TRUE(usb_.Package().WrittenFiles().empty());
  EXPECT_EQ(window->Caption(), L"N5 attachment update utility - v1.04");
}

// Even when the folder comes without its trailing backslash, the driver folder lands at temp_ +
// N5_USB_Driver\. ExitCleanup must then remove that whole folder.
TEST_F(MainWindowTest, OnXPTheDriverFolderLiesUnderTheTemporaryFolder) {
  // A temporary folder given without its trailing backslash.
  tempForWindow_ = temp_.substr(0, temp_.size() - 1);
  auto window = Open(kXP);
  EXPECT_EQ(usb_.DriverFolder(), temp_ + L"N5_USB_Driver\\");
  EXPECT_EQ(window->Label8->Caption(), Utils::LongPathForm(usb_.DriverFolder()));
  EXPECT_TRUE(win::FileExists(usb_.DriverFolder() + L"x86\\SiUSBXp.sys"));
  EXPECT_TRUE(win::FileExists(usb_.DriverFolder() + L"SiUSBXp.dll"));
  usb_.Package().ExitCleanup();
  EXPECT_FALSE(win::DirectoryExists(usb_.DriverFolder()));
}

TEST_F(MainWindowTest, TheSupportLinkAsksForAMailToTheShownAddress) {
  tempForWindow_ = temp_;
  auto window = Open(kXP);
  window->Label9->Click();
  EXPECT_EQ(opened_, std::vector<std::wstring>{L"mailto:help@example.org?subject=N5%20flash%20utility%20program"});
  usb_.Package().ExitCleanup();
}

// Three ticks with the same bridge show the notice once, placed 20 and 75 pixels from the window's
// top-left corner. After the bridge is taken away and plugged in again, it is shown a second time.
TEST_F(MainWindowTest, TheNoticeComesOncePerEpisode) {
  tempForWindow_ = temp_;
  auto window = Open(kXP);
  bridges_.Set({MakeBridge(0xEA61, "0001")});
  for (int i = 0; i < 3; ++i) {
    Tick(*window);
    gui::testing::PumpPending(app_);
  }
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].text, L"Vavedement is OK|This attachment has the correct settings.");
  EXPECT_EQ(shown_[0].type, MsgDlgType::Information);
  EXPECT_EQ(shown_[0].left, window->Left() + 20);
  EXPECT_EQ(shown_[0].top, window->Top() + 75);
  EXPECT_TRUE(window->LabelComplete->Visible());

  bridges_.Set({});
  Tick(*window);
  bridges_.Set({MakeBridge(0xEA61, "0001")});
  Tick(*window);
  gui::testing::PumpPending(app_);
  EXPECT_EQ(shown_.size(), 2u);
  usb_.Package().ExitCleanup();
}

// The copy is deleted before each case, so written reflects that case alone. reprogrammed holds
// when the first bridge ends at 0xEA61 without having started there.
TEST_F(MainWindowTest, UpdateNowReprogramsOnlyWhatNeedsIt) {
  tempForWindow_ = temp_;
  auto window = Open(kXP);
  const std::wstring driverCopy = usb_.DriverFolder() + kCP210xLibraryName;
  struct Case {
    const char* name;
    std::vector<test::Bridge> bridges;
    bool written;  // the library copy goes into the driver folder first
    bool reprogrammed;
  } cases[] = {
      {"0xEA60", {MakeBridge(0xEA60)}, true, true},
      {"0xEA62", {MakeBridge(0xEA62)}, true, true},
      {"other id", {MakeBridge(0xEA63)}, false, false},
      {"already 0xEA61", {MakeBridge(0xEA61, "0001")}, false, false},
      // The second path has no PID_: the identification fails. 0xEA62 still
      // counts, 0xEA60 does not; two bridges are never written to.
      {"0xEA62, identification failed", {MakeBridge(0xEA62), MakeBridge(0xEA60, "2", "", "odd-path")}, true, false},
      {"0xEA60, identification failed", {MakeBridge(0xEA60), MakeBridge(0xEA60, "2", "", "odd-path")}, false, false},
  };
  for (const auto& c : cases) {
    win::DeleteFileQuiet(driverCopy);
    bridges_.Set(c.bridges);
    window->Button1->Click();
    EXPECT_EQ(win::FileExists(driverCopy), c.written) << c.name;
    EXPECT_EQ(bridges_.Read().at(0).pid == 0xEA61 && c.bridges[0].pid != 0xEA61, c.reprogrammed) << c.name;
  }
  usb_.Package().ExitCleanup();
}

// The PID in the path ends in z and does not parse as a number. Five ticks give one report; a
// healthy tick clears it, and the broken bridge coming back reports again.
TEST_F(MainWindowTest, AnErrorThatLastsIsReportedOnceUntilItGoesAway) {
  tempForWindow_ = temp_;
  auto window = Open(kXP);
  const test::Bridge broken = MakeBridge(0xEA60, "0123", "", R"(\\?\usb#vid_10c4&pid_ea6z#1)");
  bridges_.Set({broken});
  for (int i = 0; i < 5; ++i) Tick(*window);
  EXPECT_EQ(reports_.Messages(), std::vector<std::wstring>{L"'$EA6Z' is not a valid integer value"});
  EXPECT_EQ(window->Timer->Tag(), 0);  // a tick that ended early counts nothing

  bridges_.Set({MakeBridge(0xEA60)});
  Tick(*window);
  EXPECT_TRUE(window->Button1->Enabled());
  bridges_.Set({broken});
  Tick(*window);
  EXPECT_EQ(reports_.Messages().size(), 2u);
  usb_.Package().ExitCleanup();
}

// Without a usable temporary folder the library has nowhere to be loaded from.
// The window says so, once, rather than show "Plug in the USB" for ever.
TEST_F(MainWindowTest, ATemporaryFolderThatCannotBeUsedIsReportedOnceAndNamed) {
  tempForWindow_ = temp_;
  auto window = Open(kXP);
  bridges_.Set({MakeBridge(0xEA60)});
  const std::wstring usable = temp_;
  {
    // The system's own answer when the temporary folder is too deep for the path limit.
    const std::wstring tooDeep = temp_ + std::wstring(300, L't') + L"\\";
    const ScopedVariable tmp(L"TMP", tooDeep), temp(L"TEMP", tooDeep);
    temp_ = win::TempFolder();
  }
  EXPECT_EQ(temp_, L"");
  for (int i = 0; i < 3; ++i) Tick(*window);
  ASSERT_EQ(reports_.Messages().size(), 1u);
  EXPECT_NE(reports_.Messages()[0].find(L"temporary folder"), std::wstring::npos)
      << Utf8FromWide(reports_.Messages()[0]);
  EXPECT_EQ(window->Timer->Tag(), 0);  // each tick ended there, as a failing tick does
  EXPECT_FALSE(window->Button1->Enabled());
  EXPECT_FALSE(library_.CP210xLibraryLoaded());

  temp_ = usable;
  Tick(*window);
  EXPECT_TRUE(window->Button1->Enabled());
  EXPECT_EQ(reports_.Messages().size(), 1u);
  usb_.Package().ExitCleanup();
}

// Declining the warning must run nothing. The test checks that exactly one box was shown, with its
// text and its OK and Cancel buttons.
TEST_F(MainWindowTest, ReinstallRunsNothingUnlessConfirmed) {
  tempForWindow_ = temp_;
  auto window = Open(kXP);
  answer_ = 2;
  window->Button61->Click();
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].text,
            L"* WARNING *|This will forcibly re-install the driver into the system.\r\n\r\n"
            L"Use this only when things don't seem to be going right.");
  EXPECT_EQ(shown_[0].buttons, kMbOK | kMbCancel);
  usb_.Package().ExitCleanup();
}

}  // namespace
}  // namespace n5
