/*
 * Tests Form behaviour that depends on its window. It covers modal loops and how they end, Enter
 * and Esc handling for default and cancel buttons, key preview, and window procedure hooks. It
 * also covers error reporting from message handlers, exact client sizes and lazy window creation.
 * Dialog builds a small form whose OK, Cancel and Retry buttons carry distinct modal results, so
 * the result of ShowModal names what ended it. Most cases post messages before ShowModal, so the
 * modal loop itself delivers them.
 */
#include "GuiTestSupport.h"
#include "core/Errors.h"
#include "gui/Application.h"
#include "gui/Button.h"
#include "gui/Form.h"
#include "gui/Panel.h"
#include "gui/Timer.h"
#include "gui/WindowProcHook.h"

#include <gtest/gtest.h>

#include <memory>
#include <string_view>
#include <vector>

namespace n5::gui {
namespace {

using testing::ErrorReports;
using testing::PumpUntil;

// A dialog like the message dialog's: OK (default) and Cancel (cancel) on a
// panel along the bottom, and a Retry button straight on the form.
struct Dialog : Form {
  // Member initializers run before this body, so the four controls already exist when they are
  // parented and placed here.
  Dialog() {
    SetBorderStyle(BorderStyle::Dialog);
    SetClientWidth(300);
    SetClientHeight(120);
    panel.SetParent(this);
    panel.SetAlign(Align::Bottom);
    panel.SetHeight(40);
    ok.SetParent(&panel);
    ok.SetBounds(10, 8, 75, 25);
    ok.SetModalResult(kMrOk);
    ok.SetDefault(true);
    cancel.SetParent(&panel);
    cancel.SetBounds(100, 8, 75, 25);
    cancel.SetModalResult(kMrCancel);
    cancel.SetCancel(true);
    retry.SetParent(this);
    retry.SetBounds(10, 10, 75, 25);
    retry.SetModalResult(kMrRetry);
  }
  Panel& panel = Create<Panel>();
  Button& ok = Create<Button>();
  Button& cancel = Create<Button>();
  Button& retry = Create<Button>();
};

class FormTest : public ::testing::Test {
 protected:
  Application app;
  ErrorReports reports{app};
  Form main;
};

TEST_F(FormTest, ShowModalReturnsTheResultOfWhatEndedIt) {
  struct Case {
    const char* what;
    std::function<void(Dialog&)> act;  // posted before the modal loop starts
    int result;
  };
  // The close box and Esc both give kMrCancel. Enter presses the focused button if one has focus,
  // and otherwise the default button. With Cancel disabled, Esc does nothing, so the later click
  // on Retry decides the result.
  const Case cases[] = {
      {"button click", [](Dialog& d) { ::PostMessageW(d.ok.Handle(), BM_CLICK, 0, 0); }, kMrOk},
      {"close box", [](Dialog& d) { ::PostMessageW(d.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0); }, kMrCancel},
      {"Esc", [](Dialog& d) { ::PostMessageW(d.Handle(), WM_KEYDOWN, VK_ESCAPE, 0); }, kMrCancel},
      {"Enter on the focused button",
       [](Dialog& d) {
         d.SetActiveControl(&d.retry);
         ::PostMessageW(d.Handle(), WM_KEYDOWN, VK_RETURN, 0);
       },
       kMrRetry},
      {"Enter elsewhere presses the default button",
       [](Dialog& d) {
         d.SetActiveControl(&d.panel);
         ::PostMessageW(d.Handle(), WM_KEYDOWN, VK_RETURN, 0);
       },
       kMrOk},
      {"Esc without an enabled cancel button does nothing",
       [](Dialog& d) {
         d.cancel.SetEnabled(false);
         ::PostMessageW(d.Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
         ::PostMessageW(d.retry.Handle(), BM_CLICK, 0, 0);
       },
       kMrRetry},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Dialog dialog;
    c.act(dialog);
    // After each case the form is no longer modal and its window is hidden.
    EXPECT_EQ(dialog.ShowModal(), c.result);
    EXPECT_FALSE(dialog.Modal());
    EXPECT_FALSE(::IsWindowVisible(dialog.Handle()));
  }
  EXPECT_TRUE(reports.Messages().empty());
}

// A visible form cannot become modal. The handler is installed after the post, which is enough
// because the message is only dispatched inside ShowModal's loop. There Terminate ends the dialog
// with kMrCancel.
TEST_F(FormTest, ShowModalRefusesAVisibleFormAndEndsWhenTheApplicationTerminates) {
  Dialog dialog;
  dialog.Show();
  EXPECT_THROW(dialog.ShowModal(), Exception);
  dialog.Hide();
  ::PostMessageW(main.Handle(), WM_USER + 1, 0, 0);
  main.SetMessageHandler(WM_USER + 1, [&](Message&) { app.Terminate(); });
  EXPECT_EQ(dialog.ShowModal(), kMrCancel);
}

// With key preview, the form's OnKeyDown sees keys sent to its buttons first. Setting the key to 0
// swallows it, so the Escape never reaches Cancel and the click on Retry ends the dialog.
TEST_F(FormTest, KeyPreviewSeesKeysOfControlsAndCanSwallowThem) {
  Dialog dialog;
  dialog.SetKeyPreview(true);
  std::vector<WORD> keys;
  dialog.OnKeyDown = [&](Component&, WORD& key, ShiftState) {
    keys.push_back(key);
    if (key == VK_ESCAPE) key = 0;
  };
  ::PostMessageW(dialog.ok.Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
  ::PostMessageW(dialog.ok.Handle(), WM_KEYDOWN, 'C', 0);
  ::PostMessageW(dialog.retry.Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(dialog.ShowModal(), kMrRetry);
  EXPECT_EQ(keys, (std::vector<WORD>{VK_ESCAPE, 'C'}));
}

// The newest hook runs first: newer, then older through CallPrevious, then the form's own handler.
// This gives the order 2, 1, 0, and the handler's 42 comes back from SendMessageW. Destroying the
// older hook first must relink newer straight to the form.
TEST_F(FormTest, HooksRunNewestFirstAndUnlinkInAnyOrder) {
  std::vector<int> seen;
  std::unique_ptr<WindowProcHook> older, newer;
  older = std::make_unique<WindowProcHook>(main, [&](Message& m) {
    if (m.Msg == WM_USER + 5) seen.push_back(1);
    older->CallPrevious(m);
  });
  newer = std::make_unique<WindowProcHook>(main, [&](Message& m) {
    if (m.Msg == WM_USER + 5) seen.push_back(2);
    newer->CallPrevious(m);
  });
  main.SetMessageHandler(WM_USER + 5, [&](Message& m) {
    seen.push_back(0);
    m.Result = 42;
  });
  EXPECT_EQ(::SendMessageW(main.Handle(), WM_USER + 5, 0, 0), 42);
  EXPECT_EQ(seen, (std::vector<int>{2, 1, 0}));

  seen.clear();
  older.reset();
  ::SendMessageW(main.Handle(), WM_USER + 5, 0, 0);
  EXPECT_EQ(seen, (std::vector<int>{2, 0}));
  seen.clear();
  newer.reset();
  ::SendMessageW(main.Handle(), WM_USER + 5, 0, 0);
  EXPECT_EQ(seen, (std::vector<int>{0}));
}

// The hook calls the previous procedure first and then counts kCmShowingChanged; Show and Hide
// give two. Destroying the form clears the hook's Target, so the hook may outlive the form.
TEST_F(FormTest, HookOutlivingItsFormIsDetachedAndShowHideReachesIt) {
  auto form = std::make_unique<Form>();
  int showingChanges = 0;
  WindowProcHook hook(*form, [&](Message& m) {
    hook.CallPrevious(m);
    if (m.Msg == kCmShowingChanged) ++showingChanges;
  });
  form->Show();
  form->Hide();
  EXPECT_EQ(showingChanges, 2);
  form.reset();
  EXPECT_EQ(hook.Target(), nullptr);
}

// The exception must not leave SendMessageW; instead the form reports it with the error's text.
TEST_F(FormTest, ExceptionInAWindowMessageIsReported) {
  main.SetMessageHandler(WM_USER + 2, [](Message&) { throw EDirectoryError(); });
  ::SendMessageW(main.Handle(), WM_USER + 2, 0, 0);
  EXPECT_EQ(reports.Messages(), std::vector<std::wstring>{L"Unable to create directory"});
}

// The client size survives a change of border style even though the frame changes. Turning off
// minimize and maximize on a dialog border also leaves WS_THICKFRAME off.
TEST_F(FormTest, ClientSizeIsExactAndSurvivesABorderChange) {
  main.SetBorderStyle(BorderStyle::Single);
  main.SetClientWidth(474);
  main.SetClientHeight(540);
  RECT client{};
  ::GetClientRect(main.Handle(), &client);
  EXPECT_EQ(client.right, 474);
  EXPECT_EQ(client.bottom, 540);
  main.SetBorderStyle(BorderStyle::Dialog);
  main.SetBorderIcons({.SystemMenu = true, .Minimize = false, .Maximize = false});
  EXPECT_EQ(main.ClientWidth(), 474);
  EXPECT_EQ(main.ClientHeight(), 540);
  const auto style = ::GetWindowLongPtrW(main.Handle(), GWL_STYLE);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
}

// Counts the windows of the classes forms and their controls use that this
// thread creates; the system makes helper windows of its own (input method, COM).
class WindowCreations {
 public:
  // count is static because the hook procedure has no object to reach. The constructor resets it
  // so that each instance starts at zero, and the hook watches this thread only.
  WindowCreations() : hook_(::SetWindowsHookExW(WH_CBT, &Hook, nullptr, ::GetCurrentThreadId())) { count = 0; }
  WindowCreations(const WindowCreations&) = delete;
  WindowCreations& operator=(const WindowCreations&) = delete;
  ~WindowCreations() { ::UnhookWindowsHookEx(hook_); }
  int Count() const { return count; }

 private:
  // Counts only classes named Button (compared case-insensitively) or starting with N5 (compared
  // case-sensitively). Longer class names are cut to 15 characters, which is enough for these
  // checks.
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) {
      wchar_t name[16]{};
      ::GetClassNameW(reinterpret_cast<HWND>(wParam), name, 16);
      if (::lstrcmpiW(name, L"Button") == 0 || std::wstring_view(name).starts_with(L"N5")) ++count;
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }
  static inline int count = 0;
  HHOOK hook_;
};

// A dialog that is never shown creates no windows. Showing one creates five at once, with caption,
// position, client size, default-button style and panel layout already applied. Calling
// other.Handle() then forces a sixth.
TEST_F(FormTest, TheWindowIsMadeWhenFirstNeededWithEverythingSetBefore) {
  WindowCreations creations;
  {
    Dialog unused;  // never shown, never asked for its window
  }
  EXPECT_EQ(creations.Count(), 0);

  Dialog dialog;
  dialog.SetCaption(L"Made late");
  dialog.SetLeft(0);  // an explicit 0 is a position, not "wherever the system likes"
  dialog.SetTop(0);
  EXPECT_FALSE(dialog.HandleAllocated());
  EXPECT_EQ(dialog.ClientHeight(), 120);
  dialog.Show();
  EXPECT_EQ(creations.Count(), 5);  // the form, the panel and three buttons, each once
  RECT window{}, client{};
  ::GetWindowRect(dialog.Handle(), &window);
  ::GetClientRect(dialog.Handle(), &client);
  EXPECT_EQ(window.left, 0);
  EXPECT_EQ(window.top, 0);
  EXPECT_EQ(client.right, 300);
  EXPECT_EQ(client.bottom, 120);
  wchar_t caption[32]{};
  ::GetWindowTextW(dialog.Handle(), caption, 32);
  EXPECT_STREQ(caption, L"Made late");
  EXPECT_TRUE(::GetWindowLongPtrW(dialog.Handle(), GWL_EXSTYLE) & WS_EX_DLGMODALFRAME);
  EXPECT_EQ(::GetWindowLongPtrW(dialog.ok.Handle(), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  // 80 is the client height of 120 minus the panel's height of 40.
  EXPECT_EQ(dialog.panel.Top(), 80);

  // Left alone set: the top is the system's choice, and the form knows it.
  Form other;
  // Only Left is set, so the system picks the top, and Top must report that value once the window
  // exists.
  other.SetLeft(7);
  ::GetWindowRect(other.Handle(), &window);
  EXPECT_EQ(window.left, 7);
  EXPECT_EQ(other.Top(), window.top);
  EXPECT_EQ(creations.Count(), 6);
}

// Centring uses integer division: a screen width of 1920 and a form width of 306 give (1920 - 306)
// / 2 = 807.
TEST_F(FormTest, ScreenCentrePlacesTheFormWhenShown) {
  Dialog dialog;
  dialog.SetPosition(FormPosition::ScreenCenter);
  dialog.Show();
  EXPECT_EQ(dialog.Left(), (app.Screen().Width() - dialog.Width()) / 2);
  EXPECT_EQ(dialog.Top(), (app.Screen().Height() - dialog.Height()) / 2);
  RECT window{};
  ::GetWindowRect(dialog.Handle(), &window);
  EXPECT_EQ(window.left, dialog.Left());
}

}  // namespace
}  // namespace n5::gui
