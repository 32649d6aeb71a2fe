// The Vista layout, on a Windows 7 prefix.
#include "DialogTestSupport.h"

#include <algorithm>
#include <cmath>

namespace n5::testing {
namespace {

constexpr UINT kTextFlags = DT_EXPANDTABS | DT_WORDBREAK;

int Length(const std::wstring& text) { return static_cast<int>(text.size()) + 1; }

TEST_F(DialogTest, VistaLayoutPlacesEverythingByTheDialogUnits) {
  ASSERT_TRUE(dialogs.VistaLayout());
  const std::wstring headline = L"Vavedement is OK";
  const std::wstring body = L"This attachment has the correct settings.";
  const auto form = dialogs.BuildMessageForm(headline + L"|" + body, MsgDlgType::Information, kMbOK);

  // The system's message font, and the Alt-key module told once the form was on screen.
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  ASSERT_TRUE(::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0));
  EXPECT_EQ(form->Font().Name(), metrics.lfMessageFont.lfFaceName);
  EXPECT_EQ(form->Font().Height(), metrics.lfMessageFont.lfHeight);
  EXPECT_EQ(updateFormsCalls, 1);
  EXPECT_EQ(lastFormAtUpdate, form.get());

  const DialogUnits units = UnitsOf(form->Font());
  const int aw = units.AverageWidth;
  const int h = units.Height;
  const int hm = ::MulDiv(8, aw, 4);
  const int vm = ::MulDiv(6, h, 8);
  const int hgap = ::MulDiv(10, aw, 4);
  const int vgap = ::MulDiv(10, h, 8);
  const int boxWidth = ::MulDiv(300, app.Screen().PixelsPerInch(), 96);
  const int buttonHeight = ::MulDiv(13, h, 8);
  const int spacing = ::MulDiv(4, aw, 4);
  const int buttonWidth = std::max<int>(::MulDiv(50, aw, 4), Measure(form->Font(), L"OK", -1, 0, DT_SINGLELINE).cx + 8);
  gui::Font headlineFont;
  headlineFont.Assign(form->Font());
  headlineFont.SetSize(form->Font().Size() + 2);
  const SIZE head = Measure(headlineFont, headline, Length(headline), boxWidth, kTextFlags);
  const SIZE text = Measure(form->Font(), body, Length(body), boxWidth, kTextFlags);

  EXPECT_EQ(form->Caption(), L"Information");
  EXPECT_EQ(form->Color(), gui::Color::Window());
  const auto style = static_cast<DWORD>(::GetWindowLongPtrW(form->Handle(), GWL_STYLE));
  EXPECT_EQ(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0u);
  EXPECT_NE(style & WS_SYSMENU, 0u);
  const int clientWidth = boxWidth + 32 + hgap + 2 * hm;
  const int clientHeight = std::max<int>(head.cy, 32) + text.cy + vgap + buttonHeight + 4 * vm;
  EXPECT_EQ(form->ClientWidth(), clientWidth);
  EXPECT_EQ(form->ClientHeight(), clientHeight);
  EXPECT_EQ(form->Left(), app.Screen().Width() / 2 - form->Width() / 2);
  EXPECT_EQ(form->Top(), app.Screen().Height() / 2 - form->Height() / 2);

  auto* image = dynamic_cast<gui::Image*>(form->FindComponent(L"Image"));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->Icon(), ::LoadIconW(nullptr, IDI_ASTERISK));
  EXPECT_EQ(BoundsOf(*image), (Bounds{hm, vm, 32, 32}));

  gui::Label* message = form->Message();
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->Name(), L"Message");
  EXPECT_EQ(message->Caption(), headline);
  EXPECT_TRUE(message->Visible());
  EXPECT_TRUE(message->WordWrap());
  EXPECT_EQ(message->Font().Name(), form->Font().Name());
  EXPECT_EQ(message->Font().Height(), headlineFont.Height());
  EXPECT_EQ(message->Font().Color(), gui::Color::Rgb(0, 0, 255));
  const int textLeft = hm + 32 + hgap;
  EXPECT_EQ(BoundsOf(*message), (Bounds{textLeft, vm, head.cx, head.cy}));

  gui::Label* description = form->Description();
  ASSERT_NE(description, nullptr);
  EXPECT_EQ(description->Name(), L"Description");
  EXPECT_EQ(description->Caption(), body);
  EXPECT_EQ(description->Font().Height(), form->Font().Height());
  const int bodyTop = static_cast<int>(std::lrint(2.5 * vm)) + head.cy;  // halves to even
  EXPECT_EQ(BoundsOf(*description), (Bounds{textLeft, bodyTop, text.cx, text.cy}));

  gui::Panel* panel = form->Panel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->Name(), L"Panel");
  EXPECT_EQ(panel->Color(), gui::Color::BtnFace());
  EXPECT_FALSE(panel->ParentColor());
  const int panelHeight = 2 * vm + buttonHeight;
  EXPECT_EQ(BoundsOf(*panel), (Bounds{0, clientHeight - panelHeight, clientWidth, panelHeight}));

  gui::Button* ok = ButtonNamed(*form, L"OK");
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->Parent(), panel);
  EXPECT_EQ(ok->Caption(), L"OK");
  EXPECT_EQ(ok->ModalResult(), 1);
  const int okLeft = clientWidth - buttonWidth - 2 * spacing;
  EXPECT_EQ(BoundsOf(*ok), (Bounds{okLeft, vm, buttonWidth, buttonHeight}));
}

TEST_F(DialogTest, VistaLayoutShowsHeadlineAndBodyAsTheTextSplitsThem) {
  struct Case {
    const wchar_t* text;
    const wchar_t* headline;
    const wchar_t* body;
  };
  const Case cases[] = {
      {L"Headline|Body text", L"Headline", L"Body text"},
      {L"Body without a bar", L"", L"Body without a bar"},
      {L"|Body after a leading bar", L"", L"Body after a leading bar"},
      {L"Headline and its only bar|", L"Headline and its only bar", L""},
      {L"Headline|Body|with a second bar", L"Headline", L"Body|with a second bar"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "text " << ::testing::PrintToString(std::wstring(c.text)));
    const auto form = dialogs.BuildMessageForm(c.text, MsgDlgType::Warning, kMbOK);
    const DialogUnits units = UnitsOf(form->Font());
    const int vm = ::MulDiv(6, units.Height, 8);
    const int vgap = ::MulDiv(10, units.Height, 8);
    const int buttonHeight = ::MulDiv(13, units.Height, 8);
    const bool hasHeadline = *c.headline != L'\0';
    gui::Label& message = *form->Message();
    gui::Label& description = *form->Description();
    EXPECT_EQ(message.Caption(), c.headline);
    EXPECT_EQ(message.Visible(), hasHeadline);
    EXPECT_EQ(description.Caption(), c.body);
    if (hasHeadline) {
      EXPECT_EQ(description.Top(), static_cast<int>(std::lrint(2.5 * vm)) + message.Height());
      EXPECT_EQ(form->ClientHeight(),
                std::max(message.Height(), 32) + description.Height() + vgap + buttonHeight + 4 * vm);
    } else {
      // The body takes the headline's place and the headline adds nothing.
      EXPECT_EQ(description.Top(), vm);
      EXPECT_GE(description.Height(), 32);
      EXPECT_EQ(form->ClientHeight(), description.Height() + buttonHeight + 4 * vm);
    }
  }
}

}  // namespace
}  // namespace n5::testing
