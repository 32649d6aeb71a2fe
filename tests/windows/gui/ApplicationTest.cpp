/*
 * Tests the single Application object that owns the message loop. At most one exists at a time,
 * forms need it, and errors thrown by handlers during the loop are reported through its exception
 * hook instead of ending Run. ErrorReports from the support code captures those reports where a
 * test installs it; one test keeps the standard report and reads the resulting message box. Timers
 * drive most tests: their handlers run inside app.Run() and call Terminate to end it.
 */
#include "GuiTestSupport.h"
#include "core/Errors.h"
#include "gui/Application.h"
#include "gui/ApplicationEvents.h"
#include "gui/Form.h"
#include "gui/Timer.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace n5::gui {
namespace {

using testing::ErrorReports;
using testing::PumpUntil;

// A second Application throws while the first lives. Once the first is destroyed, Instance throws
// and a Form can no longer be built.
TEST(ApplicationTest, OnlyOneAtATimeAndNoneAfterwards) {
  {
    Application app;
    EXPECT_EQ(Application::Current(), &app);
    EXPECT_THROW(Application second, Exception);
    EXPECT_TRUE(::IsWindow(app.Handle()));
  }
  EXPECT_EQ(Application::Current(), nullptr);
  EXPECT_THROW(Application::Instance(), Exception);
  EXPECT_THROW(Form form, Exception);
}

// The handler throws on the first tick and terminates on the third, so ticks == 3 proves the loop
// survived the error. Errors from core/Errors.h are reported with their own text; any other
// exception gets a generic message.
TEST(ApplicationTest, ErrorInATimerTickIsReportedAndTheLoopGoesOn) {
  struct Case {
    std::function<void()> fail;
    std::wstring message;
  };
  const Case cases[] = {
      {[] { throw EFileCreate(L"C:\\x\\f.bin", L"Access is denied."); },
       L"Cannot create file \"C:\\x\\f.bin\". Access is denied."},
      {[] { throw std::runtime_error("not one of ours"); }, L"An unexpected error occurred"},
  };
  for (const Case& c : cases) {
    Application app;
    ErrorReports reports(app);
    Form form;
    Timer& timer = form.Create<Timer>();
    timer.SetInterval(10);
    int ticks = 0;
    timer.OnTimer = [&](Component&) {
      if (++ticks == 3) app.Terminate();
      if (ticks == 1) c.fail();
    };
    app.Run();
    EXPECT_EQ(ticks, 3);
    ASSERT_EQ(reports.Messages().size(), 1u);
    EXPECT_EQ(reports.Messages()[0], c.message);
  }
}

TEST(ApplicationTest, StandardReportIsAMessageBoxOfTheApplicationWindow) {
  Application app;
  app.SetTitle(L"N5 report test");
  Form form;
  Timer& failing = form.Create<Timer>();
  failing.SetInterval(10);
  // Disables itself before throwing, so only one report and one message box are raised.
  failing.OnTimer = [&](Component&) {
    failing.SetEnabled(false);
    throw EConvertError(L"x1");
  };
  // Ticks go on while the message box is open; this one reads and closes it.
  Timer& closer = form.Create<Timer>();
  closer.SetInterval(10);
  std::wstring text;
  HWND owner = nullptr;
  closer.OnTimer = [&](Component&) {
    // #32770 is the window class of system dialog boxes, which message boxes use; the title set
    // above identifies this one.
    const HWND box = ::FindWindowW(L"#32770", L"N5 report test");
    if (!box) return;
    wchar_t buffer[200] = {};
    ::GetDlgItemTextW(box, 0xFFFF, buffer, 200);
    text = buffer;
    // For an owned top-level window, GetParent returns the owner; the test expects this to be the
    // application window.
    owner = ::GetParent(box);
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    app.Terminate();
  };
  app.Run();
  EXPECT_EQ(text, L"'x1' is not a valid integer value");
  EXPECT_EQ(owner, app.Handle());
}

// The first tick posts a message to main and then blocks inside ShowModal. The posted handler and
// later ticks must still run inside that nested loop. The handler records that the dialog is
// modal, and a later tick that sees this ends the dialog with kMrYes. Only then does the first
// tick resume and call Terminate.
TEST(ApplicationTest, ModalDialogInATimerTickKeepsTicksAndPostedMessagesFlowing) {
  Application app;
  ErrorReports reports(app);
  Form main;
  Form dialog;
  Timer& timer = main.Create<Timer>();
  timer.SetInterval(10);
  bool postedSeenWhileModal = false;
  bool tickSeenWhileModal = false;
  int dialogResult = -1;
  main.SetMessageHandler(WM_USER + 1, [&](Message& message) {
    postedSeenWhileModal = dialog.Modal();
    message.Result = 7;
  });
  int ticks = 0;
  timer.OnTimer = [&](Component&) {
    ++ticks;
    if (ticks == 1) {
      ::PostMessageW(main.Handle(), WM_USER + 1, 0, 0);
      dialogResult = dialog.ShowModal();
      app.Terminate();
    } else if (dialog.Modal() && postedSeenWhileModal) {
      tickSeenWhileModal = true;
      dialog.SetModalResult(kMrYes);
    }
  };
  app.Run();
  EXPECT_TRUE(postedSeenWhileModal);
  EXPECT_TRUE(tickSeenWhileModal);
  EXPECT_EQ(dialogResult, kMrYes);
  EXPECT_FALSE(dialog.Visible());
  // Perform runs the handler directly, and the 7 it sets comes back as the result.
  EXPECT_EQ(main.Perform(WM_USER + 1), 7);
  EXPECT_TRUE(reports.Messages().empty());
}

// Both ApplicationEvents components receive the application-wide events. A repeated WM_ACTIVATEAPP
// with the same state raises nothing, so activate stays at 1.
TEST(ApplicationTest, EveryEventsComponentHearsIdleActivateAndDeactivate) {
  Application app;
  ErrorReports reports(app);
  struct Heard {
    int idle = 0, activate = 0, deactivate = 0;
  };
  Heard first, second;
  auto listen = [](ApplicationEvents& events, Heard& heard) {
    events.OnIdle = [&](Component&) { ++heard.idle; };
    events.OnActivate = [&](Component&) { ++heard.activate; };
    events.OnDeactivate = [&](Component&) { ++heard.deactivate; };
  };
  ApplicationEvents one;
  auto two = std::make_unique<ApplicationEvents>();
  listen(one, first);
  listen(*two, second);

  ::SendMessageW(app.Handle(), WM_ACTIVATEAPP, TRUE, 0);
  ::SendMessageW(app.Handle(), WM_ACTIVATEAPP, TRUE, 0);  // no change, no event
  ASSERT_TRUE(PumpUntil(app, [&] { return first.activate == 1 && second.activate == 1; }));
  EXPECT_TRUE(app.Active());
  ::SendMessageW(app.Handle(), WM_ACTIVATEAPP, FALSE, 0);
  ASSERT_TRUE(PumpUntil(app, [&] { return first.deactivate == 1 && second.deactivate == 1; }));
  testing::PumpPending(app);
  EXPECT_EQ(first.activate, 1);
  EXPECT_GT(first.idle, 0);
  EXPECT_GT(second.idle, 0);

  // A component freed by another's handler hears nothing more.
  one.OnIdle = [&](Component&) { two.reset(); };
  const int secondIdle = second.idle;
  testing::PumpPending(app);
  testing::PumpPending(app);
  EXPECT_EQ(second.idle, secondIdle);
  EXPECT_TRUE(reports.Messages().empty());
}

// Forms are listed in construction order and dropped when destroyed. The first form becomes
// MainForm, and later forms are owned by the application window.
TEST(ApplicationTest, ScreenListsFormsInCreationOrderAndTheFirstIsMain) {
  Application app;
  auto first = std::make_unique<Form>();
  Form second;
  auto third = std::make_unique<Form>();
  EXPECT_EQ(app.MainForm(), first.get());
  EXPECT_EQ(app.Screen().Forms(), (std::vector<Form*>{first.get(), &second, third.get()}));
  EXPECT_EQ(::GetWindow(second.Handle(), GW_OWNER), app.Handle());
  third.reset();
  EXPECT_EQ(app.Screen().Forms(), (std::vector<Form*>{first.get(), &second}));
  EXPECT_GT(app.Screen().PixelsPerInch(), 0);
  EXPECT_GT(app.Screen().Width(), 0);
}

// CreateForm still returns the form when OnCreate throws; the error goes to the report instead.
TEST(ApplicationTest, CreationHandlerErrorIsReportedAndTheFormStillOpens) {
  Application app;
  ErrorReports reports(app);
  struct Failing : Form {
    Failing() {
      OnCreate = [](Component&) { throw EResourceNotFound(L"VERSION"); };
    }
  };
  auto form = CreateForm<Failing>();
  ASSERT_TRUE(form);
  form->Show();
  EXPECT_TRUE(::IsWindowVisible(form->Handle()));
  EXPECT_EQ(reports.Messages(), std::vector<std::wstring>{L"Resource VERSION not found"});
}

}  // namespace
}  // namespace n5::gui
