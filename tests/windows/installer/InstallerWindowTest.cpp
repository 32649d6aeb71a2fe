/*
 * Drives a real InstallerWindow through Win32 messages: each test creates it, places it, gives it
 * the device and INF text, step messages and an outcome, then reads back control text, enabled
 * state and size. Messages sent with SendMessageW are handled at once, while posted ones reach the
 * window only once Pump drains the queue.
 */
#include "installer/InstallerWindow.h"

#include <gtest/gtest.h>

namespace n5::installer {
namespace {

std::wstring Text(HWND window, int id) {
  wchar_t buffer[1024];
  // GetDlgItemTextW copies at most 1023 characters plus the terminator and returns the count
  // copied, so longer text comes back cut and a missing control gives an empty string.
  const int length = ::GetDlgItemTextW(window, id, buffer, 1024);
  return std::wstring(buffer, static_cast<std::size_t>(length));
}

void Pump() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

InstallOutcome Outcome() {
  InstallOutcome outcome;
  outcome.Code = ExitCode::Refused;
  outcome.Headline = L"Windows refused to install the driver.";
  outcome.Detail = L"Installing a driver needs administrator rights.";
  return outcome;
}

TEST(InstallerWindowTest, StaysOnTheScreenWhenTheMainWindowIsPartlyOff) {
  RECT area{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  // The first point lies above and to the left of the screen, and the second puts the window's
  // top-left corner 10 pixels inside the bottom-right corner, so either way the window must be
  // moved back into the work area.
  for (const POINT wanted : {POINT{-70, -100}, POINT{area.right - 10, area.bottom - 10}}) {
    InstallerWindow window(::GetModuleHandleW(nullptr));
    ASSERT_TRUE(window.Create(wanted.x, wanted.y));
    RECT placed{};
    ::GetWindowRect(window.Handle(), &placed);
    EXPECT_GE(placed.left, area.left);
    EXPECT_GE(placed.top, area.top);
    EXPECT_LE(placed.right, area.right);
    EXPECT_LE(placed.bottom, area.bottom);
  }
}

TEST(InstallerWindowTest, ShowsWhatHappensAndClosesOnlyAfterTheOutcome) {
  InstallerWindow window(::GetModuleHandleW(nullptr));
  ASSERT_TRUE(window.Create(100, 100));
  const HWND handle = window.Handle();
  window.ShowWhat(L"USB\\Vid_10C4&Pid_EA61", L"C:\\N5_USB~1\\SiUSBXp.inf");
  EXPECT_EQ(Text(handle, InstallerWindow::kHardwareIdText), L"Driver for the device USB\\Vid_10C4&Pid_EA61");
  EXPECT_EQ(Text(handle, InstallerWindow::kInfPathText), L"From C:\\N5_USB~1\\SiUSBXp.inf");

  ::PostMessageW(handle, InstallerWindow::kStepMessage, static_cast<WPARAM>(InstallStep::UpdatingDevice), 0);
  ::PostMessageW(handle, InstallerWindow::kStepMessage, 99, 0);  // no such step: ignored
  Pump();
  // The step value 99, posted after UpdatingDevice, must leave the status at the UpdatingDevice
  // text.
  EXPECT_EQ(Text(handle, InstallerWindow::kStatusText), StepText(InstallStep::UpdatingDevice));

  // While the installation runs, neither Close nor the caption's close box ends it.
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(handle, InstallerWindow::kCloseButton)));
  ::SendMessageW(handle, WM_CLOSE, 0, 0);
  ::SendMessageW(handle, WM_COMMAND, IDOK, 0);
  // An unchanged handle shows that the window survived both the WM_CLOSE and the IDOK sent while
  // Close was disabled.
  ASSERT_EQ(window.Handle(), handle);

  window.ShowOutcome(Outcome(), std::nullopt);
  EXPECT_EQ(Text(handle, InstallerWindow::kStatusText), L"Windows refused to install the driver.");
  EXPECT_EQ(Text(handle, InstallerWindow::kDetailText), L"Installing a driver needs administrator rights.");
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(handle, InstallerWindow::kCloseButton)));
  ::SendMessageW(handle, WM_COMMAND, IDOK, 0);
  // Once the outcome is shown, IDOK destroys the window and Handle reports nullptr.
  EXPECT_EQ(window.Handle(), nullptr);
  EXPECT_FALSE(::IsWindow(handle));
}

TEST(InstallerWindowTest, ClosesByItselfWhenAskedTo) {
  InstallerWindow window(::GetModuleHandleW(nullptr));
  ASSERT_TRUE(window.Create(std::nullopt, std::nullopt));
  // 0u asks the window to close by itself, and the loop below waits at most 100 rounds of up to
  // 100 ms each, about ten seconds.
  window.ShowOutcome(Outcome(), 0u);
  // Bounded, so that a broken timer fails the test instead of hanging it.
  for (int round = 0; round < 100 && window.Handle(); ++round) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    Pump();
  }
  EXPECT_EQ(window.Handle(), nullptr);
}

// The system's words can be long; the window makes room for all of them, not
// for a cut of them.
TEST(InstallerWindowTest, MakesRoomForADetailOfAnyLength) {
  std::wstring words;
  while (words.size() < 3000) words += L"word ";
  InstallOutcome outcome = Outcome();
  int heights[2] = {};
  // The first round uses "word " 600 times, which is 3000 characters, and the doubling at the end
  // of the body gives 6000 characters for the second round.
  for (int& height : heights) {
    outcome.Detail = words;
    InstallerWindow window(::GetModuleHandleW(nullptr));
    ASSERT_TRUE(window.Create(std::nullopt, std::nullopt));
    window.ShowOutcome(outcome, std::nullopt);
    RECT detail{};
    ::GetWindowRect(::GetDlgItem(window.Handle(), InstallerWindow::kDetailText), &detail);
    height = detail.bottom - detail.top;
    words += words;
  }
  EXPECT_GT(heights[0], 0);
  // Doubling the text must grow the detail control by more than half. With a first height of 200,
  // for example, the second must exceed 300.
  EXPECT_GT(heights[1], heights[0] * 3 / 2);
}

}  // namespace
}  // namespace n5::installer
