#pragma once
// The installer runs with administrator rights from a folder anybody may have
// written to: every DLL it needs beyond the known system ones is loaded here,
// from the system folder by full path.
#include <windows.h>

#include <utility>

namespace n5::installer {

// An owned module; FreeLibrary once.
class Library {
 public:
  Library() noexcept = default;
  explicit Library(HMODULE module) noexcept : module_(module) {}
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  Library(Library&& other) noexcept : module_(std::exchange(other.module_, nullptr)) {}
  Library& operator=(Library&& other) noexcept {
    if (this != &other) {
      Reset();
      module_ = std::exchange(other.module_, nullptr);
    }
    return *this;
  }
  ~Library() { Reset(); }

  explicit operator bool() const noexcept { return module_ != nullptr; }
  HMODULE Get() const noexcept { return module_; }

  // The function of that name, as the given pointer type; nullptr if missing.
  template <typename Fn>
  Fn Find(const char* name) const noexcept {
    if (!module_) return nullptr;
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module_, name)));
  }

 private:
  void Reset() noexcept {
    if (module_) ::FreeLibrary(std::exchange(module_, nullptr));
  }
  HMODULE module_ = nullptr;
};

// Loads <system folder>\<name>; on failure an empty Library and the error in lastError.
Library LoadSystemLibrary(const wchar_t* name, DWORD& lastError);

}  // namespace n5::installer
