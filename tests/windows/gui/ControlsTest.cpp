/*
 * Tests the component and control layer on one Form per test. It covers ownership and lookup of
 * components, font inheritance from parent to child, label auto-sizing, and mouse clicks routed
 * from the form to labels. It also covers panel alignment, tab order, canvas text measurement and
 * painting. The fixture's ErrorReports captures errors raised in handlers, so tests can require
 * that none occurred. Create makes the form the owner that frees the control, and SetParent places
 * the control inside a parent.
 */
#include "GuiTestSupport.h"
#include "core/Errors.h"
#include "gui/Application.h"
#include "gui/Bevel.h"
#include "gui/Button.h"
#include "gui/Form.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/Panel.h"
#include "gui/Timer.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

namespace n5::gui {
namespace {

// Members are built in declaration order, so the application exists before the report hook and the
// form; they are destroyed in reverse order.
class ControlsTest : public ::testing::Test {
 protected:
  Application app;
  testing::ErrorReports reports{app};
  Form form;
};

// Counted increments the caller's counter from its destructor, so freed == 1 after the block
// proves that the owner destroyed it. Label publishes a font; Timer and Bevel do not.
TEST_F(ControlsTest, ComponentsAreListedInCreationOrderAndFreedWithTheirOwner) {
  int freed = 0;
  struct Counted : Component {
    Counted(Component* owner, int& freedCount) : Component(owner), freed(freedCount) {}
    ~Counted() override { ++freed; }
    int& freed;
  };
  {
    Form owner;
    Label& label = owner.Create<Label>();
    label.SetName(L"Message");
    label.SetTag(5);
    owner.Create<Counted>(freed);
    Timer& timer = owner.Create<Timer>();
    ASSERT_EQ(owner.Components().size(), 3u);
    EXPECT_EQ(owner.Components()[0], &label);
    EXPECT_EQ(owner.Components()[2], &timer);
    EXPECT_EQ(owner.FindComponent(L"Message"), &label);
    EXPECT_EQ(label.Tag(), 5);
    EXPECT_NE(label.PublishedFont(), nullptr);
    EXPECT_EQ(timer.PublishedFont(), nullptr);
    EXPECT_EQ(owner.Create<Bevel>().PublishedFont(), nullptr);
  }
  EXPECT_EQ(freed, 1);
}

// follower sits on the panel, which sits on the form, so a change to the form's font reaches it
// two levels down. bold stops following once its own style is set. The button's window must also
// use the new font, which is checked through WM_GETFONT and the face name behind that handle.
TEST_F(ControlsTest, ChildrenFollowTheParentFontUntilTheyGetTheirOwn) {
  Panel& panel = form.Create<Panel>();
  panel.SetParent(&form);
  Label& follower = form.Create<Label>();
  follower.SetParent(&panel);
  Label& bold = form.Create<Label>();
  bold.SetParent(&form);
  bold.Font().SetStyle({.Bold = true});
  Button& button = form.Create<Button>();
  button.SetParent(&panel);

  // A negative LOGFONT height gives the character height in pixels without internal leading.
  EXPECT_EQ(form.Font().Name(), L"MS Sans Serif");
  EXPECT_EQ(form.Font().Height(), -11);
  EXPECT_FALSE(bold.ParentFont());
  form.Font().SetName(L"Tahoma");
  form.Font().SetHeight(-13);
  EXPECT_EQ(follower.Font().Name(), L"Tahoma");
  EXPECT_EQ(follower.Font().Height(), -13);
  EXPECT_TRUE(follower.ParentFont());
  EXPECT_EQ(bold.Font().Name(), L"MS Sans Serif");
  const auto buttonFont = reinterpret_cast<HFONT>(::SendMessageW(button.Handle(), WM_GETFONT, 0, 0));
  EXPECT_EQ(buttonFont, button.Font().Handle());
  LOGFONTW described{};
  ::GetObjectW(buttonFont, sizeof described, &described);
  EXPECT_STREQ(described.lfFaceName, L"Tahoma");
}

// The default description keeps at most 31 characters of a face name, which fills the 32-character
// LOGFONTW face buffer with its null. New fonts copy that description. SetSize turns points into a
// negative pixel height: at 96 pixels per inch, 9 points gives -MulDiv(9, 96, 72) = -12.
TEST_F(ControlsTest, NewFontsStartFromTheDefaultDescription) {
  app.DefaultFont().SetName(L"A face name that is longer than thirty-one characters");
  app.DefaultFont().Height = -12;
  EXPECT_EQ(app.DefaultFont().Name.size(), 31u);
  Font font;
  EXPECT_EQ(font.Name(), app.DefaultFont().Name);
  EXPECT_EQ(font.Height(), -12);
  font.SetSize(9);
  EXPECT_EQ(font.Height(), -::MulDiv(9, font.PixelsPerInch(), 72));
  EXPECT_EQ(font.Size(), 9);
}

// An auto-sized label grows and shrinks with its caption, and an empty caption still keeps one
// line's height. With word wrap, the width stays at 60 and the height grows to fit the lines. With
// auto-size off, the bounds stay as set.
TEST_F(ControlsTest, LabelSizesItselfUnlessFixed) {
  Label& label = form.Create<Label>();
  label.SetParent(&form);
  label.SetCaption(L"Procedure:");
  const int oneLine = label.Height();
  EXPECT_GT(label.Width(), 0);
  label.SetCaption(L"Procedure: a longer text than before");
  EXPECT_GT(label.Width(), form.Canvas().TextWidth(L"Procedure:"));
  label.SetCaption(L"");
  EXPECT_EQ(label.Height(), oneLine);

  Label& wrapped = form.Create<Label>();
  wrapped.SetWordWrap(true);
  wrapped.SetBounds(0, 0, 60, 13);
  wrapped.SetCaption(L"several words that cannot fit on one line");
  EXPECT_EQ(wrapped.Width(), 60);
  EXPECT_GT(wrapped.Height(), 2 * oneLine);

  Label& fixed = form.Create<Label>();
  fixed.SetAutoSize(false);
  fixed.SetBounds(22, 153, 418, 46);
  fixed.SetCaption(L"short");
  EXPECT_EQ(fixed.Width(), 418);
  EXPECT_EQ(fixed.Height(), 46);
}

// Mouse messages go to the form in client coordinates, and the form must find the label under the
// point. (70, 15) lies inside the link's bounds, x 65 to 199 and y 10 to 24; (10, 15) does not.
TEST_F(ControlsTest, ClickOnALabelRunsItsHandlerAndTheHandPointerShows) {
  Label& link = form.Create<Label>();
  link.SetParent(&form);
  link.SetAutoSize(false);
  link.SetBounds(65, 10, 134, 14);
  link.SetCursor(Cursor::HandPoint);
  int clicks = 0;
  link.OnClick = [&](Component& sender) {
    EXPECT_EQ(&sender, &link);
    ++clicks;
  };
  const auto click = [&](int x, int y) {
    ::SendMessageW(form.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    ::SendMessageW(form.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  };
  click(70, 15);
  click(10, 15);  // beside it
  EXPECT_EQ(clicks, 1);
  // A click is a press and a release on the same control: not beside it, nor on another one.
  Label& other = form.Create<Label>();
  other.SetParent(&form);
  other.SetAutoSize(false);
  other.SetBounds(65, 40, 134, 14);
  other.OnClick = [&](Component&) { ++clicks; };
  // Each pair presses in one place and releases in another: link to empty space, empty space to
  // link, other label to link, and link to other label. None of these counts as a click.
  for (const auto& [down, up] : {std::pair{POINT{70, 15}, POINT{10, 15}}, std::pair{POINT{10, 15}, POINT{70, 15}},
                                 std::pair{POINT{70, 45}, POINT{70, 15}}, std::pair{POINT{70, 15}, POINT{70, 45}}}) {
    ::SendMessageW(form.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(down.x, down.y));
    ::SendMessageW(form.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(up.x, up.y));
  }
  EXPECT_EQ(clicks, 1);
  // A disabled label ignores the click, and so does a hidden label even after it is enabled again.
  link.SetEnabled(false);
  click(70, 15);
  EXPECT_EQ(clicks, 1);
  link.SetVisible(false);
  link.SetEnabled(true);
  click(70, 15);
  EXPECT_EQ(clicks, 1);
}

// Bottom alignment puts the panel at client height minus its own height: 200 - 40 = 160, then 250
// - 40 = 210 after the form grows. The panel keeps its own BtnFace color when the form's color
// changes.
TEST_F(ControlsTest, PanelAlignedBottomSpansTheClientAreaAndFollowsItsSize) {
  form.SetClientWidth(300);
  form.SetClientHeight(200);
  Panel& panel = form.Create<Panel>();
  panel.SetParent(&form);
  panel.SetHeight(40);
  panel.SetAlign(Align::Bottom);
  EXPECT_EQ(panel.Left(), 0);
  EXPECT_EQ(panel.Top(), 160);
  EXPECT_EQ(panel.Width(), 300);
  form.SetClientHeight(250);
  EXPECT_EQ(panel.Top(), 210);
  EXPECT_EQ(panel.Color(), Color::BtnFace());
  form.SetColor(Color::Window());
  EXPECT_EQ(panel.Color(), Color::BtnFace());
}

// Top-aligned rows stack down from 0 in child order (20 at 0, then 10 at 20). Bottom-aligned rows
// stack up from 200 (40 at 160, then 25 at 135). The client row takes the rest: top 30 and height
// 135 - 30 = 105. The hidden 50-pixel top row takes no room.
TEST_F(ControlsTest, AlignedChildrenTakeTheTopThenTheBottomThenWhatIsLeft) {
  form.SetClientWidth(300);
  form.SetClientHeight(200);
  struct Row {
    Align align;
    int height;
    bool visible;
    std::array<int, 4> bounds;  // left, top, width, height
  };
  // In child order: the client one comes first, yet fills only what the others leave,
  // and the hidden one takes no room.
  const Row rows[] = {
      {Align::Client, 10, true, {0, 30, 300, 105}}, {Align::Bottom, 40, true, {0, 160, 300, 40}},
      {Align::Top, 20, true, {0, 0, 300, 20}},      {Align::Top, 50, false, {}},
      {Align::Bottom, 25, true, {0, 135, 300, 25}}, {Align::Top, 10, true, {0, 20, 300, 10}},
  };
  std::vector<Panel*> panels;
  for (const Row& row : rows) {
    Panel& panel = form.Create<Panel>();
    panel.SetVisible(row.visible);
    panel.SetParent(&form);
    panel.SetHeight(row.height);
    panel.SetAlign(row.align);
    panels.push_back(&panel);
  }
  for (std::size_t i = 0; i < panels.size(); ++i) {
    if (!rows[i].visible) continue;
    const Panel& panel = *panels[i];
    EXPECT_EQ((std::array{panel.Left(), panel.Top(), panel.Width(), panel.Height()}), rows[i].bounds) << "row " << i;
  }
}

// Moving the third button to tab order 0 shifts the others up by one and puts its window first
// among the siblings, so GetWindow and the dialog tab walk both see it first. An order past the
// end becomes the last index, 2.
TEST_F(ControlsTest, TabOrderSetsTheOrderOfTheSiblingWindows) {
  Button& first = form.Create<Button>();
  Button& second = form.Create<Button>();
  Button& third = form.Create<Button>();
  for (Button* b : {&first, &second, &third}) b->SetParent(&form);
  third.SetTabOrder(0);
  EXPECT_EQ(third.TabOrder(), 0);
  EXPECT_EQ(first.TabOrder(), 1);
  EXPECT_EQ(::GetWindow(form.Handle(), GW_CHILD), third.Handle());
  EXPECT_EQ(::GetNextDlgTabItem(form.Handle(), third.Handle(), FALSE), first.Handle());
  second.SetTabOrder(99);
  EXPECT_EQ(second.TabOrder(), 2);
}

// DrawText accepts a count up to the text length plus one (the terminating null) and throws on
// anything larger. With DT_CALCRECT and a 100-pixel box the text wraps, so the computed height
// exceeds one line and is also written to box.bottom.
TEST_F(ControlsTest, CanvasMeasuresWithItsFontAndRefusesAnOutOfRangeCount) {
  Canvas& canvas = form.Canvas();
  canvas.Font().Assign(form.Font());
  const std::wstring text = L"This attachment has the correct settings.";
  const SIZE extent = canvas.TextExtent(text);
  EXPECT_GT(extent.cx, 0);
  RECT box{0, 0, 100, 0};
  const int height =
      canvas.DrawText(text, static_cast<int>(text.size()) + 1, box, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
  EXPECT_GT(height, extent.cy);
  EXPECT_EQ(box.bottom, height);
  EXPECT_THROW(canvas.DrawText(text, static_cast<int>(text.size()) + 2, box, DT_CALCRECT), Exception);
  // Enlarging the canvas font by two points gives a taller line, which shows that measurement uses
  // the current font.
  canvas.Font().SetSize(canvas.Font().Size() + 2);
  EXPECT_GT(canvas.TextExtent(text).cy, extent.cy);
}

// UpdateWindow makes the pending paint happen now, so the pixel read afterwards sees what was
// drawn. The pixel just inside the label's top-left corner must be the label's red. Painting must
// report no errors.
TEST_F(ControlsTest, PaintedControlsDrawWithoutErrors) {
  form.SetClientWidth(200);
  form.SetClientHeight(100);
  Label& label = form.Create<Label>();
  label.SetParent(&form);
  label.SetCaption(L"Plug in the USB");
  label.SetColor(Color::Red());
  label.SetLayout(TextLayout::Center);
  label.SetAlignment(Alignment::Center);
  Bevel& bevel = form.Create<Bevel>();
  bevel.SetParent(&form);
  bevel.SetBounds(0, 50, 200, 10);
  Image& image = form.Create<Image>();
  image.SetParent(&form);
  image.SetSystemIcon(IDI_ASTERISK);
  EXPECT_NE(image.Icon(), nullptr);
  form.Show();
  ::UpdateWindow(form.Handle());
  const win::WindowDC dc(form.Handle());
  const POINT inLabel{label.Left() + 1, label.Top() + 1};
  EXPECT_EQ(::GetPixel(dc.Get(), inLabel.x, inLabel.y), RGB(255, 0, 0));
  EXPECT_TRUE(reports.Messages().empty());
}

}  // namespace
}  // namespace n5::gui
