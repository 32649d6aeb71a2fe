// The Vista layout, on a Windows 7 prefix.
#include "DialogTestSupport.h"
#include "MeasuredLayout.h"

namespace n5::testing {
namespace {

// Every position is compared with what MeasuredLayout computes from this system's metrics and this
// form's fonts, so the dialog's own arithmetic is checked, not copied.
TEST_F(DialogTest, VistaLayoutPlacesEverythingWhereTheLayoutPutsItOnThisWindows) {
  // The fixture's settings must choose the Vista layout on this prefix; otherwise every
  // expectation below would describe the other layout.
  ASSERT_TRUE(dialogs.VistaLayout());
  const MessageParts parts{L"Vavedement is OK", L"This attachment has the correct settings."};
  // Joined with a bar, the two parts make the single text that BuildMessageForm splits back into
  // headline and body.
  const auto form = dialogs.BuildMessageForm(parts.Headline + L"|" + parts.Body, MsgDlgType::Information, kMbOK);

  // The system's message font, and the Alt-key module told once the form was on screen.
  NONCLIENTMETRICSW metrics{};
  // SystemParametersInfoW needs cbSize filled in before the call.
  metrics.cbSize = sizeof metrics;
  ASSERT_TRUE(::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0));
  EXPECT_EQ(form->Font().Name(), metrics.lfMessageFont.lfFaceName);
  EXPECT_EQ(form->Font().Height(), metrics.lfMessageFont.lfHeight);
  // Exactly one notification, and it was for this form, not the main form.
  EXPECT_EQ(updateFormsCalls, 1);
  EXPECT_EQ(lastFormAtUpdate, form.get());

  const auto [dialogMetrics, layout] = MeasuredLayout(true, *form, parts, {L"OK"});
  EXPECT_EQ(form->Caption(), L"Information");
  EXPECT_EQ(form->Color(), gui::Color::Window());
  const auto style = static_cast<DWORD>(::GetWindowLongPtrW(form->Handle(), GWL_STYLE));
  // A fixed-size dialog: no sizing frame and no minimize or maximize box, but the system menu
  // stays, and with it the close box.
  EXPECT_EQ(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0u);
  EXPECT_NE(style & WS_SYSMENU, 0u);
  EXPECT_EQ(form->ClientWidth(), layout.ClientWidth);
  EXPECT_EQ(form->ClientHeight(), layout.ClientHeight);
  EXPECT_EQ(BoundsOf(*form), CentredOnScreen(*form));

  auto* image = dynamic_cast<gui::Image*>(form->FindComponent(L"Image"));
  ASSERT_NE(image, nullptr);
  // Information shows the system asterisk icon; LoadIconW with a null module returns the shared
  // system handle, so the two handles compare equal.
  EXPECT_EQ(image->Icon(), ::LoadIconW(nullptr, IDI_ASTERISK));
  EXPECT_EQ(BoundsOf(*image), layout.Icon);

  gui::Label* message = form->Message();
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->Name(), L"Message");
  EXPECT_EQ(message->Caption(), parts.Headline);
  EXPECT_TRUE(message->Visible());
  EXPECT_TRUE(message->WordWrap());
  gui::Font headlineFont;
  headlineFont.Assign(form->Font());
  // The expected headline font is the form's face at the size HeadlineFontSize derives from the
  // form's size, compared by height.
  headlineFont.SetSize(HeadlineFontSize(form->Font().Size()));
  EXPECT_EQ(message->Font().Name(), form->Font().Name());
  EXPECT_EQ(message->Font().Height(), headlineFont.Height());
  EXPECT_EQ(message->Font().Color(), gui::Color::Rgb(0, 0, 255));
  EXPECT_EQ(BoundsOf(*message), layout.Message);

  gui::Label* description = form->Description();
  ASSERT_NE(description, nullptr);
  EXPECT_EQ(description->Name(), L"Description");
  EXPECT_EQ(description->Caption(), parts.Body);
  EXPECT_EQ(description->Font().Height(), form->Font().Height());
  EXPECT_EQ(BoundsOf(*description), layout.Description);

  gui::Panel* panel = form->Panel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->Name(), L"Panel");
  EXPECT_EQ(panel->Color(), gui::Color::BtnFace());
  EXPECT_FALSE(panel->ParentColor());
  // The panel spans the full client width and sits flush with the bottom edge, PanelHeight tall.
  EXPECT_EQ(BoundsOf(*panel),
            (Bounds{0, layout.ClientHeight - layout.PanelHeight, layout.ClientWidth, layout.PanelHeight}));

  gui::Button* ok = ButtonNamed(*form, L"OK");
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->Parent(), panel);
  EXPECT_EQ(ok->Caption(), L"OK");
  EXPECT_EQ(ok->ModalResult(), 1);
  // Width is the metric already raised to the widest caption inside MeasuredLayout, not the bare
  // metric.
  EXPECT_EQ(BoundsOf(*ok),
            (Bounds{layout.FirstButtonLeft, layout.ButtonTop, dialogMetrics.ButtonWidth, dialogMetrics.ButtonHeight}));
}

TEST_F(DialogTest, VistaLayoutShowsHeadlineAndBodyAsTheTextSplitsThem) {
  struct Case {
    const wchar_t* text;
    const wchar_t* headline;
    const wchar_t* body;
  };
  // Kept in a named string because the case table stores only its c_str pointer, which must stay
  // valid through the loop.
  const std::wstring longMessage = std::wstring(kLongHeadline) + L"|" + kLongBody;
  // Only the first bar splits: a leading bar leaves the headline empty, a trailing bar leaves the
  // body empty, and later bars stay in the body.
  const Case cases[] = {
      {L"Headline|Body text", L"Headline", L"Body text"},
      {L"Body without a bar", L"", L"Body without a bar"},
      {L"|Body after a leading bar", L"", L"Body after a leading bar"},
      {L"Headline and its only bar|", L"Headline and its only bar", L""},
      {L"Headline|Body|with a second bar", L"Headline", L"Body|with a second bar"},
      // Both wider than the text box: wrapped.
      {longMessage.c_str(), kLongHeadline, kLongBody},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "text " << ::testing::PrintToString(std::wstring(c.text)));
    const auto form = dialogs.BuildMessageForm(c.text, MsgDlgType::Warning, kMbOK);
    gui::Label& message = *form->Message();
    gui::Label& description = *form->Description();
    EXPECT_EQ(message.Caption(), c.headline);
    // The headline label is hidden exactly when the headline is empty.
    EXPECT_EQ(message.Visible(), *c.headline != L'\0');
    EXPECT_EQ(description.Caption(), c.body);
    // Without a headline the body takes its place, and the headline adds no height.
    const MessageLayout layout = MeasuredLayout(true, *form, {c.headline, c.body}, {L"OK"}).Layout;
    // The expectation is recomputed for each case from that case's own split.
    EXPECT_EQ(BoundsOf(description), layout.Description);
    EXPECT_EQ(form->ClientHeight(), layout.ClientHeight);
  }
}

}  // namespace
}  // namespace n5::testing
