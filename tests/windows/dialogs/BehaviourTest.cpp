// What the dialog does beyond its layout: icons and captions by type, the button
// set, the width cache, Ctrl+C, the modal result and the unit's start-up and exit.
#include "DialogTestSupport.h"

#include "core/Errors.h"
#include "ui/VistaAccAltKey.h"
#include "win/Handles.h"
#include "win/WindowsVersion.h"

#include <condition_variable>
#include <cstdint>
#include <cwchar>
#include <mutex>
#include <thread>

namespace n5::testing {
namespace {

// Frames each section of the text that Ctrl+C copies.
const std::wstring kDivider = L"---------------------------\r\n";

// Formats value as at least eight upper-case hex digits; the cast to unsigned keeps only the low
// 32 bits of a wider pointer. For example, 0x1A2B gives 00001A2B.
std::wstring Hex8(std::uintptr_t value) {
  wchar_t buffer[16] = {};
  std::swprintf(buffer, 16, L"%.8X", static_cast<unsigned>(value));
  return buffer;
}

// A custom dialog takes the application's title as caption and has no Image, so the message starts
// at the 8-unit margin: with an average width of 6 this is MulDiv(8, 6, 4) = 12 pixels.
TEST_F(DialogTest, CustomTypeHasNoIconAndTheApplicationsTitle) {
  app.SetTitle(L"N5 title of the application");
  const auto form = dialogs.BuildMessageForm(L"Head|Body", MsgDlgType::Custom, kMbOK);
  EXPECT_EQ(form->Caption(), L"N5 title of the application");
  EXPECT_EQ(form->FindComponent(L"Image"), nullptr);
  const DialogUnits units = UnitsOf(form->Font());
  EXPECT_EQ(form->Message()->Left(), ::MulDiv(8, units.AverageWidth, 4));

  struct Case {
    MsgDlgType type;
    LPCWSTR icon;
    const wchar_t* caption;
  };
  // Each of the four standard types gets a fixed caption and a system icon.
  const Case cases[] = {{MsgDlgType::Warning, IDI_EXCLAMATION, L"Warning"},
                        {MsgDlgType::Error, IDI_HAND, L"Error"},
                        {MsgDlgType::Information, IDI_ASTERISK, L"Information"},
                        {MsgDlgType::Confirmation, IDI_QUESTION, L"Confirm"}};
  for (const Case& c : cases) {
    const auto typed = dialogs.BuildMessageForm(L"Body", c.type, kMbOK);
    EXPECT_EQ(typed->Caption(), c.caption);
    auto* image = dynamic_cast<gui::Image*>(typed->FindComponent(L"Image"));
    ASSERT_NE(image, nullptr) << typed->Caption();
    // LoadIconW with a null instance returns the shared system icon, so the handles compare equal.
    EXPECT_EQ(image->Icon(), ::LoadIconW(nullptr, c.icon)) << typed->Caption();
  }
}

TEST_F(DialogTest, UnknownDialogTypeIsRefusedWithoutLeavingAForm) {
  const int forms = app.Screen().FormCount();
  // 5 is not one of the types above; the builder must throw Exception and leave the screen's form
  // count as it was.
  EXPECT_THROW(dialogs.BuildMessageForm(L"Body", static_cast<MsgDlgType>(5), kMbOK), Exception);
  EXPECT_EQ(app.Screen().FormCount(), forms);
}

TEST_F(DialogTest, ButtonSetGivesButtonsInBitOrderWithTheirDefaultAndCancelButton) {
  struct Case {
    std::uint16_t buttons;
    std::vector<std::wstring> names;
    const wchar_t* defaultButton;  // nullptr: none
    const wchar_t* cancelButton;
  };
  // The bits in 0xF800 name no button and must be ignored; Abort/Retry/Ignore defaults to Retry
  // with no cancel button; Help comes last, after the "to all" buttons; an empty set gives no
  // buttons and neither default nor cancel.
  const Case cases[] = {
      {kMbOK | kMbCancel | 0xF800, {L"OK", L"Cancel"}, L"OK", L"Cancel"},
      {kMbYes | kMbNo, {L"Yes", L"No"}, L"Yes", L"No"},
      {kMbAbort | kMbRetry | kMbIgnore, {L"Abort", L"Retry", L"Ignore"}, L"Retry", nullptr},
      {kMbHelp | kMbAll | kMbNoToAll | kMbYesToAll, {L"All", L"NoToAll", L"YesToAll", L"Help"}, nullptr, nullptr},
      {0, {}, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "buttons " << c.buttons);
    const auto form = dialogs.BuildMessageForm(L"Head|Body", MsgDlgType::Confirmation, c.buttons);
    std::vector<std::wstring> names;
    // Starting at -1 accepts any first position; each later button must lie strictly to the right
    // of the one before.
    int lastLeft = -1;
    for (gui::Button* button : ButtonsOf(*form)) {
      names.push_back(button->Name());
      EXPECT_GT(button->Left(), lastLeft);
      lastLeft = button->Left();
    }
    EXPECT_EQ(names, c.names);
    // A null button maps to "none", so a missing default or cancel button compares as text.
    const auto nameOf = [](const gui::Button* button) { return button ? button->Name() : std::wstring(L"none"); };
    EXPECT_EQ(nameOf(form->DefaultButton()), c.defaultButton ? c.defaultButton : L"none");
    EXPECT_EQ(nameOf(form->CancelButton()), c.cancelButton ? c.cancelButton : L"none");
  }
}

// The cache is indexed by button kind, 2 for OK and 3 for Cancel here; a measured width is the
// single-line DrawText extent plus 8, and a kind never shown stays 0.
TEST_F(DialogTest, ButtonWidthsAreMeasuredOnceAndThenTakenFromTheCache) {
  const auto first = dialogs.BuildMessageForm(L"Body", MsgDlgType::Information, kMbOK);
  const int measured = Measure(first->Font(), L"OK", -1, 0, DT_SINGLELINE).cx + 8;
  EXPECT_EQ(dialogs.ButtonWidths().Get(2), measured);
  EXPECT_EQ(dialogs.ButtonWidths().Get(3), 0);  // Cancel: not shown yet

  // As if the first dialog had measured in a much larger font: later dialogs keep that width.
  dialogs.ButtonWidths().Set(2, 250);
  // OK's cached 250 is not measured again; Cancel is measured on first use, and both buttons of
  // this dialog come out 250 wide.
  const auto second = dialogs.BuildMessageForm(L"Body", MsgDlgType::Information, kMbOK | kMbCancel);
  EXPECT_EQ(dialogs.ButtonWidths().Get(2), 250);
  EXPECT_EQ(dialogs.ButtonWidths().Get(3), Measure(second->Font(), L"Cancel", -1, 0, DT_SINGLELINE).cx + 8);
  for (gui::Button* button : ButtonsOf(*second)) EXPECT_EQ(button->Width(), 250) << button->Name();
}

TEST_F(DialogTest, RightToLeftMirrorsTheTexts) {
  // The BiDi mode counts only while the form is built; restoring it right after does not change
  // the form.
  app.SetBiDiMode(gui::BiDiMode::RightToLeft);
  const auto form = dialogs.BuildMessageForm(L"Head|Body", MsgDlgType::Warning, kMbOK);
  app.SetBiDiMode(gui::BiDiMode::LeftToRight);
  const DialogUnits units = UnitsOf(form->Font());
  // The text's mirrored left edge is the 8-unit margin, the 32-pixel icon and a 10-unit gap; with
  // an average width of 6 this is 12 + 32 + 15 = 59 pixels.
  const int textLeft = ::MulDiv(8, units.AverageWidth, 4) + 32 + ::MulDiv(10, units.AverageWidth, 4);
  for (gui::Label* label : {form->Message(), form->Description()}) {
    // Description is null in the classic layout, so it is skipped there.
    if (!label) continue;
    EXPECT_EQ(label->Left(), form->ClientWidth() - textLeft - label->Width()) << label->Name();
  }
}

class CopyTest : public DialogTest {
 protected:
  // Seeding "before" lets a press that copies nothing show as unchanged clipboard text.
  void SetUp() override { SetClipboardText(L"before"); }
};

TEST_F(CopyTest, CtrlCCopiesCaptionMessageAndButtonsOfEitherLayout) {
  // Classic layout, as on Windows XP: the body is the message.
  DialogsEx classic(Settings(5));
  // Settings(5) gives the classic layout: caption, body and buttons, each button followed by three
  // spaces.
  const auto error = classic.BuildMessageForm(L"Headline|The body.", MsgDlgType::Error, kMbOK);
  PressKey(app, ButtonNamed(*error, L"OK")->Handle(), 'C', true, false, false);
  EXPECT_EQ(ClipboardText(),
            kDivider + L"Error\r\n" + kDivider + L"The body.\r\n" + kDivider + L"OK   \r\n" + kDivider);

  // Vista layout: headline and body, each on its own line; "&" left out of the buttons.
  DialogsEx vista(Settings(6));
  // Settings(6) gives the Vista layout; YesToAll is copied as "Yes to All", and the press goes to
  // the form rather than a button.
  const auto question =
      vista.BuildMessageForm(L"Replace it?|The file exists.", MsgDlgType::Confirmation, kMbYes | kMbNo | kMbYesToAll);
  PressKey(app, question->Handle(), 'C', true, false, false);
  EXPECT_EQ(ClipboardText(), kDivider + L"Confirm\r\n" + kDivider + L"Replace it?\r\nThe file exists.\r\n" + kDivider +
                                 L"Yes   No   Yes to All   \r\n" + kDivider);
  // A copy that works files no report and asks for no Alt repaint.
  EXPECT_TRUE(reports.Messages().empty());
  EXPECT_TRUE(altKeyForms.empty());
}

// Ctrl+Shift+C, Ctrl+Alt+C and a plain C copy nothing; Ctrl+Alt+C and Alt+X each record the form
// once as an Alt press, which gives the two entries.
TEST_F(CopyTest, OtherModifiersCopyNothingAndAltAsksForARepaint) {
  const auto form = dialogs.BuildMessageForm(L"Head|Body", MsgDlgType::Information, kMbOK);
  const HWND ok = ButtonNamed(*form, L"OK")->Handle();
  PressKey(app, ok, 'C', true, true, false);
  EXPECT_EQ(ClipboardText(), L"before");
  EXPECT_TRUE(altKeyForms.empty());
  PressKey(app, ok, 'C', true, false, true);
  EXPECT_EQ(ClipboardText(), L"before");
  PressKey(app, ok, 'X', false, false, true);
  EXPECT_EQ(altKeyForms, (std::vector<gui::Form*>{form.get(), form.get()}));
  PressKey(app, ok, 'C', false, false, false);
  EXPECT_EQ(ClipboardText(), L"before");
}

TEST_F(CopyTest, ClipboardHeldElsewhereIsReportedAndTheDialogStaysOpen) {
  std::mutex mutex;
  std::condition_variable changed;
  bool held = false;
  bool release = false;
  // The holder thread opens the clipboard through a window of its own and keeps it open until told
  // to release. The handshake sets held on success and release on failure, so the main thread's
  // wait ends either way.
  std::thread holder([&] {
    // Held by a window: Wine lets any thread open a clipboard that is open without one.
    const win::UniqueWindow window(
        ::CreateWindowExW(0, L"STATIC", L"holder", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
    const bool opened = window && ::OpenClipboard(window.Get()) != FALSE;
    {
      std::lock_guard lock(mutex);
      held = opened;
      release = !opened;
    }
    changed.notify_all();
    std::unique_lock lock(mutex);
    // The holder closes the clipboard only after the main thread sets release, which is after the
    // dialog has closed.
    changed.wait(lock, [&] { return release; });
    if (opened) ::CloseClipboard();
  });
  {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return held || release; });
  }
  ASSERT_TRUE(held);

  int result = 0;
  {
    // Step one presses Ctrl+C while the clipboard is held and expects exactly one report; step two
    // clicks OK, so the dialog's result comes from the button.
    DialogDriver driver(
        {[&](TMessageFormEx& dialog) {
           PressKey(app, dialog.Handle(), 'C', true, false, false);
           EXPECT_EQ(reports.Messages(), std::vector<std::wstring>{L"Cannot open clipboard"});
         },
         [](TMessageFormEx& dialog) { ::PostMessageW(ButtonNamed(dialog, L"OK")->Handle(), BM_CLICK, 0, 0); }});
    // With -1 for both coordinates the dialog is centred; StepsRun of 2 shows that the failed copy
    // did not close it.
    result = dialogs.ShowMessageAt(L"Head|Body", MsgDlgType::Information, kMbOK, 0, -1, -1);
    EXPECT_EQ(driver.StepsRun(), 2);
  }
  {
    std::lock_guard lock(mutex);
    release = true;
  }
  changed.notify_all();
  holder.join();
  EXPECT_EQ(result, 1);  // closed by OK, not by the failed copy
  EXPECT_EQ(ClipboardText(), L"before");
}

TEST_F(DialogTest, ShowMessageAtReturnsTheResultOfWhatClosedIt) {
  struct Case {
    const char* what;
    std::uint16_t buttons;
    DialogDriver::Step close;
    int result;
  };
  const auto click = [](const wchar_t* name) {
    return [name](TMessageFormEx& dialog) { ::PostMessageW(ButtonNamed(dialog, name)->Handle(), BM_CLICK, 0, 0); };
  };
  // The expected results are OK 1, Cancel 2, No 7, YesToAll 10; the close box gives 2, Enter takes
  // the default Yes (6) and Esc takes No (7), the cancel button of a Yes/No set.
  const Case cases[] = {
      {"OK", kMbOK | kMbCancel, click(L"OK"), 1},
      {"Cancel", kMbOK | kMbCancel, click(L"Cancel"), 2},
      {"No", kMbYes | kMbNo, click(L"No"), 7},
      {"Yes to all", kMbYes | kMbYesToAll, click(L"YesToAll"), 10},
      {"close box", kMbYes | kMbNo,
       [](TMessageFormEx& dialog) { ::PostMessageW(dialog.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0); }, 2},
      {"Enter", kMbYes | kMbNo,
       [](TMessageFormEx& dialog) { ::PostMessageW(dialog.Handle(), WM_KEYDOWN, VK_RETURN, 0); }, 6},
      {"Esc", kMbYes | kMbNo, [](TMessageFormEx& dialog) { ::PostMessageW(dialog.Handle(), WM_KEYDOWN, VK_ESCAPE, 0); },
       7},
  };
  for (const Case& c : cases) {
    DialogDriver driver({c.close});
    EXPECT_EQ(dialogs.ShowMessageAt(L"Head|Body", MsgDlgType::Confirmation, c.buttons, 0, 10, 20), c.result) << c.what;
    EXPECT_EQ(driver.StepsRun(), 1) << c.what;
    // Only the main form remains, so the modal dialog was destroyed after each case.
    EXPECT_EQ(app.Screen().FormCount(), 1) << c.what << ": the dialog is destroyed";
  }
}

TEST_F(DialogTest, ShowMessageAtPlacesTheDialogWhereAsked) {
  struct Case {
    int left, top;
    bool centredLeft, centredTop;
  };
  const Case cases[] = {{30, 40, false, false}, {30, -1, false, true}, {-1, 40, true, false}, {-5, -5, true, true}};
  for (const Case& c : cases) {
    RECT shown{};
    DialogDriver driver({[&](TMessageFormEx& dialog) {
      ::GetWindowRect(dialog.Handle(), &shown);
      ::PostMessageW(ButtonNamed(dialog, L"OK")->Handle(), BM_CLICK, 0, 0);
    }});
    EXPECT_EQ(dialogs.ShowMessageAt(L"Head|Body", MsgDlgType::Information, kMbOK, 0, c.left, c.top), 1);
    const int width = shown.right - shown.left;
    const int height = shown.bottom - shown.top;
    // One negative coordinate keeps the builder's centred value; with both the
    // framework centres the dialog as it shows it.
    const bool framework = c.left < 0 && c.top < 0;
    // The framework centres with (screen - extent) / 2 and the builder with screen / 2 - extent /
    // 2; for a 1024-pixel screen and a 301-pixel dialog this gives 361 and 362.
    const auto centred = [framework](int screen, int extent) {
      return framework ? (screen - extent) / 2 : screen / 2 - extent / 2;
    };
    EXPECT_EQ(shown.left, c.centredLeft ? centred(app.Screen().Width(), width) : c.left) << c.left << "," << c.top;
    EXPECT_EQ(shown.top, c.centredTop ? centred(app.Screen().Height(), height) : c.top) << c.left << "," << c.top;
  }
}

TEST_F(DialogTest, HelpButtonAsksForTheHelpContextAndKeepsTheDialogOpen) {
  std::vector<std::pair<std::wstring, int>> asked;
  // Records each help request and reports it as handled; the Help click must not close the dialog,
  // so OK closes it later with 1.
  app.OnHelp = [&](const std::wstring& file, int context) {
    asked.emplace_back(file, context);
    return true;
  };
  DialogDriver driver(
      {[](TMessageFormEx& dialog) { ::PostMessageW(ButtonNamed(dialog, L"Help")->Handle(), BM_CLICK, 0, 0); },
       [](TMessageFormEx& dialog) { ::PostMessageW(ButtonNamed(dialog, L"OK")->Handle(), BM_CLICK, 0, 0); }});
  EXPECT_EQ(dialogs.ShowMessageAtHelp(L"Body", MsgDlgType::Information, kMbOK | kMbHelp, 77, -1, -1, L"n5.hlp"), 1);
  EXPECT_EQ(asked, (std::vector<std::pair<std::wstring, int>>{{L"n5.hlp", 77}}));
}

TEST_F(DialogTest, HooksOfTheAltKeyUnitReachItsModule) {
  VistaAccAltKeyUnit altKeyUnit(win::WindowsVersion{6, 1}, [] { return true; });
  TVistaAccelAltKey& keys = altKeyUnit.VistaAccelAltKey();
  DialogsExSettings settings;
  settings.WindowsMajorVersion = 6;
  // The hooks forward into altKeyUnit, so building the form registers it in the unit's FormObjs.
  settings.AltKey = VistaAccelAltKeyHooks(altKeyUnit);
  DialogsEx unit(settings);
  const auto form = unit.BuildMessageForm(L"Head|Body", MsgDlgType::Information, kMbOK);
  const auto watched = [&] {
    for (const auto& formObj : keys.FormObjs()) {
      if (formObj->Form() == form.get()) return true;
    }
    return false;
  };
  EXPECT_TRUE(watched());  // hooked as it was made

  ASSERT_FALSE(keys.Pending());
  {
    const HeldModifiers alt(false, false, true);
    PostKeyDown(ButtonNamed(*form, L"OK")->Handle(), 'X', false, true);
    // Pumps until the queue is empty while Alt is held; the modifiers are released when the scope
    // ends.
    while (app.ProcessMessage()) {
    }
  }
  // An Alt key on the dialog leaves a repaint pending in the unit instead of painting at once.
  EXPECT_TRUE(keys.Pending());  // repainted at the next idle moment
}

// kernel32's instance serves as a module of its own, so that no other unit of this thread shares
// the atom's name.
TEST(DialogsExUnitTest, StartUpRegistersTheCommonDialogMessagesAndExitDeletesTheAtom) {
  // A module of its own, so that no other unit of this thread shares the atom's name.
  const HINSTANCE instance = ::GetModuleHandleW(L"kernel32.dll");
  const std::wstring name = DialogsEx::WndProcPtrAtomName(instance, ::GetCurrentThreadId());
  // The name is "WndProcPtr" followed by eight hex digits of the instance and eight of the thread
  // id, 26 characters in all.
  ASSERT_EQ(name.size(), 26u);
  EXPECT_EQ(name.substr(0, 10), L"WndProcPtr");
  EXPECT_EQ(name.substr(10), Hex8(reinterpret_cast<std::uintptr_t>(instance)) + Hex8(::GetCurrentThreadId()));
  {
    DialogsExSettings settings;
    settings.Instance = instance;
    DialogsEx unit(settings);
    EXPECT_EQ(unit.HelpMessage(), ::RegisterWindowMessageW(L"commdlg_help"));
    EXPECT_EQ(unit.FindMessage(), ::RegisterWindowMessageW(L"commdlg_FindReplace"));
    EXPECT_NE(unit.HelpMessage(), 0u);
    EXPECT_NE(unit.WndProcPtrAtom(), 0);
    EXPECT_EQ(::GlobalFindAtomW(name.c_str()), unit.WndProcPtrAtom());
  }
  EXPECT_EQ(::GlobalFindAtomW(name.c_str()), 0);
}

}  // namespace
}  // namespace n5::testing
