#pragma once
// The description every new font of the window layer starts from. Platform-free,
// so that the font rules built on it can be tested on any machine.
#include <cstddef>
#include <string>
#include <string_view>

namespace n5::gui {

struct FontDescription {
  // A logical font's face name holds at most 31 characters and its terminator.
  static constexpr std::size_t kMaxNameLength = 31;

  std::wstring Name = L"MS Sans Serif";
  int Height = -11;  // pixels; negative for a character height

  void SetName(std::wstring_view name) { Name = std::wstring(name.substr(0, kMaxNameLength)); }
};

}  // namespace n5::gui
