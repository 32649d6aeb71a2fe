/*
 * Helpers shared by the dialog tests. They build settings whose Alt key hooks record their calls
 * in the fixture, measure fonts in dialog units and text with DrawText, find buttons, read and
 * write clipboard text, and fake key presses by setting the thread's keyboard state and posting
 * key messages. DialogDriver scripts modal dialogs: a test builds one with steps and then calls
 * ShowMessageAt, and at each idle of the modal loop the driver acts on the visible TMessageFormEx.
 */
#include "DialogTestSupport.h"

#include "ui/ThreadLocale.h"
#include "win/Handles.h"
#include "win/WindowsVersion.h"

#include <cstring>

namespace n5::testing {

DialogTest::DialogTest() { main.SetCaption(L"Main"); }

// 0 means the running Windows version; other values force a layout, such as 5 for classic and 6
// for Vista.
DialogsExSettings DialogTest::Settings(DWORD majorVersion) {
  DialogsExSettings settings;
  settings.WindowsMajorVersion = majorVersion ? majorVersion : win::WindowsVersion::Read().Major;
  settings.PrimaryLanguage = ThreadLocaleInfo::Read().PrimaryLanguage();
  settings.AltKey.UpdateForms = [this] {
    ++updateFormsCalls;
    // Records the last form on screen when the update hook runs, or null if there is none.
    lastFormAtUpdate = app.Screen().Forms().empty() ? nullptr : app.Screen().Forms().back();
  };
  settings.AltKey.AltKeyPressed = [this](gui::Form& form) { altKeyForms.push_back(&form); };
  return settings;
}

DialogUnits UnitsOf(const gui::Font& font) {
  SIZE extent{};
  gui::UniqueDC dc(::CreateCompatibleDC(nullptr));
  const win::SelectedObject selected(dc.Get(), font.Handle());
  ::GetTextExtentPoint32W(dc.Get(), L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &extent);
  // Average width is the extent of the 52 letters divided by 52, truncated; an extent of 318 gives
  // 6.
  return {extent.cx / 52, extent.cy};
}

SIZE Measure(const gui::Font& font, const std::wstring& text, int count, int boxWidth, UINT flags) {
  gui::UniqueDC dc(::CreateCompatibleDC(nullptr));
  const win::SelectedObject selected(dc.Get(), font.Handle());
  // A box width of 0 suits single-line text; DT_CALCRECT makes DrawTextW measure without drawing.
  RECT rect{0, 0, boxWidth, 0};
  ::DrawTextW(dc.Get(), text.c_str(), count, &rect, flags | DT_CALCRECT);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

gui::Button* ButtonNamed(gui::Form& form, const wchar_t* name) {
  return dynamic_cast<gui::Button*>(form.FindComponent(name));
}

std::vector<gui::Button*> ButtonsOf(gui::Form& form) {
  std::vector<gui::Button*> buttons;
  for (gui::Component* component : form.Components()) {
    if (auto* button = dynamic_cast<gui::Button*>(component)) buttons.push_back(button);
  }
  return buttons;
}

Bounds BoundsOf(const gui::Control& control) {
  return {control.Left(), control.Top(), control.Width(), control.Height()};
}

std::wstring ClipboardText() {
  // A marker string that no test expects makes a failed open visible; a clipboard without Unicode
  // text gives an empty string.
  if (!::OpenClipboard(nullptr)) return L"<clipboard not opened>";
  std::wstring text;
  if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const wchar_t*>(::GlobalLock(data))) {
      text = chars;
      ::GlobalUnlock(data);
    }
  }
  ::CloseClipboard();
  return text;
}

void SetClipboardText(const std::wstring& text) {
  ASSERT_TRUE(::OpenClipboard(nullptr));
  ::EmptyClipboard();
  // The size includes the terminator, so the copied text ends in a null character.
  const SIZE_T bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
  std::memcpy(::GlobalLock(memory), text.c_str(), bytes);
  ::GlobalUnlock(memory);
  // If SetClipboardData fails, the memory is still the caller's and is freed; on success the
  // clipboard owns it.
  if (!::SetClipboardData(CF_UNICODETEXT, memory)) ::GlobalFree(memory);
  ::CloseClipboard();
}

namespace {

void SetModifiers(bool ctrl, bool shift, bool alt) {
  BYTE state[256] = {};
  ::GetKeyboardState(state);
  // A key counts as down when the 0x80 bit is set in its entry; both the generic and the left-hand
  // codes are set for each modifier.
  const auto set = [&state](int vk, bool down) { state[vk] = down ? 0x80 : 0; };
  set(VK_CONTROL, ctrl);
  set(VK_LCONTROL, ctrl);
  set(VK_SHIFT, shift);
  set(VK_LSHIFT, shift);
  set(VK_MENU, alt);
  set(VK_LMENU, alt);
  ::SetKeyboardState(state);
}

}  // namespace

HeldModifiers::HeldModifiers(bool ctrl, bool shift, bool alt) { SetModifiers(ctrl, shift, alt); }

HeldModifiers::~HeldModifiers() { SetModifiers(false, false, false); }

// Bit 29 of lParam is the context code that marks Alt as held.
void PostKeyDown(HWND target, WORD key, bool ctrl, bool alt) {
  // Alt without Ctrl makes a system key, as the keyboard does.
  ::PostMessageW(target, alt && !ctrl ? WM_SYSKEYDOWN : WM_KEYDOWN, key, alt ? (1 << 29) : 0);
}

void PressKey(gui::Application& app, HWND target, WORD key, bool ctrl, bool shift, bool alt) {
  // Modifiers stay held only while pending messages are pumped; the destructor then clears all
  // three.
  const HeldModifiers held(ctrl, shift, alt);
  PostKeyDown(target, key, ctrl, alt);
  gui::testing::PumpPending(app);
}

TMessageFormEx* OpenDialog() {
  for (gui::Form* form : gui::Application::Instance().Screen().Forms()) {
    if (auto* dialog = dynamic_cast<TMessageFormEx*>(form); dialog && dialog->Visible()) return dialog;
  }
  return nullptr;
}

// After each step a WM_NULL is posted so that another idle follows and runs the next step. Once
// the steps run out, every idle posts SC_CLOSE, so a script with too few steps still ends the
// modal loop.
DialogDriver::DialogDriver(std::vector<Step> steps) : steps_(std::move(steps)) {
  events_.OnIdle = [this](gui::Component&) {
    TMessageFormEx* dialog = OpenDialog();
    if (!dialog) return;
    if (next_ < static_cast<int>(steps_.size())) {
      steps_[static_cast<std::size_t>(next_++)](*dialog);
      ::PostMessageW(dialog->Handle(), WM_NULL, 0, 0);
    } else {
      ::PostMessageW(dialog->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    }
  };
}

}  // namespace n5::testing
