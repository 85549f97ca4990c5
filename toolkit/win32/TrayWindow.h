#pragma once
// How the tray icon's hidden window is reached: the clicks on the icon come
// as kTrayCallback with the mouse message in lParam, menu item i as the
// command kTrayFirstCommand + i. Tests of the backend send the same.

#include <windows.h>

inline constexpr wchar_t kTrayClass[] = L"TallomirTray";
inline constexpr UINT kTrayCallback = WM_APP + 20;
inline constexpr UINT kTrayIconId = 1;
inline constexpr UINT kTrayFirstCommand = 100;
