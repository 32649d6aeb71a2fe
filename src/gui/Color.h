/*
 * Packs a colour into one 32-bit value. The top bit marks a system colour, whose index sits in the
 * low byte; otherwise the low three bytes hold red, green and blue in COLORREF order.
 */
#pragma once
// A colour: either red/green/blue or one of the system's colours, resolved when drawn.
#include <windows.h>

#include <cstdint>

namespace n5::gui {

class Color {
 public:
  constexpr Color() = default;
  static constexpr Color Rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    // Red goes in the low byte and blue in bits 16 to 23, so Rgb(255, 0, 0) packs to 0x000000FF.
    return Color(static_cast<std::uint32_t>(red) | (static_cast<std::uint32_t>(green) << 8) |
                 (static_cast<std::uint32_t>(blue) << 16));
  }
  // index: COLOR_BTNFACE, COLOR_WINDOW, ...
  static constexpr Color System(int index) { return Color(kSystemFlag | static_cast<std::uint32_t>(index)); }

  static constexpr Color BtnFace() { return System(COLOR_BTNFACE); }
  static constexpr Color Window() { return System(COLOR_WINDOW); }
  static constexpr Color WindowText() { return System(COLOR_WINDOWTEXT); }
  static constexpr Color Red() { return Rgb(255, 0, 0); }
  static constexpr Color Lime() { return Rgb(0, 255, 0); }
  static constexpr Color Blue() { return Rgb(0, 0, 255); }

  constexpr bool IsSystem() const { return (value_ & kSystemFlag) != 0; }
  constexpr int SystemIndex() const { return static_cast<int>(value_ & 0xFF); }
  // A system colour is looked up on every call, so it follows the system's current scheme; an RGB
  // value is passed through unchanged.
  COLORREF ToColorRef() const { return IsSystem() ? ::GetSysColor(SystemIndex()) : static_cast<COLORREF>(value_); }
  constexpr bool operator==(const Color&) const = default;

 private:
  static constexpr std::uint32_t kSystemFlag = 0x80000000u;
  constexpr explicit Color(std::uint32_t value) : value_(value) {}
  std::uint32_t value_ = 0;
};

}  // namespace n5::gui
