/*
 * Tests TVistaAccelAltKey, a single global object that is active only from Windows 6 on with
 * themes enabled. While active, it tracks the forms on screen and repaints their buttons at the
 * next idle moment after the keyboard cues change or Alt is pressed. VistaAccAltKeyUnit creates
 * the instance on demand and frees it at the end of its scope, and the free function
 * VistaAccelAltKey throws when no instance exists. UpdateForms and AltKeyPressed synchronise the
 * form list and mark forms for repaint, and app.Idle performs the pending repaints. When the
 * object is freed, the forms get back the window procedure they had before.
 */
#include "ui/VistaAccAltKey.h"

#include "GuiTestSupport.h"
#include "core/Errors.h"
#include "gui/Application.h"
#include "gui/Button.h"
#include "gui/Label.h"
#include "gui/Panel.h"

#include <gtest/gtest.h>

#include <memory>

namespace n5 {
namespace {

// Theme queries are passed as plain function pointers, so these stand for the two answers.
bool ThemesOn() { return true; }
bool ThemesOff() { return false; }

// A form with a button on it and another on a panel, shown, painted and clean.
struct ButtonsForm : gui::Form {
  ButtonsForm() {
    SetClientWidth(300);
    SetClientHeight(200);
    panel.SetParent(this);
    panel.SetAlign(gui::Align::Bottom);
    panelButton.SetParent(&panel);
    button.SetParent(this);
    label.SetParent(this);
    label.SetBounds(10, 60, 100, 13);
  }
  // UpdateWindow flushes pending WM_PAINTs, so a later NeedsPaint shows only new invalidation.
  void Paint() {
    for (HWND window : {Handle(), panel.Handle(), panelButton.Handle(), button.Handle()}) ::UpdateWindow(window);
  }
  gui::Panel& panel = Create<gui::Panel>();
  gui::Button& panelButton = Create<gui::Button>();
  gui::Button& button = Create<gui::Button>();
  gui::Label& label = Create<gui::Label>();
};

// With a null rect, GetUpdateRect reports only whether the update region is non-empty.
bool NeedsPaint(const gui::WinControl& control) { return ::GetUpdateRect(control.Handle(), nullptr, FALSE) != FALSE; }

class VistaAccAltKeyTest : public ::testing::Test {
 protected:
  gui::Application app;
  gui::testing::ErrorReports reports{app};
};

TEST_F(VistaAccAltKeyTest, OneInstanceMadeOnDemandAndFreedWithTheUnit) {
  EXPECT_THROW(VistaAccelAltKey(), Exception);
  {
    VistaAccAltKeyUnit unit({6, 1}, ThemesOn);
    TVistaAccelAltKey& keys = VistaAccelAltKey();
    EXPECT_EQ(&VistaAccelAltKey(), &keys);
    EXPECT_EQ(&unit.VistaAccelAltKey(), &keys);
    try {
      // A second construction while one instance exists must throw with this exact message.
      TVistaAccelAltKey second(nullptr, {6, 1}, ThemesOn);
      ADD_FAILURE() << "a second instance was made";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), L"Only one global Instance of TVistaAccelAltKey permitted");
    }
    EXPECT_EQ(TVistaAccelAltKey::Instance(), &keys);
    EXPECT_TRUE(keys.Active());
    EXPECT_FALSE(keys.LiveChangeMonitor());
    EXPECT_FALSE(keys.RepaintAll());
  }
  // Freeing the unit clears the global pointer, so a new instance may be constructed afterwards.
  EXPECT_EQ(TVistaAccelAltKey::Instance(), nullptr);
  TVistaAccelAltKey again(nullptr, {6, 1}, ThemesOn);
  EXPECT_EQ(TVistaAccelAltKey::Instance(), &again);
}

TEST_F(VistaAccAltKeyTest, InactiveWithoutThemesOrBeforeWindows6) {
  struct Case {
    win::WindowsVersion version;
    bool (*themes)();
  };
  // One case has themes off on 6.1, the other themes on but below Windows 6. Both must stay
  // inactive.
  for (const Case& c : {Case{{6, 1}, ThemesOff}, Case{{5, 1}, ThemesOn}}) {
    ButtonsForm form;
    TVistaAccelAltKey keys(nullptr, c.version, c.themes);
    EXPECT_FALSE(keys.Active());
    keys.UpdateForms();
    keys.AltKeyPressed(form);
    ::SendMessageW(form.Handle(), WM_UPDATEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEACCEL), 0);
    EXPECT_TRUE(keys.FormObjs().empty());
    EXPECT_FALSE(keys.Pending());
  }
}

