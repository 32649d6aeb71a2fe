/*
 * Finds a named RCDATA resource and returns a view of its bytes inside the module, throwing
 * EResourceNotFound when it cannot be found, loaded or locked.
 */
#include "win/Resources.h"

#include "core/Errors.h"

namespace n5::win {

std::span<const std::byte> CarriedResource(HMODULE module, const std::wstring& name) {
  HRSRC info = ::FindResourceW(module, name.c_str(), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  if (info == nullptr) throw EResourceNotFound(name);
  HGLOBAL loaded = ::LoadResource(module, info);
  const void* data = loaded ? ::LockResource(loaded) : nullptr;
  if (data == nullptr) throw EResourceNotFound(name);
  return {static_cast<const std::byte*>(data), ::SizeofResource(module, info)};
}

}  // namespace n5::win
