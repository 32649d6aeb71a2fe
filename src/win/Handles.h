/*
 * Defines one move-only owner template, Unique, and aliases of it for each Win32 handle kind, plus
 * four scope guards for device-context work. Each traits type names its handle kind's invalid
 * value and release call. Unique closes what it holds on Reset, on move-assignment and on
 * destruction, while Release hands the raw value out without closing it. Each DC guard undoes its
 * constructor's acquire in its destructor: WindowDC releases the DC, SelectedObject selects the
 * previous object again, PaintDC ends painting and SavedDC restores the saved state.
 */
#pragma once
// Non-copyable owners of Win32 handles: each is given back exactly once.
#include <windows.h>

#include <utility>

namespace n5::win {

template <typename T, typename Traits>
class Unique {
 public:
  Unique() noexcept = default;
  explicit Unique(T value) noexcept : value_(value) {}
  Unique(const Unique&) = delete;
  Unique& operator=(const Unique&) = delete;
  // The moved-from owner is left holding the invalid value, so its destructor closes nothing.
  Unique(Unique&& other) noexcept : value_(std::exchange(other.value_, Traits::Invalid())) {}
  Unique& operator=(Unique&& other) noexcept {
    // Whatever this owner held is closed by Reset after it takes the other's value.
    if (this != &other) Reset(std::exchange(other.value_, Traits::Invalid()));
    return *this;
  }
  ~Unique() { Reset(); }

  T Get() const noexcept { return value_; }
  // True for any value but the traits' invalid one; for files that value is INVALID_HANDLE_VALUE,
  // not null.
  explicit operator bool() const noexcept { return value_ != Traits::Invalid(); }
  T Release() noexcept { return std::exchange(value_, Traits::Invalid()); }
  void Reset(T value = Traits::Invalid()) noexcept {
    // The new value is stored before the old one is closed, so value_ never names a handle that
    // has been closed.
    T old = std::exchange(value_, value);
    if (old != Traits::Invalid()) Traits::Close(old);
  }
  // For out-parameters of API calls: releases what is held first.
  T* Put() noexcept {
    Reset();
    return &value_;
  }

 private:
  T value_ = Traits::Invalid();
};

struct HandleTraits {
  static HANDLE Invalid() noexcept { return nullptr; }
  static void Close(HANDLE h) noexcept { ::CloseHandle(h); }
};
struct FileHandleTraits {
  // CreateFileW reports failure with INVALID_HANDLE_VALUE rather than null, which is why files
  // have traits of their own.
  static HANDLE Invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static void Close(HANDLE h) noexcept { ::CloseHandle(h); }
};
struct ModuleTraits {
  static HMODULE Invalid() noexcept { return nullptr; }
  static void Close(HMODULE h) noexcept { ::FreeLibrary(h); }
};
struct RegKeyTraits {
  static HKEY Invalid() noexcept { return nullptr; }
  static void Close(HKEY h) noexcept { ::RegCloseKey(h); }
};
struct GdiTraits {
  static HGDIOBJ Invalid() noexcept { return nullptr; }
  static void Close(HGDIOBJ h) noexcept { ::DeleteObject(h); }
};
struct FontTraits {
  static HFONT Invalid() noexcept { return nullptr; }
  static void Close(HFONT h) noexcept { ::DeleteObject(h); }
};
struct BrushTraits {
  static HBRUSH Invalid() noexcept { return nullptr; }
  static void Close(HBRUSH h) noexcept { ::DeleteObject(h); }
};
struct WindowTraits {
  static HWND Invalid() noexcept { return nullptr; }
  static void Close(HWND h) noexcept { ::DestroyWindow(h); }
};
struct GlobalTraits {
  static HGLOBAL Invalid() noexcept { return nullptr; }
  static void Close(HGLOBAL h) noexcept { ::GlobalFree(h); }
};

using UniqueHandle = Unique<HANDLE, HandleTraits>;
using UniqueFile = Unique<HANDLE, FileHandleTraits>;
using UniqueModule = Unique<HMODULE, ModuleTraits>;
using UniqueRegKey = Unique<HKEY, RegKeyTraits>;
using UniqueGdiObject = Unique<HGDIOBJ, GdiTraits>;
using UniqueFont = Unique<HFONT, FontTraits>;
using UniqueBrush = Unique<HBRUSH, BrushTraits>;
using UniqueWindow = Unique<HWND, WindowTraits>;
using UniqueGlobal = Unique<HGLOBAL, GlobalTraits>;

// A screen or window device context, released to its window.
class WindowDC {
 public:
  // GetDC may return null, and the destructor then skips ReleaseDC.
  explicit WindowDC(HWND window) noexcept : window_(window), dc_(::GetDC(window)) {}
  WindowDC(const WindowDC&) = delete;
  WindowDC& operator=(const WindowDC&) = delete;
  ~WindowDC() {
    if (dc_) ::ReleaseDC(window_, dc_);
  }
  HDC Get() const noexcept { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// Selects an object into a DC and puts the previous one back.
class SelectedObject {
 public:
  // SelectObject returns the object selected before, or null on failure; null means there is
  // nothing to put back.
  SelectedObject(HDC dc, HGDIOBJ object) noexcept : dc_(dc), old_(::SelectObject(dc, object)) {}
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;
  ~SelectedObject() {
    if (old_) ::SelectObject(dc_, old_);
  }

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// BeginPaint's device context, ended when it goes.
class PaintDC {
 public:
  // paint_ is declared before dc_, so its zeroing happens before BeginPaint fills it; putting dc_
  // first would let paint_{} wipe what BeginPaint wrote.
  explicit PaintDC(HWND window) noexcept : window_(window), dc_(::BeginPaint(window, &paint_)) {}
  PaintDC(const PaintDC&) = delete;
  PaintDC& operator=(const PaintDC&) = delete;
  // EndPaint is called even when BeginPaint returned null.
  ~PaintDC() { ::EndPaint(window_, &paint_); }
  HDC Get() const noexcept { return dc_; }
  const RECT& Area() const noexcept { return paint_.rcPaint; }

 private:
  HWND window_;
  PAINTSTRUCT paint_{};
  HDC dc_;
};

// A DC's state saved, and restored when this goes.
class SavedDC {
 public:
  // SaveDC returns 0 on failure, and the destructor takes 0 to mean there is nothing to restore.
  explicit SavedDC(HDC dc) noexcept : dc_(dc), saved_(::SaveDC(dc)) {}
  SavedDC(const SavedDC&) = delete;
  SavedDC& operator=(const SavedDC&) = delete;
  ~SavedDC() {
    if (saved_) ::RestoreDC(dc_, saved_);
  }

 private:
  HDC dc_;
  int saved_;
};

}  // namespace n5::win
