// The classic layout, on a Windows XP prefix.
#include "DialogTestSupport.h"

#include <algorithm>

namespace n5::testing {
namespace {

TEST_F(DialogTest, ClassicLayoutPlacesEverythingByTheDialogUnits) {
  ASSERT_FALSE(dialogs.VistaLayout());
  const std::wstring body = L"This attachment has the correct settings.";
  const auto form = dialogs.BuildMessageForm(L"Vavedement is OK|" + body, MsgDlgType::Information, kMbOK | kMbCancel);

  const DialogUnits units = UnitsOf(form->Font());
  const int aw = units.AverageWidth;
  const int h = units.Height;
  const int hm = ::MulDiv(8, aw, 4);
  const int vm = ::MulDiv(8, h, 8);
  const int hgap = ::MulDiv(10, aw, 4);
  const int vgap = ::MulDiv(10, h, 8);
  const int buttonHeight = ::MulDiv(14, h, 8);
  const int spacing = ::MulDiv(4, aw, 4);
  int buttonWidth = ::MulDiv(50, aw, 4);
  for (const wchar_t* caption : {L"OK", L"Cancel"})
    buttonWidth = std::max<int>(buttonWidth, Measure(form->Font(), caption, -1, 0, DT_SINGLELINE).cx + 8);
  const SIZE text = Measure(form->Font(), body, static_cast<int>(body.size()) + 1, app.Screen().Width() / 2,
                            DT_EXPANDTABS | DT_WORDBREAK);

  EXPECT_EQ(form->Caption(), L"Information");
  EXPECT_EQ(form->Color(), gui::Color::BtnFace());
  EXPECT_EQ(form->Description(), nullptr);
  EXPECT_EQ(form->Panel(), nullptr);
  EXPECT_EQ(form->FindComponent(L"Panel"), nullptr);
  const int blockHeight = std::max<int>(text.cy, 32);
  const int groupWidth = 2 * buttonWidth + spacing;
  const int clientWidth = std::max<int>(text.cx + 32 + hgap, groupWidth) + 2 * hm;
  EXPECT_EQ(form->ClientWidth(), clientWidth);
  EXPECT_EQ(form->ClientHeight(), blockHeight + buttonHeight + vgap + 2 * vm);
  EXPECT_EQ(form->Left(), app.Screen().Width() / 2 - form->Width() / 2);
  EXPECT_EQ(form->Top(), app.Screen().Height() / 2 - form->Height() / 2);

  auto* image = dynamic_cast<gui::Image*>(form->FindComponent(L"Image"));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(BoundsOf(*image), (Bounds{hm, vm, 32, 32}));

  // The body alone: the headline is not shown anywhere.
  gui::Label& message = *form->Message();
  EXPECT_EQ(message.Caption(), body);
  EXPECT_TRUE(message.Visible());
  EXPECT_EQ(message.Font().Color(), form->Font().Color());
  const int textLeft = hm + 32 + hgap;
  EXPECT_EQ(BoundsOf(message), (Bounds{textLeft, vm, text.cx, text.cy}));

  const std::vector<gui::Button*> buttons = ButtonsOf(*form);
  ASSERT_EQ(buttons.size(), 2u);
  const int top = blockHeight + vm + vgap;
  int left = (clientWidth - groupWidth) / 2;
  for (gui::Button* button : buttons) {
    EXPECT_EQ(button->Parent(), form.get());
    EXPECT_EQ(BoundsOf(*button), (Bounds{left, top, buttonWidth, buttonHeight})) << button->Name();
    left += buttonWidth + spacing;
  }
}

TEST_F(DialogTest, ClassicLayoutShowsTheBodyAsTheTextSplitsIt) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"Headline|Body text", L"Body text"},
      {L"Body without a bar", L"Body without a bar"},
      {L"|Body after a leading bar", L"Body after a leading bar"},
      {L"Headline and its only bar|", L""},
      {L"Headline|Body|with a second bar", L"Body|with a second bar"},
  };
  for (const auto& [text, body] : cases) {
    SCOPED_TRACE(::testing::Message() << "text " << ::testing::PrintToString(std::wstring(text)));
    const auto form = dialogs.BuildMessageForm(text, MsgDlgType::Error, kMbOK);
    const DialogUnits units = UnitsOf(form->Font());
    const int vm = units.Height;
    const int vgap = ::MulDiv(10, units.Height, 8);
    const int buttonHeight = ::MulDiv(14, units.Height, 8);
    const gui::Label& message = *form->Message();
    EXPECT_EQ(message.Caption(), body);
    const int blockHeight = std::max(message.Height(), 32);
    EXPECT_EQ(form->ClientHeight(), blockHeight + buttonHeight + vgap + 2 * vm);
    EXPECT_EQ(ButtonNamed(*form, L"OK")->Top(), blockHeight + vm + vgap);
  }
}

}  // namespace
}  // namespace n5::testing