TEST_F(VistaAccAltKeyTest, FormListFollowsTheFormsOnScreenAtEachSynchronisation) {
  gui::Form main;
  TVistaAccelAltKey keys(nullptr, {6, 1}, ThemesOn);
  keys.UpdateForms();
  ASSERT_EQ(keys.FormObjs().size(), 1u);

  auto dialog = std::make_unique<gui::Form>();
  // A new form joins the list only at a synchronisation. AltKeyPressed synchronises, and it marks
  // only the form it was given.
  EXPECT_EQ(keys.FormObjs().size(), 1u);  // not before the next synchronisation
  keys.AltKeyPressed(*dialog);
  ASSERT_EQ(keys.FormObjs().size(), 2u);
  EXPECT_EQ(keys.FormObjs()[1]->Form(), dialog.get());
  EXPECT_TRUE(keys.FormObjs()[1]->NeedsRepaint);
  EXPECT_FALSE(keys.FormObjs()[0]->NeedsRepaint);
  EXPECT_TRUE(keys.Pending());

  dialog.reset();
  ASSERT_EQ(keys.FormObjs().size(), 2u);
  // A destroyed form leaves its entry in place with a null form until the next UpdateForms.
  EXPECT_EQ(keys.FormObjs()[1]->Form(), nullptr);
  auto replacement = std::make_unique<gui::Form>();
  keys.UpdateForms();
  ASSERT_EQ(keys.FormObjs().size(), 2u);
  EXPECT_EQ(keys.FormObjs()[0]->Form(), &main);
  EXPECT_EQ(keys.FormObjs()[1]->Form(), replacement.get());
}

TEST_F(VistaAccAltKeyTest, KeyboardCueChangeRepaintsTheButtonsAtTheNextIdleMoment) {
  ButtonsForm form;
  TVistaAccelAltKey keys(nullptr, {6, 1}, ThemesOn);
  keys.UpdateForms();
  form.Show();
  gui::testing::PumpPending(app);  // showing the main form repaints its buttons once
  EXPECT_TRUE(NeedsPaint(form.button));
  form.Paint();

  ::SendMessageW(form.Handle(), WM_UPDATEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEACCEL), 0);
  // The buttons are painted again after the cue change, which shows that nothing repaints them
  // before the idle moment.
  form.Paint();
  ASSERT_FALSE(NeedsPaint(form.button));
  EXPECT_TRUE(keys.Pending());
  // Idle invalidates the buttons only; the panel and the form itself stay clean.
  app.Idle();
  EXPECT_FALSE(keys.Pending());
  EXPECT_TRUE(NeedsPaint(form.button));
  EXPECT_TRUE(NeedsPaint(form.panelButton));
  EXPECT_FALSE(NeedsPaint(form.panel));
  EXPECT_FALSE(NeedsPaint(form));
  EXPECT_FALSE(keys.FormObjs()[0]->NeedsRepaint);

  // Nothing pending: the next idle moment repaints nothing.
  form.Paint();
  EXPECT_FALSE(keys.Pending());
  app.Idle();
  EXPECT_FALSE(NeedsPaint(form.button));
  EXPECT_TRUE(reports.Messages().empty());
}

TEST_F(VistaAccAltKeyTest, ShowingTheMainFormMarksEveryFormAndRepaintAllInvalidatesWholeForms) {
  ButtonsForm main;
  ButtonsForm other;
  TVistaAccelAltKey keys(nullptr, {6, 1}, ThemesOn);
  keys.UpdateForms();
  main.Show();
  // Showing the main form marks every tracked form, not only itself.
  EXPECT_TRUE(keys.Pending());
  EXPECT_TRUE(keys.FormObjs()[0]->NeedsRepaint);
  EXPECT_TRUE(keys.FormObjs()[1]->NeedsRepaint);

  other.Show();
  app.Idle();
  EXPECT_FALSE(keys.Pending());
  other.Paint();
  main.Paint();
  // With RepaintAll, the whole form is invalidated, but only for the form that was marked, so main
  // stays clean.
  keys.SetRepaintAll(true);
  keys.AltKeyPressed(other);
  app.Idle();
  EXPECT_TRUE(NeedsPaint(other));
  EXPECT_FALSE(NeedsPaint(main));
}

TEST_F(VistaAccAltKeyTest, FreeingTheObjectGivesTheFormsTheirProcedureBack) {
  ButtonsForm form;
  int cueChanges = 0;
  // Installed before the object, the probe counts cue messages and passes them on.
  gui::WindowProcHook probe(form, [&](gui::Message& m) {
    if (m.Msg == WM_UPDATEUISTATE) ++cueChanges;
    probe.CallPrevious(m);
  });
  {
    TVistaAccelAltKey keys(nullptr, {6, 1}, ThemesOn);
    keys.UpdateForms();
    ::SendMessageW(form.Handle(), WM_UPDATEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEACCEL), 0);
    EXPECT_TRUE(keys.Pending());
  }
  ::SendMessageW(form.Handle(), WM_UPDATEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEACCEL), 0);
  // A count of 2 means both messages reached the probe, the one sent while the object existed and
  // the one sent after it was freed.
  EXPECT_EQ(cueChanges, 2);
}

}  // namespace
}  // namespace n5
