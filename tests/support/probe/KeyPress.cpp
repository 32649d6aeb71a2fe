#include "KeyPress.h"

#include "Output.h"
#include "WindowQuery.h"

#include "core/Text.h"

#include <cwchar>
#include <string_view>
#include <vector>

namespace n5::probe {
namespace {

struct NamedKey {
  std::wstring_view Name;
  WORD VirtualKey;
};

constexpr NamedKey kNamedKeys[] = {
    {L"ESC", VK_ESCAPE},   {L"ESCAPE", VK_ESCAPE}, {L"RETURN", VK_RETURN}, {L"ENTER", VK_RETURN},
    {L"TAB", VK_TAB},      {L"SPACE", VK_SPACE},   {L"BACK", VK_BACK},     {L"BACKSPACE", VK_BACK},
    {L"DELETE", VK_DELETE}, {L"INSERT", VK_INSERT}, {L"HOME", VK_HOME},    {L"END", VK_END},
    {L"LEFT", VK_LEFT},    {L"RIGHT", VK_RIGHT},   {L"UP", VK_UP},         {L"DOWN", VK_DOWN},
    {L"PRIOR", VK_PRIOR},  {L"NEXT", VK_NEXT},     {L"MENU", VK_MENU},     {L"CONTROL", VK_CONTROL},
    {L"SHIFT", VK_SHIFT},
};

// Keys that the keyboard sends with the extended-key prefix.
bool IsExtended(WORD key) {
  switch (key) {
    case VK_INSERT: case VK_DELETE: case VK_HOME: case VK_END: case VK_PRIOR: case VK_NEXT:
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN:
      return true;
    default:
      return false;
  }
}

INPUT KeyInput(WORD key, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(key, 0));  // MAPVK_VK_TO_VSC
  input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (IsExtended(key) ? KEYEVENTF_EXTENDEDKEY : 0);
  return input;
}

void BringToFront(HWND window, DWORD timeoutMs) {
  const bool front = WaitUntil(timeoutMs, [&] {
    if (::GetForegroundWindow() == window) return true;
    ::SetForegroundWindow(window);
    return ::GetForegroundWindow() == window;
  });
  if (!front) Fail(L"window " + HandleText(window) + L" did not come to the foreground");
}

}  // namespace

WORD ParseVirtualKey(const std::wstring& text) {
  const std::wstring upper = UpperAscii(text);
  for (const NamedKey& named : kNamedKeys)
    if (upper == named.Name) return named.VirtualKey;
  if (upper.size() == 1 && ((upper[0] >= L'A' && upper[0] <= L'Z') || (upper[0] >= L'0' && upper[0] <= L'9')))
    return static_cast<WORD>(upper[0]);
  if (upper.size() >= 2 && upper[0] == L'F' && upper.find_first_not_of(L"0123456789", 1) == std::wstring::npos) {
    const int number = std::stoi(upper.substr(1, 3));
    if (number >= 1 && number <= 24) return static_cast<WORD>(VK_F1 + number - 1);
  }
  wchar_t* end = nullptr;
  const unsigned long value = std::wcstoul(text.c_str(), &end, 0);
  if (!text.empty() && end != text.c_str() && *end == L'\0' && value >= 1 && value <= 0xFE)
    return static_cast<WORD>(value);
  UsageError(L"not a key: " + text);
}

void PressKey(HWND window, const KeyChord& chord, DWORD timeoutMs) {
  BringToFront(window, timeoutMs);
  std::vector<WORD> modifiers;
  if (chord.Ctrl) modifiers.push_back(VK_CONTROL);
  if (chord.Shift) modifiers.push_back(VK_SHIFT);
  if (chord.Alt) modifiers.push_back(VK_MENU);

  std::vector<INPUT> inputs;
  for (WORD key : modifiers) inputs.push_back(KeyInput(key, false));
  inputs.push_back(KeyInput(chord.VirtualKey, false));
  inputs.push_back(KeyInput(chord.VirtualKey, true));
  for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) inputs.push_back(KeyInput(*it, true));

  const UINT sent = ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  if (sent != inputs.size()) Fail(L"the system took " + std::to_wstring(sent) + L" of " + std::to_wstring(inputs.size()) + L" key events");
}

}  // namespace n5::probe
