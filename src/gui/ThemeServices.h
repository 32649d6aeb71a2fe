#pragma once
// Whether visual styles are drawn: uxtheme's IsThemeActive and IsAppThemed,
// looked up at run time (uxtheme is not a known system DLL, and Windows 2000
// has none).
namespace n5::gui {

bool ThemesEnabled();

}  // namespace n5::gui
