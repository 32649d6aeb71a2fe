/*
 * Reports whether visual styles are drawn by loading uxtheme.dll at run time and calling
 * IsThemeActive and IsAppThemed; a missing DLL or export gives false, and the module is freed on
 * return.
 */
#include "gui/ThemeServices.h"

#include "win/DllSearch.h"
#include "win/Handles.h"

#include <windows.h>

namespace n5::gui {

bool ThemesEnabled() {
  const win::UniqueModule uxtheme(win::LoadSystemLibrary(L"uxtheme.dll"));
  if (!uxtheme) return false;
  using QueryFn = BOOL(WINAPI*)();
  const auto isThemeActive = win::ProcAddress<QueryFn>(uxtheme.Get(), "IsThemeActive");
  const auto isAppThemed = win::ProcAddress<QueryFn>(uxtheme.Get(), "IsAppThemed");
  return isThemeActive && isAppThemed && isThemeActive() && isAppThemed();
}

}  // namespace n5::gui
