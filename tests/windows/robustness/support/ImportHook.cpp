/*
 * Redirects one entry of a loaded module's import address table to a replacement and keeps the old
 * pointer so the destructor can put it back. The constructor walks from the DOS header to the NT
 * headers and then to the import descriptors. It matches the DLL name case-insensitively and the
 * function name exactly, and patches only the first match it finds. The destructor restores the
 * entry only when a slot was found.
 */
#include "ImportHook.h"

#include <cstring>

namespace n5::test {
namespace {

// The table may not be writable, so the slot is made writable for this one store and then set back
// to its previous protection. If the protection cannot be changed, nothing is written.
void Store(void** slot, void* value) {
  DWORD previous = 0;
  if (!::VirtualProtect(slot, sizeof(void*), PAGE_READWRITE, &previous)) return;
  *slot = value;
  ::VirtualProtect(slot, sizeof(void*), previous, &previous);
}

}  // namespace

ImportHook::ImportHook(HMODULE module, const char* dll, const char* function, void* replacement) {
  auto* base = reinterpret_cast<BYTE*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0) return;
  for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); entry->Name != 0;
       ++entry) {
    if (::lstrcmpiA(reinterpret_cast<const char*>(base + entry->Name), dll) != 0) continue;
    // Names are read from OriginalFirstThunk when it is present, and otherwise from FirstThunk.
    // Either way the names are walked in step with the slots, so the matching slot lies at the
    // same position.
    const DWORD namesAt = entry->OriginalFirstThunk != 0 ? entry->OriginalFirstThunk : entry->FirstThunk;
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + namesAt);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      // An import by ordinal has no name to compare, so it is skipped.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0) continue;
      slot_ = reinterpret_cast<void**>(&slots->u1.Function);
      original_ = *slot_;
      Store(slot_, replacement);
      return;
    }
  }
}

ImportHook::~ImportHook() {
  if (slot_ != nullptr) Store(slot_, original_);
}

}  // namespace n5::test
