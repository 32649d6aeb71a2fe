/*
 * Tests TaskBarAppUnit and the TTaskBarApp it creates. Creation is refused before a main form
 * exists. Once created, the task bar button moves from the application window to the main form,
 * and minimise and restore are handled before earlier procedures see them. Activation brings the
 * application's own system dialog forward, and topmost forms lose topmost while the application is
 * inactive. The unit is held in a unique_ptr so a test can free it and check that the main
 * window's procedure is restored.
 */
#include "ui/TaskBarApp.h"

#include "GuiTestSupport.h"
#include "gui/Application.h"
#include "gui/Form.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace n5 {
namespace {

LONG_PTR ExStyle(HWND window) { return ::GetWindowLongPtrW(window, GWL_EXSTYLE); }

// Handles no message, leaving the dialog's default behaviour in place.
INT_PTR CALLBACK QuietDialog(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// A modeless system dialog ("#32770") owned by the given window.
HWND OpenSystemDialog(HWND owner) {
  // The DLGTEMPLATE is followed by three zero WORDs: no menu, the default dialog class and an
  // empty title. alignas(4) keeps the template on the DWORD boundary that dialog templates need.
  struct alignas(4) Template {
    DLGTEMPLATE dialog;
    WORD menu, windowClass, title;
  } dialogTemplate{{WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0, 10, 10, 120, 60}, 0, 0, 0};
  return ::CreateDialogIndirectParamW(::GetModuleHandleW(nullptr), &dialogTemplate.dialog, owner, &QuietDialog, 0);
}

class TaskBarAppTest : public ::testing::Test {
 protected:
  // Deactivating first makes the activation handling run even if the application was already
  // active. The loop pumps until Active reports true, then drains the messages still pending.
  void Activate() {
    ::SendMessageW(app.Handle(), WM_ACTIVATEAPP, FALSE, 0);
    ::SendMessageW(app.Handle(), WM_ACTIVATEAPP, TRUE, 0);
    gui::testing::PumpUntil(app, [&] { return app.Active(); });
    gui::testing::PumpPending(app);
  }

  gui::Application app;
  gui::testing::ErrorReports reports{app};
  std::unique_ptr<TaskBarAppUnit> unit = std::make_unique<TaskBarAppUnit>();
};

TEST_F(TaskBarAppTest, RefusedBeforeTheMainFormExists) {
  try {
    unit->CreateTaskBarApp();
    ADD_FAILURE() << "made without a main form";
  } catch (const ETaskBarApp& e) {
    EXPECT_EQ(e.Message(),
              L"Application MainForm parameter not set - create this TTaskBarApp object just before "
              L"Application.Run call");
  }
  EXPECT_EQ(unit->Instance(), nullptr);
}

TEST_F(TaskBarAppTest, MainWindowTakesTheTaskBarButtonAndMinimisesItself) {
  gui::Form main;
  std::vector<WPARAM> commandsPassedOn;
  gui::WindowProcHook earlier(main, [&](gui::Message& m) {
    // The low four bits of a WM_SYSCOMMAND wParam are used by the system, so they are masked off
    // before comparing with SC_ values.
    if (m.Msg == WM_SYSCOMMAND) commandsPassedOn.push_back(m.WParam & 0xFFF0);
    earlier.CallPrevious(m);
    // WM_USER + 9 is answered after the previous procedure runs, so a result of 9 shows the
    // message reached this hook.
    if (m.Msg == WM_USER + 9) m.Result = 9;
  });
  main.Show();
  ASSERT_TRUE(::IsWindowVisible(app.Handle()));
  TTaskBarApp& taskBar = unit->CreateTaskBarApp();
  // A second call returns the same object rather than making another.
  EXPECT_EQ(&unit->CreateTaskBarApp(), &taskBar);

  EXPECT_TRUE(ExStyle(app.Handle()) & WS_EX_TOOLWINDOW);
  EXPECT_FALSE(ExStyle(app.Handle()) & WS_EX_APPWINDOW);
  EXPECT_TRUE(ExStyle(main.Handle()) & WS_EX_APPWINDOW);
  EXPECT_FALSE(ExStyle(main.Handle()) & WS_EX_TOOLWINDOW);
  EXPECT_TRUE(::IsWindowVisible(app.Handle()));

  EXPECT_EQ(::SendMessageW(main.Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0), 0);
  EXPECT_TRUE(::IsIconic(main.Handle()));
  EXPECT_EQ(::SendMessageW(main.Handle(), WM_SYSCOMMAND, SC_RESTORE, 0), 0);
  EXPECT_FALSE(::IsIconic(main.Handle()));
  EXPECT_TRUE(::IsWindowVisible(main.Handle()));
  // Minimise and restore were handled without reaching the earlier procedure, while other messages
  // still reach it.
  EXPECT_TRUE(commandsPassedOn.empty());
  EXPECT_EQ(::SendMessageW(main.Handle(), WM_USER + 9, 0, 0), 9);

  // Freed, it gives the main window its previous procedure back.
  unit.reset();
  ::SendMessageW(main.Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  // Once the unit is freed, SC_MINIMIZE reaches the earlier procedure again.
  EXPECT_EQ(commandsPassedOn, std::vector<WPARAM>{SC_MINIMIZE});
  EXPECT_TRUE(reports.Messages().empty());
}

// On activation, the dialog owned by the application window becomes active. A dialog owned by
// another form is not chosen, even though it is open too.
TEST_F(TaskBarAppTest, ActivationBringsTheApplicationsSystemDialogToTheFront) {
  gui::Form main;
  gui::Form other;
  main.Show();
  unit->CreateTaskBarApp();
  Activate();
  EXPECT_EQ(::GetActiveWindow(), main.Handle());

  const HWND dialog = OpenSystemDialog(app.Handle());
  ASSERT_NE(dialog, nullptr);
  const HWND foreignDialog = OpenSystemDialog(other.Handle());  // not the application window's
  ::SetActiveWindow(main.Handle());
  Activate();
  EXPECT_EQ(::GetActiveWindow(), dialog);
  ::DestroyWindow(dialog);
  ::DestroyWindow(foreignDialog);
  EXPECT_TRUE(reports.Messages().empty());
}

// A topmost palette loses WS_EX_TOPMOST when the application is deactivated and regains it on
// activation. The test pumps messages until each change shows.
TEST_F(TaskBarAppTest, TopMostFormsStepBackWhileTheApplicationIsInactive) {
  gui::Form main;
  gui::Form palette;
  main.Show();
  palette.Show();
  ::SetWindowPos(palette.Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  unit->CreateTaskBarApp();
  Activate();
  ::SendMessageW(app.Handle(), WM_ACTIVATEAPP, FALSE, 0);
  gui::testing::PumpUntil(app, [&] { return !(ExStyle(palette.Handle()) & WS_EX_TOPMOST); });
  EXPECT_FALSE(ExStyle(palette.Handle()) & WS_EX_TOPMOST);
  ::SendMessageW(app.Handle(), WM_ACTIVATEAPP, TRUE, 0);
  gui::testing::PumpUntil(app, [&] { return (ExStyle(palette.Handle()) & WS_EX_TOPMOST) != 0; });
  EXPECT_TRUE(ExStyle(palette.Handle()) & WS_EX_TOPMOST);
}

}  // namespace
}  // namespace n5
