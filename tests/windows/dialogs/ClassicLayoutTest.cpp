// The classic layout, on a Windows XP prefix.
#include "DialogTestSupport.h"
#include "MeasuredLayout.h"

namespace n5::testing {
namespace {

// Default fixture settings give the classic layout, which is asserted first; the expected geometry
// comes from MeasuredLayout run on the same form and texts.
TEST_F(DialogTest, ClassicLayoutPlacesEverythingWhereTheLayoutPutsItOnThisWindows) {
  ASSERT_FALSE(dialogs.VistaLayout());
  const std::wstring body = L"This attachment has the correct settings.";
  // Only the body after the bar is laid out, which is why the headline is passed to the layout as
  // an empty string.
  const auto form = dialogs.BuildMessageForm(L"Vavedement is OK|" + body, MsgDlgType::Information, kMbOK | kMbCancel);

  // The headline is not shown anywhere: the layout sees the body alone.
  const auto [metrics, layout] = MeasuredLayout(false, *form, {L"", body}, {L"OK", L"Cancel"});
  EXPECT_EQ(form->Caption(), L"Information");
  EXPECT_EQ(form->Color(), gui::Color::BtnFace());
  EXPECT_EQ(form->Description(), nullptr);
  EXPECT_EQ(form->Panel(), nullptr);
  EXPECT_EQ(form->FindComponent(L"Panel"), nullptr);
  EXPECT_EQ(form->ClientWidth(), layout.ClientWidth);
  EXPECT_EQ(form->ClientHeight(), layout.ClientHeight);
  // With no coordinates given, the built form is centred on the screen.
  EXPECT_EQ(BoundsOf(*form), CentredOnScreen(*form));

  auto* image = dynamic_cast<gui::Image*>(form->FindComponent(L"Image"));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(BoundsOf(*image), layout.Icon);

  gui::Label& message = *form->Message();
  EXPECT_EQ(message.Caption(), body);
  EXPECT_TRUE(message.Visible());
  EXPECT_EQ(message.Font().Color(), form->Font().Color());
  EXPECT_EQ(BoundsOf(message), layout.Message);

  const std::vector<gui::Button*> buttons = ButtonsOf(*form);
  ASSERT_EQ(buttons.size(), 2u);
  // Buttons share one size and top and are placed ButtonStep apart, starting from FirstButtonLeft.
  int left = layout.FirstButtonLeft;
  for (gui::Button* button : buttons) {
    EXPECT_EQ(button->Parent(), form.get());
    EXPECT_EQ(BoundsOf(*button), (Bounds{left, layout.ButtonTop, metrics.ButtonWidth, metrics.ButtonHeight}))
        << button->Name();
    left += layout.ButtonStep;
  }
}

TEST_F(DialogTest, ClassicLayoutShowsTheBodyAsTheTextSplitsIt) {
  const std::wstring longMessage = std::wstring(L"Headline|") + kLongBody;
  // The body is everything after the first bar: text without a bar is all body, a trailing bar
  // gives an empty body, and later bars are kept in the body.
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"Headline|Body text", L"Body text"},
      {L"Body without a bar", L"Body without a bar"},
      {L"|Body after a leading bar", L"Body after a leading bar"},
      {L"Headline and its only bar|", L""},
      {L"Headline|Body|with a second bar", L"Body|with a second bar"},
      // Wider than half the screen: wrapped.
      {longMessage.c_str(), kLongBody},
  };
  for (const auto& [text, body] : cases) {
    SCOPED_TRACE(::testing::Message() << "text " << ::testing::PrintToString(std::wstring(text)));
    const auto form = dialogs.BuildMessageForm(text, MsgDlgType::Error, kMbOK);
    const gui::Label& message = *form->Message();
    EXPECT_EQ(message.Caption(), body);
    // Form height and button top follow the measured body, so the long wrapped body makes a taller
    // form.
    const MessageLayout layout = MeasuredLayout(false, *form, {L"", body}, {L"OK"}).Layout;
    EXPECT_EQ(form->ClientHeight(), layout.ClientHeight);
    EXPECT_EQ(ButtonNamed(*form, L"OK")->Top(), layout.ButtonTop);
  }
}

}  // namespace
}  // namespace n5::testing
