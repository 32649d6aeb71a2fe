#pragma once
#include <windows.h>

#include <cstddef>
#include <span>
#include <string>

namespace n5::win {

// The bytes of an RCDATA resource of the module; they live as long as the module.
// Throws EResourceNotFound ("Resource <name> not found").
std::span<const std::byte> CarriedResource(HMODULE module, const std::wstring& name);

}  // namespace n5::win
