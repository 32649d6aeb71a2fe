/*
 * Builds and shows the message dialog at run time. The text is split into a headline and a body
 * and measured in the canvas font, and the layout calculation turns those sizes into bounds for
 * the icon, the labels, the Vista button panel and the buttons of a TMessageFormEx. DialogsEx
 * keeps the start-up settings and a button-width cache shared by every dialog it builds. It also
 * keeps the window messages and global atom that its constructor registers and its destructor
 * releases. ShowMessageAt and ShowMessageAtHelp build a form through BuildMessageForm, position it
 * and run it modally, and the form is destroyed when they return.
 */
#include "ui/DialogsEx.h"

#include "core/Errors.h"
#include "core/Text.h"
#include "gui/Application.h"
#include "gui/Button.h"
#include "gui/Canvas.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/Panel.h"
#include "ui/VistaAccAltKey.h"

#include <algorithm>
#include <cstdint>

namespace n5 {
namespace {

// IDI_EXCLAMATION, IDI_HAND, IDI_ASTERISK, IDI_QUESTION by dialog type.
constexpr WORD kSystemIcons[] = {32515, 32513, 32516, 32514};

// String resource ids are 16 bits; LoadStringW would quietly take the low word
// of anything larger and load another string.
constexpr unsigned kLargestStringId = 0xFFFF;

// With DT_CALCRECT the call only computes the rectangle: from an empty rectangle on a single line,
// right grows to the text's pixel width, and a count of -1 means the text runs to its NUL.
int MeasureSingleLine(const gui::Canvas& canvas, const std::wstring& text) {
  RECT rect{};
  canvas.DrawText(text, -1, rect, DT_CALCRECT | DT_LEFT | DT_SINGLELINE);
  return rect.right - rect.left;
}

}  // namespace

// The lambdas capture the unit by reference and reach its VistaAccelAltKey on every call. The unit
// must therefore outlive each copy of these hooks, including the one kept in DialogsExSettings and
// the one in every form.
AltKeyHooks VistaAccelAltKeyHooks(VistaAccAltKeyUnit& unit) {
  AltKeyHooks hooks;
  hooks.UpdateForms = [&unit] { unit.VistaAccelAltKey().UpdateForms(); };
  hooks.AltKeyPressed = [&unit](gui::Form& form) { unit.VistaAccelAltKey().AltKeyPressed(form); };
  return hooks;
}

// The box starts boxWidth wide and zero high. DT_WORDBREAK wraps the text within that width, and
// DT_CALCRECT moves the bottom down to the wrapped height, so three lines of 13 pixels give a
// height of 39.
TextSize MeasureMessageText(const gui::Canvas& canvas, const std::wstring& text, int boxWidth, UINT extraFlags) {
  RECT rect{0, 0, boxWidth, 0};
  canvas.DrawText(text, static_cast<int>(text.size()) + 1, rect,
                  DT_EXPANDTABS | DT_CALCRECT | DT_WORDBREAK | extraFlags);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

// The width is truncated, so a 350-pixel run gives 6 (350 / 52 = 6.73).
DialogUnits MeasureDialogUnits(const gui::Canvas& canvas) {
  static constexpr wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  const SIZE size = canvas.TextExtent(kLetters);
  return {size.cx / 52, size.cy};
}

// The module handle of the program takes the place of a missing instance, so the string loads and
// the atom name both use a real module.
DialogsEx::DialogsEx(DialogsExSettings settings) : settings_(std::move(settings)) {
  if (!settings_.Instance) settings_.Instance = ::GetModuleHandleW(nullptr);
  helpMessage_ = ::RegisterWindowMessageW(L"commdlg_help");
  findMessage_ = ::RegisterWindowMessageW(L"commdlg_FindReplace");
  wndProcPtrAtom_ = ::GlobalAddAtomW(WndProcPtrAtomName(settings_.Instance, ::GetCurrentThreadId()).c_str());
}

// GlobalAddAtomW gives 0 when it fails, and in that case there is nothing to delete.
DialogsEx::~DialogsEx() {
  if (wndProcPtrAtom_) ::GlobalDeleteAtom(wndProcPtrAtom_);
}

// The handle is cut to its low 32 bits to fit eight digits. For example, instance 0x00400000 on
// thread 0x1A2C gives "WndProcPtr0040000000001A2C".
std::wstring DialogsEx::WndProcPtrAtomName(HINSTANCE instance, DWORD threadId) {
  const auto handle = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(instance));
  return L"WndProcPtr" + HexUpper(handle, 8) + HexUpper(threadId, 8);
}

int DialogsEx::MessageLanguageIndex() const { return LanguageIndex(settings_.PrimaryLanguage); }

// Ids outside 1 to 0xFFFF return empty without a call. LoadStringW returns the number of
// characters copied, or 0 for a missing string. The clamp keeps the length within the 255
// characters that fit before the buffer's NUL.
std::wstring DialogsEx::LoadLangString(unsigned id) const {
  if (id == 0 || id > kLargestStringId) return {};
  wchar_t buffer[256] = {};
  const int length = ::LoadStringW(settings_.Instance, id, buffer, 256);
  return std::wstring(buffer, static_cast<std::size_t>(std::clamp(length, 0, 255)));
}

int DialogsEx::ShowMessageAt(const std::wstring& messageText, MsgDlgType dialogType, std::uint16_t buttons,
                             std::int32_t helpContext, std::int32_t left, std::int32_t top) {
  return ShowMessageAtHelp(messageText, dialogType, buttons, helpContext, left, top, L"");
}

// A coordinate of 0 or more replaces the centred value that BuildMessageForm set on that axis. The
// form is asked to centre itself on the screen only when both coordinates are negative.
int DialogsEx::ShowMessageAtHelp(const std::wstring& messageText, MsgDlgType dialogType, std::uint16_t buttons,
                                 std::int32_t helpContext, std::int32_t left, std::int32_t top,
                                 const std::wstring& helpFileName) {
  // The help context and file are set after building, and the Help button's handler reads the
  // context only when it is clicked, so these values are the ones it uses.
  const std::unique_ptr<TMessageFormEx> form = BuildMessageForm(messageText, dialogType, buttons);
  form->SetHelpContext(helpContext);
  form->SetHelpFile(helpFileName);
  if (left >= 0) form->SetLeft(left);
  if (top >= 0) form->SetTop(top);
  if (left < 0 && top < 0) form->SetPosition(gui::FormPosition::ScreenCenter);
  return form->ShowModal();
}

std::unique_ptr<TMessageFormEx> DialogsEx::BuildMessageForm(const std::wstring& messageText, MsgDlgType dialogType,
                                                            std::uint16_t buttons) {
  // The index is checked before it selects the icon and the caption string.
  const int typeIndex = static_cast<int>(dialogType);
  if (typeIndex >= kMsgDlgTypeCount) throw Exception(L"Invalid message dialog type " + std::to_wstring(typeIndex));
  gui::Application& app = gui::Application::Instance();
  const gui::Screen& screen = app.Screen();
  const MessageParts parts = SplitMessageText(messageText);
  const bool vista = VistaLayout();
  const bool hasIcon = HasIcon(dialogType);
  const int language = MessageLanguageIndex();

  // The form's constructor has already set the system message font, so the canvas below copies
  // that font.
  auto form = std::make_unique<TMessageFormEx>(settings_.AltKey);
  TMessageFormEx& dialog = *form;
  dialog.SetBiDiMode(app.BiDiMode());
  dialog.SetBorderStyle(gui::BorderStyle::Dialog);
  gui::Canvas& canvas = dialog.Canvas();
  // Every size below is measured in the form's own font, so it matches what the labels will draw.
  canvas.Font().Assign(dialog.Font());
  dialog.SetKeyPreview(true);
  // With KeyPreview set, the form sees keys before the focused button does, so Ctrl+C and Alt work
  // whichever control has the focus.
  dialog.OnKeyDown = [&dialog](gui::Component&, WORD& key, gui::ShiftState shift) {
    dialog.MessageKeyDown(key, shift);
  };

  DialogMetrics metrics = ComputeDialogMetrics(MeasureDialogUnits(canvas), screen.PixelsPerInch(), vista);
  if (vista) dialog.SetColor(gui::Color::Window());
  // Each set bit of buttons stands for one button kind. The cache is given a lambda that measures
  // that kind's caption, and ButtonWidth ends as the larger of its computed value and the widest
  // result.
  for (int bit = 0; bit < kButtonKinds; ++bit) {
    if (!HasButton(buttons, bit)) continue;
    const int width = buttonWidths_.Width(
        bit, [&] { return MeasureSingleLine(canvas, LoadLangString(ButtonStringId(language, bit))); });
    metrics.ButtonWidth = std::max(metrics.ButtonWidth, width);
  }

  MessageLayoutInput input;
  input.VistaLayout = vista;
  input.HasIcon = hasIcon;
  input.HasHeadline = !parts.Headline.empty();
  input.RightToLeft = dialog.UseRightToLeftAlignment();
  input.Metrics = metrics;
  input.ButtonCount = ButtonCount(buttons);
  // DT_RTLREADING is added only for a form that reads right to left, and it reaches both
  // measurements as extraFlags.
  const UINT readingFlag = dialog.UseRightToLeftReading() ? DT_RTLREADING : 0;
  const int wrapWidth = TextWrapWidth(metrics, vista, screen.Width());
  // The headline is measured in the very font its label is given below.
  gui::Font headlineFont;
  headlineFont.Assign(dialog.Font());
  headlineFont.SetSize(HeadlineFontSize(dialog.Font().Size()));
  headlineFont.SetColor(gui::Color::Blue());
  // The canvas takes the headline font for this one measurement and gets the form font back before
  // the body is measured. The classic layout shows no headline, so it never measures one.
  if (vista) {
    canvas.Font().Assign(headlineFont);
    input.Headline = MeasureMessageText(canvas, parts.Headline, wrapWidth, readingFlag);
    canvas.Font().Assign(dialog.Font());
  }
  input.Body = MeasureMessageText(canvas, parts.Body, wrapWidth, readingFlag);
  // All control bounds and the client size come from this single result.
  const MessageLayout layout = LayoutMessageDialog(input);

  dialog.SetClientWidth(layout.ClientWidth);
  dialog.SetClientHeight(layout.ClientHeight);
  // The form is centred after its client size is set, so the width and height used include the
  // borders and the caption.
  dialog.SetBounds(CentredOrigin(screen.Width(), dialog.Width()), CentredOrigin(screen.Height(), dialog.Height()),
                   dialog.Width(), dialog.Height());
  // A custom dialog takes the application title, and every other type takes its caption string in
  // the chosen language.
  dialog.SetCaption(dialogType == MsgDlgType::Custom ? app.Title()
                                                     : LoadLangString(CaptionStringId(language, dialogType)));

  if (hasIcon) {
    gui::Image& image = dialog.Create<gui::Image>();
    image.SetName(L"Image");
    image.SetParent(&dialog);
    image.SetBounds(layout.Icon.Left, layout.Icon.Top, layout.Icon.Width, layout.Icon.Height);
    image.SetSystemIcon(MAKEINTRESOURCEW(kSystemIcons[typeIndex]));
  }

  // The labels keep exactly the size measured above.
  const auto placeLabel = [&dialog](const wchar_t* name, const Bounds& bounds) -> gui::Label& {
    gui::Label& label = dialog.Create<gui::Label>();
    label.SetName(name);
    label.SetParent(&dialog);
    label.SetAutoSize(false);
    label.SetWordWrap(true);
    label.SetBounds(bounds.Left, bounds.Top, bounds.Width, bounds.Height);
    return label;
  };
  gui::Label& message = placeLabel(L"Message", layout.Message);
  // CopyDialogText reads these pointers. In the classic layout description_ stays null, so the
  // copy uses the message label alone.
  dialog.message_ = &message;
  if (vista) {
    message.Font().Assign(headlineFont);
    message.SetCaption(parts.Headline);
    // An empty headline hides its label, but the label keeps its bounds.
    message.SetVisible(!parts.Headline.empty());

    gui::Label& description = placeLabel(L"Description", layout.Description);
    description.SetCaption(parts.Body);
    dialog.description_ = &description;

    gui::Panel& panel = dialog.Create<gui::Panel>();
    panel.SetName(L"Panel");
    panel.SetParent(&dialog);
    panel.SetCaption(L"");
    panel.SetColor(gui::Color::BtnFace());
    panel.SetHeight(layout.PanelHeight);
    // The panel is docked along the bottom at PanelHeight, and the buttons are later parented to
    // it, so in this layout their bounds are relative to the panel.
    panel.SetAlign(gui::Align::Bottom);
    dialog.panel_ = &panel;
  } else {
    message.SetCaption(parts.Body);
  }

  const int defaultBit = DefaultButtonBit(buttons);
  const int cancelBit = CancelButtonBit(buttons);
  int left = layout.FirstButtonLeft;
  // Buttons are created in bit order, and each one moves left on by ButtonStep. With
  // FirstButtonLeft 100 and ButtonStep 85, the second button starts at 185.
  for (int bit = 0; bit < kButtonKinds; ++bit) {
    if (!HasButton(buttons, bit)) continue;
    const ButtonKind& kind = kButtonKindTable[static_cast<std::size_t>(bit)];
    gui::Button& button = dialog.Create<gui::Button>();
    button.SetName(kind.Name);
    button.SetParent(vista ? static_cast<gui::WinControl*>(dialog.panel_) : &dialog);
    button.SetCaption(LoadLangString(ButtonStringId(language, bit)));
    button.SetModalResult(kind.ModalResult);
    button.SetDefault(bit == defaultBit);
    button.SetCancel(bit == cancelBit);
    button.SetBounds(left, layout.ButtonTop, metrics.ButtonWidth, metrics.ButtonHeight);
    if (bit == kHelpButtonBit) {
      button.OnClick = [&dialog](gui::Component&) { gui::Application::Instance().HelpContext(dialog.HelpContext()); };
    }
    // The default button also becomes the active control, so it has the focus when the dialog
    // opens.
    if (bit == defaultBit) dialog.SetActiveControl(&button);
    left += layout.ButtonStep;
  }
  return form;
}

}  // namespace n5
