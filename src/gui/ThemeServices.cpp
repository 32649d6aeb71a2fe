#include "gui/ThemeServices.h"

#include "win/DllSearch.h"
#include "win/Handles.h"

#include <windows.h>

namespace n5::gui {

bool ThemesEnabled() {
  const win::UniqueModule uxtheme(win::LoadSystemLibrary(L"uxtheme.dll"));
  if (!uxtheme) return false;
  using QueryFn = BOOL(WINAPI*)();
  const auto lookUp = [&](const char* name) {
    return reinterpret_cast<QueryFn>(reinterpret_cast<void*>(::GetProcAddress(uxtheme.Get(), name)));
  };
  const QueryFn isThemeActive = lookUp("IsThemeActive");
  const QueryFn isAppThemed = lookUp("IsAppThemed");
  return isThemeActive && isAppThemed && isThemeActive() && isAppThemed();
}

}  // namespace n5::gui
